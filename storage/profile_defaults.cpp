/*
 * Holds the DPI tables by sensor and fills a new profile record from them and from fixed values.
 * ApplyProfileDefaults sets the general settings, the eight DPI stages, the lighting and finally
 * the button slots. Only the DPI levels depend on the sensor.
 */
#include "storage/profile_defaults.h"

#include <cstring>

namespace pl {

namespace {
constexpr int32_t kDpi3050[8] = {2, 3, 4, 5, 6, 8, 10, 12};
constexpr int32_t kDpi3104[8] = {25, 50, 75, 100, 125, 150, 175, 200};
constexpr int32_t kDpi3212[8] = {13, 26, 52, 78, 86, 189, 70, 80};
constexpr int32_t kDpiCommon[8] = {10, 20, 30, 40, 50, 60, 70, 80};
} // namespace

const int32_t* DefaultDpiLevels(int sensorId) {
    switch (sensorId) {
    case 3050:
        return kDpi3050;
    case 3104:
        return kDpi3104;
    case 3212:
        return kDpi3212;
    case 3325:
    case 3327:
    case 3330:
    case 3333:
    case 3335:
    case 6400:
        return kDpiCommon;
    default:
        return nullptr;
    }
}

void ApplyProfileDefaults(ProfileData& r, int sensorId) {
    r.pointerSpeed = 6;
    r.scrollLines = 3;
    r.doubleClickSpeed = 5;
    r.enhancePrecision = 0;
    r.scrollByPage = 0;
    r.reserved120 = 10;
    r.reserved124 = 10;
    r.reportRate = 2;
    r.dpiStage = 0;

    // For an unlisted sensor this is null: both level arrays keep what the record held, while the
    // enabled flags and colours are still set.
    const int32_t* dpi = DefaultDpiLevels(sensorId);
    for (int s = 0; s < 8; ++s) {
        if (dpi) {
            r.dpiLevel[s] = dpi[s];
            r.reserved168[s] = dpi[s];
        }
        r.dpiEnabled[s] = 1;
        r.dpiColor[s] = DefaultStageColors[s];
        r.cycleColor[s] = DefaultStageColors[s];
        r.reserved264[s] = s < 7 ? 1 : 0;
    }

    r.lightMode = 4;
    r.lightColorMode = 1;
    r.lightColor = 255;
    r.lightBrightness = 255;
    r.lightSpeed = 3;
    r.lightLength = 2;
    r.liftOffLevel = 16;
    r.buttonMode = 0;
    // Bytes 312..331: keyResponse, dpiStageCount and the reserved block after them.
    r.keyResponse = 0;
    r.dpiStageCount = 0;
    std::memset(r.reserved314, 0, sizeof r.reserved314);
    r.keyResponse = 4;
    r.dpiStageCount = 8;

    // Must come before the loop, which sets only some members of each slot; the others stay zero.
    std::memset(r.buttons, 0, sizeof r.buttons);
    for (int i = 0; i < kSlotCount; ++i) {
        ButtonData& b = r.buttons[i];
        b.slotIndex = static_cast<uint8_t>(i);
        b.actionCode = DefaultFunctions[i];
        b.reserved202 = 0;
        b.itemName[0] = 0;
        b.gunColor = 255;
        // Zero would be a valid list position, so the cleared value cannot stand for no gun or
        // macro; -1 can.
        b.gunIndex = -1;
        b.macroIndex = -1;
        b.fireTime = 0;
        b.fireDelay = 2;
    }
}

} // namespace pl
