/*
 * Checks the default profile record by reading values at fixed byte offsets, so a shifted layout
 * is noticed as well as a wrong value. A record is made, ApplyProfileDefaults runs on it, and At
 * reads the result back. Tests that must prove clearing or leaving alone fill the bytes with a
 * pattern first, because a fresh record is already zero.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "storage/profile_defaults.h"

namespace {

// Reads a little-endian field at a byte offset, as the file formats define it.
template <class T>
T At(const pl::ProfileData& r, std::size_t offset) {
    // memcpy reads at any alignment, but in the byte order of the machine, so the expected numbers
    // hold on a little-endian one.
    T v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
    return v;
}

std::unique_ptr<pl::ProfileData> Make(int sensor) {
    auto r = std::make_unique<pl::ProfileData>();
    pl::ApplyProfileDefaults(*r, sensor);
    return r;
}

} // namespace

TEST(ProfileDefaults, DpiStagesPerSensor) {
    struct Case { int sensor; std::vector<int32_t> want; };
    // Sensors listed with none get eight zero stages; -1 stands for an unknown number and is
    // treated the same way.
    const std::vector<int32_t> common = {10, 20, 30, 40, 50, 60, 70, 80}, none(8, 0);
    const Case cases[] = {
        {3050, {2, 3, 4, 5, 6, 8, 10, 12}},        {3104, {25, 50, 75, 100, 125, 150, 175, 200}},
        {3212, {13, 26, 52, 78, 86, 189, 70, 80}}, {3325, common}, {3327, common}, {3330, common},
        {3333, common}, {3335, common}, {6400, common}, {3370, none}, {5050, none}, {-1, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sensor);
        auto r = Make(c.sensor);
        for (int s = 0; s < 8; ++s) {
            // Two arrays of eight 32-bit numbers follow each other, the second at 136 + 32 = 168,
            // and both start with the same stages. Eight single bytes follow at 200.
            EXPECT_EQ(At<int32_t>(*r, 136 + 4 * s), c.want[s]);
            EXPECT_EQ(At<int32_t>(*r, 168 + 4 * s), c.want[s]);
            EXPECT_EQ(At<uint8_t>(*r, 200 + s), 1);  // every other default is set whatever the sensor
        }
        EXPECT_EQ(At<uint32_t>(*r, 208), 0x000000FFu);
    }
}

TEST(ProfileDefaults, HeaderBytes) {
    auto r = Make(3335);
    struct Field { std::size_t offset; int32_t want; };
    const Field ints[] = {{100, 6},  {104, 3},  {108, 5},   {112, 0}, {116, 0}, {120, 10}, {124, 10},
                          {128, 2},  {132, 0},  {240, 4},   {244, 255}, {248, 3}, {252, 1}, {256, 2},
                          {260, 255}, {304, 16}, {308, 0},  {332, 0}};
    for (const Field& f : ints) EXPECT_EQ(At<int32_t>(*r, f.offset), f.want) << "offset " << f.offset;
    const uint32_t colors[8] = {0xFF, 0xFF00, 0xFF0000, 0xFFFF, 0xFF00FF, 0xFFFF00, 0x80FF, 0xFFFFFF};
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(At<uint32_t>(*r, 208 + 4 * s), colors[s]);
        EXPECT_EQ(At<uint32_t>(*r, 272 + 4 * s), colors[s]);
        // Seven of the eight bytes are one and the last is zero.
        EXPECT_EQ(At<uint8_t>(*r, 264 + s), s < 7 ? 1 : 0);
    }
    EXPECT_EQ(At<uint8_t>(*r, 312), 4);
    EXPECT_EQ(At<uint8_t>(*r, 313), 8);
    for (std::size_t b = 314; b < 332; ++b) EXPECT_EQ(At<uint8_t>(*r, b), 0) << b;
}

TEST(ProfileDefaults, ButtonSlots) {
    const uint8_t codes[32] = {1, 2, 3, 4, 5, 7, 8, 0, 0, 0, 0, 0, 0, 0, 11, 12,
                               25, 2, 3, 4, 5, 7, 8, 0, 0, 0, 0, 0, 0, 0, 11, 12};
    // Stale slot contents are cleared.
    auto r = std::make_unique<pl::ProfileData>();
    std::memset(r->buttons, 0xAB, sizeof r->buttons);
    pl::ApplyProfileDefaults(*r, 3050);
    for (int i = 0; i < 32; ++i) {
        SCOPED_TRACE(i);
        // Slots of 1836 bytes start at 336. The last begins at 336 + 31 * 1836 = 57252 and ends at
        // 59088, the end of the record.
        const std::size_t base = 336 + 1836 * i;
        EXPECT_EQ(At<uint8_t>(*r, base + 200), i);
        EXPECT_EQ(At<uint8_t>(*r, base + 201), codes[i]);
        EXPECT_EQ(pl::DefaultFunctions[i], codes[i]);
        EXPECT_EQ(At<int32_t>(*r, base + 204), -1);
        EXPECT_EQ(At<int32_t>(*r, base + 208), -1);
        EXPECT_EQ(At<int32_t>(*r, base + 1112), 255);
        EXPECT_EQ(At<int32_t>(*r, base + 1756), 0);
        EXPECT_EQ(At<int32_t>(*r, base + 1760), 2);
        // Everything else of the slot is zero.
        std::size_t nonZero = 0;
        for (std::size_t b = 0; b < 1836; ++b) {
            // These are the bytes checked above that are not zero. For slot 0 the number at 200 is
            // zero as well, but it is skipped all the same.
            if (b == 200 || b == 201 || (b >= 204 && b < 212) || (b >= 1112 && b < 1116) || (b >= 1760 && b < 1764))
                continue;
            nonZero += At<uint8_t>(*r, base + b) != 0;
        }
        EXPECT_EQ(nonZero, 0u);
    }
}

TEST(ProfileDefaults, NameIsNotTouched) {
    auto r = std::make_unique<pl::ProfileData>();
    std::memset(r->profileName, 0x5A, sizeof r->profileName);
    pl::ApplyProfileDefaults(*r, 3335);
    // The name field takes the first 100 bytes, 50 units of two bytes each.
    for (std::size_t b = 0; b < 100; ++b) EXPECT_EQ(At<uint8_t>(*r, b), 0x5A);
}
