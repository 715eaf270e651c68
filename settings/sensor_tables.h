#pragma once
// What a DPI level means for each sensor model: the figure shown, the slider range, the byte the
// device receives and the high-range flags. Pure functions of the sensor id.
#include <array>
#include <cstdint>
#include <string>

namespace pl {

struct ProfileData;

// Known sensor ids; anything else is an unlisted sensor.
bool IsKnownSensor(int sensorId);

struct DpiRangeInfo {
    bool known = false; // false: leave the sliders as the skin sets them
    int lowest = 0;
    int highest = 0;
    std::string leftText; // labels at the two ends of every DPI slider
    std::string rightText;
};
DpiRangeInfo DpiRange(int sensorId);

// The DPI figure of a level as decimal digits; empty for unlisted sensors.
std::string DpiText(int sensorId, int level);
// What the user reads for a level: its DPI figure, or the level itself where the sensor has none.
std::string DpiLabel(int sensorId, int level);

// The device byte of one stage. previousCode is the code built for the stage before (ignored
// for stage 0). Sensors that honour the enabled flag give a disabled stage the previous code
// with bit 7 set.
uint8_t DpiCode(int sensorId, int stage, int level, bool enabled, uint8_t previousCode);

// The eight codes of a profile's DPI table, stage 0 first.
std::array<uint8_t, 8> BuildDpiCodes(int sensorId, const ProfileData& profile);
std::array<uint8_t, 8> BuildDpiCodes(int sensorId, const int32_t levels[8], const uint8_t enabled[8]);

// Bit i set when stage i is above the sensor's high-range threshold (3335: 160, 3370: 200).
uint8_t HighRangeMask(int sensorId, const int32_t levels[8]);
// Whether the sensor has the high-range report at all.
bool HasHighRangeReport(int sensorId);

// Register value of sensor 3335 for 100 x m DPI, m = 0..160.
extern const std::array<uint8_t, 161> Table3335;

} // namespace pl
