/*
 * Checks the order, the bytes and the waits of a profile upload without hardware. A profile and a
 * configuration go through UploadProfile or one of its single steps, a ReportChannel sends the
 * reports and frames, and a RecordingDevice keeps transfers and waits as one ordered event list.
 * The tests compare that list as text: whole lines where bytes matter, shortened ones where the
 * sequence does. Some report builders and value mappings are called directly, and reports recorded
 * with a link key are unscrambled before they are compared.
 */
#include <gtest/gtest.h>

#include <climits>

#include "device/link_constants.h"
#include "settings/settings_upload.h"
#include "upload_fixture.h"

using namespace pl;
using namespace pl::test;

namespace {
// The channel gets the recorder twice, so transfers and waits land in one list in the order they
// happen. Member order matters: dev and key stand before rc because members are constructed in
// declaration order and rc is built from both.
struct Upload {
    RecordingDevice dev;
    LinkKey key;
    ReportChannel rc{dev, key, dev};
    explicit Upload(LinkKey k = {}) : key(k), rc(dev, key, dev) {}
};

} // namespace

// A wait follows each transfer except the request for register 3 and its read. The total of 370
// includes 20 after report 07, which sensor 3325 does not get.
TEST(UploadProfile, FullSequenceOfANewProfile) {
    Upload u;
    UploadProfile(u.rc, NewProfile(3370), ProfileButtonsConfig(3370));
    std::vector<std::string> expected = {
        "set 83 00", "get 8b 00", "set 03 00", "wait 20", // register 3
        "set 02 01", "wait 20",   "set 01 02", "wait 20", "set 0b 01", "wait 20",
        "set 0c ff", "wait 20",   "set 0d 04", "wait 20", "set 10 00", "wait 20",
        "write",     "wait 20",                           // cycle colours
        "set 10 01", "wait 20",   "write",     "wait 20", // DPI colours
        "set 11 08", "wait 20",   "write",     "wait 10", // DPI table
        "set 12 01", "wait 10",   "write",     "wait 10", "write",     "wait 10",
        "set 12 02", "wait 10",   "write",     "wait 10", "write",     "wait 10",
        "set 10 03", "wait 10",   "write",     "wait 10", // gun colours
        "set 04 00", "wait 20",   "set 08 5a", "wait 20", "set 07 00", "wait 20",
    };
    EXPECT_EQ(Outline(u.dev), expected);
    EXPECT_EQ(SumOfWaits(u.dev), 370);
}

// The last byte of a report is the inverted low byte of the sum of the seven before it: 01 + 02 =
// 03 gives fc. Stage 7 and button mode 1 go out one higher, as 08 and 02.
TEST(UploadProfile, ReportBytes) {
    ProfileData p = NewProfile(3325);
    p.reportRate = 2;
    p.dpiStage = 7;
    p.lightMode = 9;
    p.lightBrightness = 255;
    p.lightSpeed = 3;
    p.lightColorMode = 1;
    // Red is the low byte of a colour, so this value leaves as 11 22 33.
    p.lightColor = 0x00332211;
    p.buttonMode = 1;
    p.keyResponse = 8;
    p.liftOffLevel = 2;
    Config cfg = ProfileButtonsConfig(3325);
    // Lift-off level 2 picks entry 2 of this table, which puts 2c into report 04 ahead of the key
    // response 08.
    cfg.distanceValues[2] = 0x2C;
    Upload u;
    UploadProfile(u.rc, p, cfg);
    const std::vector<std::string> lines = Lines(u.dev);
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    EXPECT_TRUE(has("set 01 02 00 00 00 00 00 fc"));
    EXPECT_TRUE(has("set 0b 08 00 00 00 00 00 ec"));
    EXPECT_TRUE(has("set 0d 09 ff 12 00 00 00 d8"));
    EXPECT_TRUE(has("set 0c 11 22 33 00 00 00 8d"));
    EXPECT_TRUE(has("set 02 02 00 00 00 00 00 fb"));
    EXPECT_TRUE(has("set 04 2c 08 00 00 00 00 c7"));
    EXPECT_TRUE(has("set 08 5a a5 3c 00 00 00 bc"));
    EXPECT_TRUE(has("set 11 08 08 00 00 00 00 de"));
    // Colour frames are R G B per entry; the default stage colours start red, green, blue.
    EXPECT_TRUE(has("write ff 00 00 00 ff 00 00 00 ff ff ff 00 ff 00 ff 00 ff ff ff 80 00 ff ff ff "
                    "00 00 00 00 00 00 00 00"));
    // DPI table frame: the codes of levels 10..80 of sensor 3325.
    EXPECT_TRUE(has("write 09 13 1d 27 31 5d 62 67 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                    "00 00 00 00 00 00 00 00"));
    // A backward search from position 0 can match at the start of a line alone, so this is a
    // prefix test.
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
                             [](const std::string& l) { return l.rfind("set 07", 0) == 0; }));
}

