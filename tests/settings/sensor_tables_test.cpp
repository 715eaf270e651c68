/*
 * Checks the tables and formulas that turn a stage's DPI level into the byte the sensor takes, the
 * figure on the label and the ends of the slider. DpiCode handles one stage, and BuildDpiCodes
 * runs through eight, where a disabled stage may depend on the code before it. The expected values
 * sit mostly where a sensor changes its scale or its range ends, since a slip of one level shows
 * there first. Sensors without tables and levels far out of range are covered as well.
 */
#include <gtest/gtest.h>

#include <climits>

#include "settings/sensor_tables.h"

using namespace pl;

namespace {
struct CodeCase {
    int sensor;
    int level;
    int code;
};
} // namespace

// Many sensors use a finer step for low levels and a coarser one, flagged by a high bit, above.
// For 3325, level 50 is 50 - 1 = 0x31, while level 100 is 100 / 2 - 1 = 49 with 0x40 added, 0x71.
// Unlisted sensors give 0. The 0x22 passed in is no row's expected code, so a result that merely
// repeats it fails.
TEST(DpiCode, EnabledStagesFollowEachSensorsScale) {
    // clang-format off
    const CodeCase cases[] = {
        {3325, 50, 0x31}, {3325, 51, 0x58}, {3325, 100, 0x71}, {3325, 2, 1},
        {3212, 63, 63}, {3212, 64, 0x60}, {3212, 126, 0x7F}, {3212, 127, 0xEA}, {3212, 189, 0xFF},
        {3370, 200, 199}, {3370, 201, 100}, {3370, 101, 100}, {3370, 1, 0}, {3370, 0, 0}, {3370, -4, 0}, {3370, 290, 189},
        {3050, 1, 1}, {3050, 8, 8}, {3050, 9, 0x45}, {3050, 12, 0x48}, {3050, 13, 6}, {3050, 0, 6},
        {36, 41, 40}, {36, 42, 0x54}, {36, 80, 0x67},
        {37, 60, 59}, {37, 61, 0x5D}, {37, 120, 0x7B},
        {38, 80, 79}, {38, 81, 0xA7}, {38, 160, 0xCF},
        {60, 120, 119}, {60, 121, 0xBB}, {60, 240, 0xF7},
        {3104, 106, 106}, {3104, 107, 0xB5}, {3104, 212, 0xEA},
        {3327, 62, 62}, {3327, 63, 0x5F}, {3327, 124, 0x7E},
        {3330, 1, 0}, {3330, 144, 143},
        {3333, 80, 80}, {3333, 81, 0xA8},
        {3335, 0, 80}, {3335, 1, 0}, {3335, 160, 189}, {3335, 161, 95}, {3335, 200, 119},
        {6400, 124, 122}, {6400, 125, 0xBC}, {6400, 248, 0xFA},
        {5050, 10, 10}, {5050, 11, 11}, {5050, 12, 0x46}, {5050, 17, 0x4B}, {5050, 18, 6},
        {1234, 50, 0}, {-1, 50, 0},
    };
    // clang-format on
    for (const CodeCase& c : cases)
        EXPECT_EQ(DpiCode(c.sensor, 1, c.level, true, 0x22), c.code)
            << "sensor " << c.sensor << " level " << c.level;
}

// Levels above 160 are halved to find the entry: 321 / 2 is 160, the last one, and 322 / 2 is 161,
// the first index past the end.
TEST(DpiCode, Sensor3335LevelsOutsideTheTableStayInside) {
    // No level, however far out of range, may index past the 161 entries.
    for (int level : {-1000, -1, 321, 322, 100000}) {
        const uint8_t code = DpiCode(3335, 0, level, true, 0);
        EXPECT_TRUE(code == Table3335.front() || code == Table3335.back()) << level;
    }
}

// Stage 0 has level 60: 60 / 2 - 1 = 29 with 0x40 is 0x5D. Stages 1 and 2 are off and repeat it
// with 0x80 added, 0xDD; the bit is already set the second time, so the code stays the same.
TEST(DpiCode, DisabledStagesRepeatThePreviousCodeWithBit7) {
    const int32_t levels[8] = {60, 70, 80, 30, 40, 50, 20, 10};
    uint8_t enabled[8] = {1, 0, 0, 1, 0, 1, 1, 1};
    auto codes = BuildDpiCodes(3325, levels, enabled);
    EXPECT_EQ(codes[0], 0x5D);
    EXPECT_EQ(codes[1], 0xDD);
    EXPECT_EQ(codes[2], 0xDD);
    EXPECT_EQ(codes[3], 29);
    EXPECT_EQ(codes[4], 29 | 0x80);

    // With the first stage off there is no earlier code to repeat, so the run starts from 0 and
    // gives 0x80.
    enabled[0] = 0;
    codes = BuildDpiCodes(3325, levels, enabled);
    EXPECT_EQ(codes[0], 0x80);
    EXPECT_EQ(codes[1], 0x80);

    // Sensors that ignore the flag code every stage from its level.
    const uint8_t none[8] = {};
    codes = BuildDpiCodes(37, levels, none);
    EXPECT_EQ(codes[0], 59);
    EXPECT_EQ(codes[3], 29);
    // An unlisted sensor yields zeros throughout, even for disabled stages, which get no 0x80
    // here.
    codes = BuildDpiCodes(9999, levels, enabled);
    EXPECT_EQ(codes, (std::array<uint8_t, 8>{}));
}

