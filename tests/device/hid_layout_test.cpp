/*
 * Checks, on literal inputs and without opening a device, how the HID nodes are chosen and how
 * bytes are laid out on their way to and from them. Collections go in and a pair of node paths
 * comes out, one for feature reports and one for frames. Kernel id strings are parsed and then
 * compared with a vendor and product pair. The packing tests fix where the leading zero report id
 * goes, and the event tests feed the builder's output back to the parser and then damage it one
 * property at a time.
 */
#include <gtest/gtest.h>

#include "kestrun/hid_layout.h"

using namespace kestrun;

TEST(SelectLinkNodes, PicksVendorDefinedInterfaces) {
    const struct {
        const char* what;
        std::vector<HidCollection> collections;
        // An empty optional means no usable node. The cases put the lower bound for vendor-defined
        // usage pages between 0xFEFF, which is refused, and 0xFF00, which is accepted.
        std::optional<LinkNodes> expected;
    } cases[] = {
        {"nothing enumerated", {}, std::nullopt},
        {"only the pointer and keyboard collections",
         {{"/dev/hidraw0", 0x01, 0x02, 0}, {"/dev/hidraw1", 0x01, 0x06, 1}},
         std::nullopt},
        {"one vendor interface carries both",
         {{"/dev/hidraw0", 0x01, 0x02, 0}, {"/dev/hidraw1", 0xFF00, 0x01, 1}},
         LinkNodes{"/dev/hidraw1", "/dev/hidraw1"}},
        {"vendor collection beside the pointer on one node",
         {{"/dev/hidraw4", 0x01, 0x02, 0}, {"/dev/hidraw4", 0xFF01, 0x01, 0}},
         LinkNodes{"/dev/hidraw4", "/dev/hidraw4"}},
        {"two vendor interfaces: lower number for features, the next for frames",
         {{"/dev/hidraw7", 0xFF02, 0x02, 2},
          {"/dev/hidraw5", 0x01, 0x02, 0},
          {"/dev/hidraw6", 0xFFA0, 0x01, 1}},
         LinkNodes{"/dev/hidraw6", "/dev/hidraw7"}},
        {"usage page 0xFEFF is not vendor-defined", {{"/dev/hidraw2", 0xFEFF, 0x01, 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto got = SelectLinkNodes(c.collections);
        // This has to be an ASSERT: the lines below dereference both optionals, which is only
        // valid when the two agree on having a value.
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.what;
        if (got) {
            EXPECT_EQ(got->feature, c.expected->feature) << c.what;
            EXPECT_EQ(got->report, c.expected->report) << c.what;
        }
    }
}

TEST(ParseHidId, ReadsTheKernelProperty) {
    const auto id = ParseHidId("0003:00001209:00000001");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->bus, 3u);
    EXPECT_TRUE(MatchesIds(*id, 0x1209, 0x0001));
    EXPECT_FALSE(MatchesIds(*id, 0x1209, 0x0002));
    EXPECT_FALSE(MatchesIds(*id, 0x1208, 0x0001));
    // Hex letters in upper case must parse to the same numbers as the lower-case literals.
    EXPECT_TRUE(MatchesIds(*ParseHidId("0003:0000ABCD:0000EF01"), 0xabcd, 0xef01));
    // The bad inputs are an empty string, a missing field, a trailing character, plain text, and a
    // vendor id of 0x00011209. That last one would pass for 0x1209 if it were cut to 16 bits.
    for (const char* bad : {"", "0003:1209", "0003:00001209:00000001x", "garbage", "0003:00011209:00000001"})
        EXPECT_FALSE(ParseHidId(bad)) << bad;
}

TEST(ReportLayout, FeatureReportsAndFramesGoWithoutReportId) {
    const uint8_t report[8] = {0x0B, 0x03, 0, 0, 0, 0, 0, 0xF1};
    const auto packed = PackFeatureReport(report);
    EXPECT_EQ(packed, (std::array<uint8_t, 9>{0, 0x0B, 0x03, 0, 0, 0, 0, 0, 0xF1}));

    uint8_t frame[32];
    for (int i = 0; i < 32; ++i)
        frame[i] = static_cast<uint8_t>(0xA0 + i);
    const auto f = PackFrame(frame);
    EXPECT_EQ(f[0], 0);
    EXPECT_EQ(f[1], 0xA0);
    // The packed frame has 33 bytes, so input byte 31 (0xBF) ends up at index 32.
    EXPECT_EQ(f[32], 0xA0 + 31);

    const uint8_t answer[9] = {0, 0x80, 0x01, 0x02, 0, 0, 0, 0, 0x7C};
    uint8_t out[8] = {};
    EXPECT_TRUE(UnpackFeatureAnswer(answer, 9, out));
    EXPECT_EQ(out[0], 0x80);
    EXPECT_EQ(out[7], 0x7C);
    // Preset to nonzero values so that a write on a failed unpack would show.
    uint8_t untouched[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(UnpackFeatureAnswer(answer, 8, untouched));  // too short
    EXPECT_FALSE(UnpackFeatureAnswer(answer, -1, untouched)); // failed read
    EXPECT_EQ(untouched[0], 1);
}

TEST(EventReport, RoundTripsAndRejectsForeignReports) {
    // The value 0x1234 needs more than one byte, so it shows that the high part survives the round
    // trip too.
    for (const DeviceEvent ev : {DeviceEvent{0x0700, 4}, DeviceEvent{0x0500, 8}, DeviceEvent{0x0800, 2},
                                 DeviceEvent{0x0700, 0x1234}}) {
        const auto r = BuildEventReport(ev);
        const auto back = ParseEventReport(r.data(), r.size());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->eventClass, ev.eventClass);
        EXPECT_EQ(back->value, ev.value);
        // With a leading report id 0, as some reads deliver it.
        std::array<uint8_t, 9> withId{};
        std::copy(r.begin(), r.end(), withId.begin() + 1);
        EXPECT_TRUE(ParseEventReport(withId.data(), withId.size()));
    }
    auto good = BuildEventReport({0x0700, 4});
    // The checksum is 0xFF minus the sum of the first seven bytes: 0xE5 + 0x07 + 0x04 = 0xF0,
    // which leaves 0x0F.
    EXPECT_EQ(good, (std::array<uint8_t, 8>{0xE5, 0x07, 0x00, 0x04, 0, 0, 0, 0x0F}));
    auto badSum = good;
    badSum[7] ^= 1;
    auto notEvent = good;
    notEvent[0] = 0x01;
    // Lowering byte 0 from 0xE5 to 0x01 takes 0xE4 from the sum, so the checksum rises by 0xE4,
    // from 0x0F to 0xF3. It stays valid, and the refusal can only come from the first byte.
    notEvent[7] = static_cast<uint8_t>(notEvent[7] + 0xE4);
    const uint8_t pointer[4] = {0x01, 0x05, 0xFF, 0x00}; // an ordinary pointer report
    EXPECT_FALSE(ParseEventReport(badSum.data(), 8));
    EXPECT_FALSE(ParseEventReport(notEvent.data(), 8));
    EXPECT_FALSE(ParseEventReport(pointer, 4));
    EXPECT_FALSE(ParseEventReport(good.data(), 7));
}
