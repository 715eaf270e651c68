#pragma once
// The values of Data.ini: read once at start-up, read-only afterwards.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pl {

struct Config {
    int vendorId = 0; // set from the build's default before reading
    int productId = 0;
    int SensorId = -1;
    int distanceFeature = -1;
    int distanceMin = 0;
    int distanceMax = 0;
    uint8_t distanceValues[8] = {};
    uint8_t buttonOverride[32][5] = {};
    uint8_t LinkKey[6] = {}; // never logged or printed
    bool linkKeyEnabled = false;
    int m_iVer_H_ = -1;
    int m_iVer_L_ = -1;
    bool updateCheck = true;
};

// A Windows-style initialisation file, read with the private-profile rules: "[section]" lines,
// "key=value" lines, sections and keys matched without regard to case, the first matching
// section and the first matching key in it win, names and values trimmed, a value enclosed in a
// matching pair of quotes loses them, lines starting with ';' are comments (no inline comments).
// The text is UTF-16 (with a BOM), or UTF-8 where valid with any other byte taken as one
// character of its own value, as a single-byte code page reads it.
class IniFile {
  public:
    // False (and no entries) when the file cannot be read.
    bool Load(const std::string& path);
    void LoadBytes(std::string_view bytes);

    // The value of the key, as the private-profile string read returns it into a buffer of 4096
    // characters (at most 4095 UTF-16 units); nullopt when the section or key is missing.
    std::optional<std::u16string> Find(std::string_view section, std::string_view key) const;
    // The value, or the empty text when the key is missing.
    std::u16string ReadIniString(std::string_view section, std::string_view key) const;
    // The value as the private-profile integer read gives it; -1 when the key is missing.
    int ReadIniInt(std::string_view section, std::string_view key) const;

  private:
    struct Entry {
        std::u16string key, value;
    };
    struct Section {
        std::u16string name;
        std::vector<Entry> entries;
    };
    std::vector<Section> sections_;
};

// The private-profile integer rule: optional sign, then decimal digits or "0x" and hexadecimal
// digits, up to the first other character, wrapping in 32 bits; no digits gives 0.
int ParseProfileInt(std::u16string_view value);

// Built-in defaults of the build (CMake cache options POINTLARK_DEFAULT_VID / _PID).
int BuiltInVendorId();
int BuiltInProductId();

// Reads the file with the Windows private-profile rules and the keys' scanf formats, in the
// documented order. afterButtons runs between the "BUTTON" keys and Password (the main window
// reads Default.pbin there). A missing file gives every default.
Config ReadConfiguration(const std::string& iniPath, const std::function<void()>& afterButtons = {});

} // namespace pl