TEST(DpiText, FiguresPerSensor) {
    const struct {
        int sensor;
        int level;
        const char* text;
    } cases[] = {
        {36, 80, "8000"},     {3335, 1, "100"},   {3104, 16, "640"},    {3212, 189, "7560"},
        {3330, 144, "7200"},  {6400, 4, "200"},   {3370, 200, "10000"}, {3370, 201, "10100"},
        {3370, 290, "19000"}, {3050, 1, "250"},   {3050, 9, "2500"},    {3050, 12, "4000"},
        {3050, 13, "1000"},   {3050, 0, "1000"},  {5050, 1, "125"},     {5050, 10, "1250"},
        {5050, 11, "1375"},   {5050, 12, "1500"}, {5050, 17, "2750"},   {5050, 18, ""},
        {4242, 10, ""},       {-1, 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DpiText(c.sensor, c.level), c.text) << c.sensor << "/" << c.level;
    // Where there is no figure the label is the level.
    EXPECT_EQ(DpiLabel(3370, 201), "10100");
    // DpiText is empty for this sensor, so the label falls back to the bare level.
    EXPECT_EQ(DpiLabel(4242, 10), "10");
    EXPECT_EQ(DpiLabel(5050, 18), "18");
}

// The end labels follow from the levels: at 40 DPI per level, 16 gives 640 and 212 gives 8480.
TEST(DpiRange, KnownAndUnlistedSensors) {
    const DpiRangeInfo r = DpiRange(3104);
    EXPECT_TRUE(r.known);
    EXPECT_EQ(r.lowest, 16);
    EXPECT_EQ(r.highest, 212);
    EXPECT_EQ(r.leftText, "640");
    EXPECT_EQ(r.rightText, "8480");
    EXPECT_FALSE(DpiRange(-1).known);
    // Every known sensor's end labels are the DPI figures of its end levels.
    for (int s : {36, 37, 38, 60, 3050, 3104, 3212, 3325, 3327, 3330, 3333, 3335, 3370, 5050, 6400}) {
        EXPECT_TRUE(IsKnownSensor(s));
        const DpiRangeInfo info = DpiRange(s);
        EXPECT_EQ(info.leftText, DpiText(s, info.lowest)) << s;
        EXPECT_EQ(info.rightText, DpiText(s, info.highest)) << s;
    }
}

// Bit i stands for stage i. For 3370 levels above 200 count as high, which are stages 1, 4 and 7;
// for 3335 the limit is 160, which adds stages 0 and 3.
TEST(HighRangeMask, OnlyTheTwoHighRangeSensors) {
    const int32_t levels[8] = {200, 201, 160, 161, 290, 1, 0, 250};
    EXPECT_EQ(HighRangeMask(3370, levels), 0b10010010);
    EXPECT_EQ(HighRangeMask(3335, levels), 0b10011011);
    EXPECT_EQ(HighRangeMask(3325, levels), 0);
    EXPECT_EQ(HighRangeMask(-1, levels), 0);
}

// Entry 0 holds the code for level 0 and stands outside the rising run, so the growth check begins
// by comparing entry 2 with entry 1.
TEST(Table3335, EndsAndGrowth) {
    EXPECT_EQ(Table3335[0], 80);
    EXPECT_EQ(Table3335[1], 0);
    EXPECT_EQ(Table3335[19], 22);
    EXPECT_EQ(Table3335[100], 119);
    EXPECT_EQ(Table3335[160], 189);
    // Entries 1..160 rise strictly: a mistyped entry usually breaks this.
    for (std::size_t m = 2; m < Table3335.size(); ++m)
        EXPECT_GT(Table3335[m], Table3335[m - 1]) << m;
}

// Subtracting from INT_MIN overflows a 32-bit int, which is undefined in C++, so the exact result
// needs wider arithmetic. INT_MIN ends in the byte 00, so minus 1 leaves FF.
TEST(DpiCode, ForeignLevelsAtTheEndsOfInt32) {
    // Records from outside may hold any level; the code is the low 8 bits of the exact result.
    EXPECT_EQ(DpiCode(3330, 0, INT_MIN, true, 0), 0xFF); // INT_MIN - 1
    EXPECT_EQ(DpiCode(6400, 0, INT_MIN, true, 0), 0xFE); // INT_MIN - 2
    EXPECT_EQ(DpiCode(36, 0, INT_MIN, true, 0), 0xFF);
    EXPECT_EQ(DpiCode(3370, 0, INT_MAX, true, 0), static_cast<uint8_t>(INT_MAX - 101));
    EXPECT_EQ(DpiText(36, INT_MAX), std::to_string(100LL * INT_MAX));
}