TEST(UploadProfile, LightEffectByMode) {
    ProfileData p = NewProfile(3325);
    p.lightBrightness = 200;
    p.lightSpeed = 1;
    p.lightLength = 3;
    // Bytes 2 and 3 change meaning with the mode. Mode 9, for one, puts 4 - speed into the upper
    // half of byte 3, so speed 1 gives 0x30. Modes 12 and -1 get zeros in both, while byte 1 still
    // carries the low byte of the mode, ff for -1.
    const struct {
        int mode;
        int colourMode;
        int b2;
        int b3;
    } cases[] = {
        {0, 1, 0, 0},    {1, 1, 200, 2},  {1, 3, 200, 3}, {2, 0, 1, 0},   {3, 1, 1, 200}, {4, 1, 1, 200},
        {5, 1, 200, 2},  {6, 4, 1, 4},    {7, 1, 1, 2},   {8, 0, 200, 0}, {8, 5, 200, 1}, {9, 0, 200, 0x30},
        {10, 1, 200, 3}, {11, 1, 200, 2}, {12, 1, 0, 0},  {-1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        p.lightMode = c.mode;
        p.lightColorMode = c.colourMode;
        const FeatureReport r = LightEffectReport(p);
        EXPECT_EQ(r[0], 0x0D);
        EXPECT_EQ(r[1], static_cast<uint8_t>(c.mode));
        EXPECT_EQ(r[2], c.b2) << "mode " << c.mode;
        EXPECT_EQ(r[3], c.b3) << "mode " << c.mode;
    }
}

TEST(UploadProfile, ForeignFieldValuesAreCutToTheirLowByte) {
    ProfileData p = NewProfile(3325);
    p.lightMode = 6;
    p.lightLength = INT_MIN; // 4 - L = 0x80000004
    EXPECT_EQ(LightEffectReport(p)[2], 0x04);
    p.lightMode = 9;
    // 4 - speed is 0x80000004 again; moved into the upper half of the byte it leaves 40.
    p.lightSpeed = INT_MIN;
    p.lightColorMode = 0;
    EXPECT_EQ(LightEffectReport(p)[3], 0x40);
    p.buttonMode = INT_MAX;
    p.dpiStage = INT_MAX;
    Upload u;
    SendButtonMode(u.rc, p);
    SendDpiStage(u.rc, p);
    EXPECT_EQ(Lines(u.dev)[0], "set 02 00 00 00 00 00 00 fd");
    EXPECT_EQ(Lines(u.dev)[2], "set 0b 00 00 00 00 00 00 f4");
}

TEST(UploadProfile, PollingIntervalAndLiftOffCode) {
    // Rates 0 to 3 give 8, 4, 2 and 1. Rates 4 and -1 lie outside and fall back to 2.
    const int intervals[] = {8, 4, 2, 1, 2, 2};
    for (int rate = 0; rate < 5; ++rate)
        EXPECT_EQ(PollingIntervalOf(rate), intervals[rate]);
    EXPECT_EQ(PollingIntervalOf(-1), 2);
    ProfileData p = NewProfile(3325);
    Config cfg;
    for (int i = 0; i < 8; ++i)
        cfg.distanceValues[i] = static_cast<uint8_t>(10 + i);
    // These levels lie outside the eight table entries and must give 0 instead of indexing the
    // table.
    for (int level : {-1, 8, 16}) {
        p.liftOffLevel = level;
        EXPECT_EQ(LiftOffCode(p, cfg), 0) << level;
    }
    p.liftOffLevel = 0;
    EXPECT_EQ(LiftOffCode(p, cfg), 10);
    p.liftOffLevel = 7;
    EXPECT_EQ(LiftOffCode(p, cfg), 17);
}

TEST(UploadProfile, WithoutLiftOffFeatureTheWaitsStay) {
    ProfileData p = NewProfile(3370);
    // Level 201 in entry 2 sets bit 2 of the high-range mask, the 04 in report 07.
    p.dpiLevel[2] = 201;
    Config cfg = ProfileButtonsConfig(3370);
    Upload on;
    UploadProfile(on.rc, p, cfg);
    const auto onLines = Lines(on.dev);
    EXPECT_EQ(onLines[onLines.size() - 2], "set 07 00 04 00 00 00 00 f4");

    // Without the feature reports 04 and 07 both drop out, hence two events fewer, but their waits
    // remain and the total time is the same.
    cfg.distanceFeature = 0;
    Upload off;
    UploadProfile(off.rc, p, cfg);
    auto outline = Outline(off.dev);
    const std::vector<std::string> tail(outline.end() - 4, outline.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"wait 20", "set 08 5a", "wait 20", "wait 20"}));
    EXPECT_EQ(SumOfWaits(off.dev), SumOfWaits(on.dev));
    EXPECT_EQ(off.dev.events.size(), on.dev.events.size() - 2);
}

