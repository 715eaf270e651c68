#pragma once
// The values of Data.ini: read once at start-up, read-only afterwards.
#include <cstdint>
#include <functional>
#include <string>

namespace pl {

struct Config {
    int vendorId = 0;        // set from the build's default before reading
    int productId = 0;
    int SensorId = -1;
    int distanceFeature = -1;
    int distanceMin = 0;
    int distanceMax = 0;
    uint8_t distanceValues[8] = {};
    uint8_t buttonOverride[32][5] = {};
    uint8_t LinkKey[6] = {};  // never logged or printed
    bool linkKeyEnabled = false;
    int m_iVer_H_ = -1;
    int m_iVer_L_ = -1;
    bool updateCheck = true;
};

// Built-in defaults of the build (CMake cache options POINTLARK_DEFAULT_VID / _PID).
int BuiltInVendorId();
int BuiltInProductId();

// Reads the file with the Windows private-profile rules and the keys' scanf formats, in the
// documented order. afterButtons runs between the "BUTTON" keys and Password (the main window
// reads Default.pbin there). A missing file gives every default.
Config ReadConfiguration(const std::string& iniPath, const std::function<void()>& afterButtons = {});

} // namespace pl
