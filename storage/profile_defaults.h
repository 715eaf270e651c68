#pragma once
// Built-in defaults of a new profile record.
#include <cstdint>

#include "storage/profile_record.h"

namespace pl {

// Default function code of each button slot (0..15 office set, 16..31 game set).
// clang-format off
inline constexpr uint8_t DefaultFunctions[kSlotCount] = {
    1, 2, 3, 4, 5, 7, 8, 0, 0, 0, 0, 0, 0, 0, 11, 12,
    25, 2, 3, 4, 5, 7, 8, 0, 0, 0, 0, 0, 0, 0, 11, 12,
};
// clang-format on

// Stage colours of a new profile, used for dpiColor and cycleColor (0x00BBGGRR).
inline constexpr uint32_t DefaultStageColors[8] = {
    0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF, 0x00FF00FF, 0x00FFFF00, 0x000080FF, 0x00FFFFFF,
};

// The default DPI stage values of a sensor, or nullptr when the sensor has none (the stages are
// then left as they are).
const int32_t* DefaultDpiLevels(int sensorId);

// Fills the defaults of a new record. The record is expected to be all zero; profileName
// (bytes 0..99) is not touched.
void ApplyProfileDefaults(ProfileData& record, int sensorId);

} // namespace pl
