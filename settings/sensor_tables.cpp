/*
 * Translates a DPI level into slider limits, the figure shown and the byte for the device, by
 * sensor id. kRanges decides which sensors are known, while DpiText() and EnabledCode() each hold
 * their own switch, so a new sensor needs a row and a case in both. BuildDpiCodes() works through
 * the stages in order because a disabled stage can depend on the code before it.
 */
#include "settings/sensor_tables.h"

#include <algorithm>

#include "storage/profile_record.h"

namespace pl {

// clang-format off
const std::array<uint8_t, 161> Table3335 = {
    80,  0,   2,   3,   4,   5,   6,   7,   9,   10,  11,  12,  13,  14,  16,  17,  18,  19,  20,  22,
    23,  24,  25,  26,  27,  29,  30,  31,  32,  33,  35,  37,  38,  39,  40,  41,  42,  44,  45,  46,
    47,  48,  50,  51,  52,  53,  54,  56,  57,  58,  59,  60,  62,  63,  64,  65,  66,  68,  69,  70,
    71,  72,  74,  75,  76,  77,  78,  80,  81,  82,  83,  84,  86,  87,  88,  89,  90,  92,  93,  94,
    95,  96,  98,  99,  100, 101, 102, 104, 105, 106, 107, 108, 110, 111, 112, 113, 114, 116, 117, 118,
    119, 120, 122, 123, 124, 125, 126, 128, 129, 130, 131, 132, 134, 135, 136, 137, 138, 140, 141, 142,
    143, 144, 146, 147, 148, 149, 150, 152, 153, 154, 155, 156, 158, 159, 160, 161, 162, 164, 165, 166,
    167, 168, 170, 171, 172, 173, 174, 176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188,
    189,
};
// clang-format on

namespace {

// The limits are levels, and the texts are the DPI figures of those two levels. They must agree
// with DpiText(): sensor 3370 ends at level 290, which is 100 * (290 - 100) = 19000.
struct RangeRow {
    int sensor, lowest, highest;
    const char* left;
    const char* right;
};

// clang-format off
constexpr RangeRow kRanges[] = {
    {36, 1, 80, "100", "8000"},       {37, 1, 120, "100", "12000"},    {38, 1, 160, "100", "16000"},
    {60, 1, 240, "100", "24000"},     {3050, 1, 12, "250", "4000"},    {3104, 16, 212, "640", "8480"},
    {3212, 1, 189, "40", "7560"},     {3325, 2, 100, "200", "10000"},  {3327, 2, 124, "200", "12400"},
    {3330, 1, 144, "50", "7200"},     {3333, 2, 80, "200", "8000"},    {3335, 1, 160, "100", "16000"},
    {3370, 1, 290, "50", "19000"},    {5050, 1, 17, "125", "2750"},    {6400, 4, 248, "200", "12400"},
};
// clang-format on

const RangeRow* FindRange(int sensorId) {
    for (const RangeRow& r : kRanges)
        if (r.sensor == sensorId)
            return &r;
    return nullptr;
}

// Levels come from records that may be foreign: arithmetic is done in 64 bits so that no level
// overflows; the device byte is the low 8 bits.
uint8_t Low8(int64_t v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// Sensors whose disabled stages repeat the previous code with bit 7 set.
bool HonoursEnabledFlag(int sensorId) {
    return sensorId == 36 || sensorId == 3050 || sensorId == 3325 || sensorId == 3327 || sensorId == 5050;
}

// Many sensors use a fine scale up to some level and a coarser one above it, where the level is
// halved and a high bit marks the change. Halving drops the remainder, so two neighbouring levels
// can share a code. Callers check that the sensor is known first.
uint8_t EnabledCode(int sensorId, int64_t n) {
    switch (sensorId) {
    case 36: {
        // Level 41 gives m = 40 and is sent as it is; level 42 gives m = 41, halved to 20, with
        // bit 6 set: 0x54. Levels 43 and 44 both give 0x55.
        const int64_t m = n - 1;
        return Low8(m > 40 ? ((m / 2) | 0x40) : m);
    }
    case 3050:
        if (n >= 1 && n <= 8)
            return Low8(n);
        // Levels 9 to 12 become 0x45 to 0x48: 5 to 8 in steps of 500 DPI with bit 6 set, matching
        // the texts 2500 to 4000.
        if (n >= 9 && n <= 12)
            return Low8(0x45 + (n - 9));
        return 6;
    case 3325:
        return Low8(n > 50 ? (((n / 2) - 1) | 0x40) : n - 1);
    case 3327:
        return Low8(n > 62 ? ((n / 2) | 0x40) : n);
    case 5050:
        // Level 11 continues the single-step scale of levels 1..10 (1375 DPI); the doubled scale
        // starts at level 12.
        if (n >= 1 && n <= 11)
            return Low8(n);
        // Level 12 gives 0x46, six steps of 250 DPI, which is the 1500 that DpiText() shows.
        if (n >= 12 && n <= 17)
            return Low8((n - 6) | 0x40);
        return 6;
    case 37:
        return Low8(n > 60 ? (((n / 2) - 1) | 0x40) : n - 1);
    case 38:
        return Low8(n > 80 ? (((n / 2) - 1) | 0x80) : n - 1);
    case 60:
        return Low8(n > 120 ? (((n / 2) - 1) | 0x80) : n - 1);
    case 3104:
        return Low8(n > 106 ? ((n / 2) | 0x80) : n);
    case 3212:
        // Three scales share a six-bit number that ends at 63. Level 63 is sent plain, 64 to 126
        // are halved (126 gives 0x7F), and from 127 on they are divided by three (189 gives 0xFF).
        // The larger limit has to be tested first.
        if (n >= 127)
            return Low8((n / 3) | 0xC0);
        if (n >= 64)
            return Low8((n / 2) | 0x40);
        return Low8(n);
    case 3330:
        return Low8(n - 1);
    case 3333:
        return Low8(n > 80 ? ((n / 2) | 0x80) : n);
    // A level above 160 is looked up at half its value, and HighRangeMask() flags the stage: level
    // 200 uses entry 100.
    case 3335: {
        // Levels the slider cannot reach are kept inside the table rather than read past it.
        const int64_t m = std::clamp<int64_t>(n > 160 ? n / 2 : n, 0, 160);
        return Table3335[static_cast<std::size_t>(m)];
    }
    case 3370:
        // Codes repeat across the two scales: level 201 gives 100, and so does level 101.
        // HighRangeMask() uses the same limit of 200 to tell them apart, so the two must change
        // together.
        if (n > 200)
            return Low8(n - 101);
        if (n >= 1)
            return Low8(n - 1);
        return 0;
    case 6400:
        return Low8(n > 124 ? (((n / 2) - 2) | 0x80) : n - 2);
    default:
        return 0;
    }
}

} // namespace

bool IsKnownSensor(int sensorId) {
    return FindRange(sensorId) != nullptr;
}

// For an unlisted sensor the result keeps its defaults, with known false.
DpiRangeInfo DpiRange(int sensorId) {
    DpiRangeInfo info;
    if (const RangeRow* r = FindRange(sensorId)) {
        info.known = true;
        info.lowest = r->lowest;
        info.highest = r->highest;
        info.leftText = r->left;
        info.rightText = r->right;
    }
    return info;
}

std::string DpiText(int sensorId, int level) {
    // Widened first, so that multiplying an extreme level cannot overflow an int.
    const int64_t n = level;
    switch (sensorId) {
    case 36:
    case 37:
    case 38:
    case 60:
    case 3325:
    case 3327:
    case 3333:
    case 3335:
        return std::to_string(100 * n);
    case 3104:
    case 3212:
        return std::to_string(40 * n);
    case 3330:
    case 6400:
        return std::to_string(50 * n);
    // The step doubles after level 200: 200 is 10000 DPI, 201 is 10100.
    case 3370:
        return std::to_string(n <= 200 ? 50 * n : 100 * (n - 100));
    case 3050: {
        static const char* const kTexts[12] = {"250",  "500",  "750",  "1000", "1250", "1500",
                                               "1750", "2000", "2500", "3000", "3500", "4000"};
        return (n >= 1 && n <= 12) ? kTexts[n - 1] : "1000";
    }
    case 5050:
        if (n >= 1 && n <= 11)
            return std::to_string(125 * n);
        if (n >= 12 && n <= 17)
            return std::to_string(250 * (n - 6));
        return {};
    default:
        return {};
    }
}

// The level also stands in where a listed sensor has no figure for it: 5050 at level 18 reads
// "18".
std::string DpiLabel(int sensorId, int level) {
    std::string text = DpiText(sensorId, level);
    return text.empty() ? std::to_string(level) : text;
}

uint8_t DpiCode(int sensorId, int stage, int level, bool enabled, uint8_t previousCode) {
    if (!IsKnownSensor(sensorId))
        return 0;
    // Stage 0 has no code before it and gets bit 7 alone. On sensors without the flag a disabled
    // stage is coded like an enabled one.
    if (!enabled && HonoursEnabledFlag(sensorId))
        return stage == 0 ? 0x80 : static_cast<uint8_t>(previousCode | 0x80);
    return EnabledCode(sensorId, level);
}

std::array<uint8_t, 8> BuildDpiCodes(int sensorId, const int32_t levels[8], const uint8_t enabled[8]) {
    std::array<uint8_t, 8> codes{};
    uint8_t previous = 0;
    for (int i = 0; i < 8; ++i) {
        codes[i] = DpiCode(sensorId, i, levels[i], enabled[i] != 0, previous);
        // The code is passed on even when the stage was disabled, so a run of disabled stages
        // repeats the last enabled one: 0x05, 0x85, 0x85.
        previous = codes[i];
    }
    return codes;
}

std::array<uint8_t, 8> BuildDpiCodes(int sensorId, const ProfileData& profile) {
    return BuildDpiCodes(sensorId, profile.dpiLevel, profile.dpiEnabled);
}

// Has to name the same sensors as HighRangeMask(), since the upload asks here whether to send the
// mask.
bool HasHighRangeReport(int sensorId) {
    return sensorId == 3335 || sensorId == 3370;
}

// For sensor 3335 with levels 170, 100, 200 and the rest low, bits 0 and 2 are set and the mask is
// 5. Disabled stages count too, as the enabled flags are not looked at.
uint8_t HighRangeMask(int sensorId, const int32_t levels[8]) {
    int threshold;
    if (sensorId == 3335)
        threshold = 160;
    else if (sensorId == 3370)
        threshold = 200;
    else
        return 0;
    uint8_t mask = 0;
    for (int i = 0; i < 8; ++i)
        if (levels[i] > threshold)
            mask |= static_cast<uint8_t>(1u << i);
    return mask;
}

} // namespace pl
