#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "device/report_channel.h"

using namespace pl;

TEST(ReportChecksum, ExamplesFromTheProtocol) {
    EXPECT_EQ(ReportChecksum({0x0B, 0x03, 0, 0, 0, 0, 0, 0}), 0xF1);
    EXPECT_EQ(ReportChecksum({0, 0, 0, 0, 0, 0, 0, 0}), 0xFF);
    EXPECT_EQ(ReportChecksum({0x01, 0x02, 0, 0, 0, 0, 0, 0}), 0xFC);
    EXPECT_EQ(ReportChecksum({0x83, 0, 0, 0, 0, 0, 0, 0}), 0x7C);
}

TEST(Scramble, UnscrambleInvertsForRandomBlocksAndKeys) {
    std::mt19937 rng(7);
    for (int n = 0; n < 2000; ++n) {
        FeatureReport b;
        uint8_t key[6];
        for (auto& x : b) x = rng() & 0xFF;
        for (auto& k : key) k = rng() & 0xFF;
        FeatureReport s = b;
        ScrambleReport(s, key);
        UnscrambleReport(s, key);
        ASSERT_EQ(s, b);
    }
}