// A result of 0 stands for a failed transfer. Of the 350 of a good run 130 go missing: six waits
// of 20 after reports 03, 02, 01, 0b, 0c and 0d, and the 10 after the DPI table frame.
TEST(UploadProfile, FailedTransfersSkipOnlyTheConditionalWaits) {
    Upload u;
    u.dev.setFeatureResult = 0;
    u.dev.writeResult = 0;
    UploadProfile(u.rc, NewProfile(3325), ProfileButtonsConfig(3325));
    // 0x10 reports and colour frames (2 x 40), 0x11 (20), button table (80), 0x04 and 0x08 (40).
    EXPECT_EQ(SumOfWaits(u.dev), 220);
    Upload ok;
    UploadProfile(ok.rc, NewProfile(3325), ProfileButtonsConfig(3325));
    EXPECT_EQ(SumOfWaits(ok.dev), 350);
    // The sequence still runs to its end.
    const auto outline = Outline(u.dev);
    EXPECT_EQ(outline[outline.size() - 2], "set 08 5a");
}

// When the read fails, the request's own zero bytes become the base of report 03. Bit 08 of byte 3
// follows the switch, byte 4 becomes 40, and a switch of 2 counts as off.
TEST(SendLiftOffSwitch, ReadFailureRewritesFromTheRequest) {
    for (int sw : {0, 1, 2}) {
        ProfileData p = NewProfile(3325);
        p.liftOffSwitch = sw;
        Upload u;
        SendLiftOffSwitch(u.rc, p);
        const std::vector<std::string> expected = {
            "set 83 00 00 00 00 00 00 7c", "get 8b 00 00 00 00 00 00 74",
            sw == 1 ? "set 03 00 00 08 40 00 00 b4" : "set 03 00 00 00 40 00 00 bc", "wait 20"};
        EXPECT_EQ(Lines(u.dev), expected) << sw;
    }
}

TEST(SendLiftOffSwitch, ReadAnswerIsModifiedAndScrambledBack) {
    LinkKey key{true, {'s', 'e', 'c', 'r', 'e', 't'}};
    FeatureReport answer{0x8B, 0x11, 0x22, 0xFF, 0x33, 0x44, 0x55, 0x00};
    ScrambleReport(answer, key.key); // the device answers in scrambled form
    for (int sw : {0, 1}) {
        ProfileData p = NewProfile(3325);
        p.liftOffSwitch = sw;
        Upload u(key);
        u.dev.getFeatureResult = 1;
        u.dev.getAnswer = answer;
        SendLiftOffSwitch(u.rc, p);
        // Byte 3 comes back as ff, so f7 proves that bit 08 alone is cleared. Bytes 1, 2, 5 and 6
        // must pass through unchanged.
        FeatureReport expected{0x03, 0x11, 0x22, static_cast<uint8_t>(sw == 1 ? 0xFF : 0xF7),
                               0x40, 0x44, 0x55, 0};
        expected[7] = ReportChecksum(expected);
        // Events 0 and 1 are the request and the read; event 2 is the rewritten register.
        const std::vector<uint8_t> sent = u.dev.events[2].bytes;
        FeatureReport plain;
        std::copy(sent.begin(), sent.end(), plain.begin());
        EXPECT_NE(plain, expected); // on the wire it is scrambled
        UnscrambleReport(plain, key.key);
        EXPECT_EQ(plain, expected) << sw;
    }
}

TEST(UploadProfile, ScrambledReportsButPlainFrames) {
    LinkKey key{true, {1, 2, 3, 4, 5, 6}};
    Upload scrambled(key), clear;
    const ProfileData p = NewProfile(3325);
    UploadProfile(scrambled.rc, p, ProfileButtonsConfig(3325));
    UploadProfile(clear.rc, p, ProfileButtonsConfig(3325));
    // This has to hold before the loop below, which indexes both lists with one counter.
    ASSERT_EQ(scrambled.dev.events.size(), clear.dev.events.size());
    // Unscrambled with the key, every report equals the clear upload's; frames are never scrambled.
    EXPECT_EQ(Lines(scrambled.dev, key, true), Lines(clear.dev));
    // The comparison above would also hold if nothing were scrambled, so the reports that differ
    // on the wire are counted: more than 10 of the 15 sent.
    int differing = 0;
    for (std::size_t i = 0; i < clear.dev.events.size(); ++i) {
        const UploadEvent& e = clear.dev.events[i];
        if (e.kind == UploadEvent::Kind::Write) {
            EXPECT_EQ(scrambled.dev.events[i].bytes, e.bytes);
        }
        if (e.kind == UploadEvent::Kind::Set && scrambled.dev.events[i].bytes != e.bytes)
            ++differing;
    }
    EXPECT_GT(differing, 10);
}

TEST(LinkKeyOf, CopiesTheConfiguredKey) {
    Config cfg;
    cfg.linkKeyEnabled = true;
    const uint8_t k[6] = {9, 8, 7, 6, 5, 4};
    std::copy(k, k + 6, cfg.LinkKey);
    const LinkKey key = LinkKeyOf(cfg);
    EXPECT_TRUE(key.enabled);
    EXPECT_TRUE(std::equal(k, k + 6, key.key));
    EXPECT_FALSE(LinkKeyOf(Config{}).enabled);
}
