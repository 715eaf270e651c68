/*
 * Pins down what ReportChannel hands to a device and how long it pauses afterwards. The channel is
 * built on a recording device and a recording clock, so each test sends or reads once per channel
 * and then inspects the captured bytes and waits. Outgoing reports get a checksum and then, with a
 * key, scrambling; a read scrambles the request and unscrambles the answer in the same block;
 * frames pass through unchanged. The checksum, scramble and rotation helpers are tested on their
 * own first, since the channel tests use UnscrambleReport to look inside captured reports.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "config/config.h"
#include "device/report_channel.h"
#include "tests/device/virtual_mouse_fixture.h"

using namespace pl;

namespace {

// Records every transfer and every wait; answers with a chosen result.
class RecordingDevice final : public IDeviceFunctions {
  public:
    // Returned by SetFeature, GetFeature and WriteUSB alike; 0 plays a failed transfer.
    int result = 1;
    std::vector<FeatureReport> sets, gets;
    std::vector<Frame> frames;
    FeatureReport answer{}; // what GetFeature puts into the buffer when it succeeds

    void Set_VIDPID(int, int) override {}
    void Open_DevMonitor(const PlWindowHandle*, unsigned, unsigned) override {}
    int Open_FeatureDevice() override { return 1; }
    int Open_ReportDevice() override { return 1; }
    void Close_FeatureDevice() override {}
    void Close_ReportDevice() override {}
    int SetFeature(uint8_t* b, int n) override {
        EXPECT_EQ(n, 8);
        sets.push_back(ToReport(b));
        return result;
    }
    int GetFeature(uint8_t* b, int n) override {
        EXPECT_EQ(n, 8);
        // The request must be recorded before the copy below, because the answer overwrites it in
        // the same buffer. On failure the buffer is left as it came.
        gets.push_back(ToReport(b));
        if (result)
            std::memcpy(b, answer.data(), 8);
        return result;
    }
    int WriteUSB(uint8_t* b, int n) override {
        EXPECT_EQ(n, 32);
        Frame f;
        std::memcpy(f.data(), b, 32);
        frames.push_back(f);
        return result;
    }
    static FeatureReport ToReport(const uint8_t* b) {
        FeatureReport r;
        std::memcpy(r.data(), b, 8);
        return r;
    }
};

class RecordingClock final : public IClock {
  public:
    std::vector<int> waits;
    // Notes the requested time without sleeping, so the wait tables can be compared exactly and
    // run instantly.
    void SleepMs(int ms) override { waits.push_back(ms); }
};

// The argument must hold at least six characters. Exactly six are copied, without the terminator.
LinkKey Key(const char* six) {
    LinkKey k;
    k.enabled = true;
    std::memcpy(k.key, six, 6);
    return k;
}

} // namespace

TEST(ReportChecksum, ExamplesFromTheProtocol) {
    // The checksum is 0xFF minus the low byte of the sum of bytes 0 to 6. Here 0x0B + 0x03 = 0x0E
    // gives 0xF1; in the wrapping case below the sum is 0x200, whose low byte 0 gives 0xFF.
    EXPECT_EQ(ReportChecksum({0x0B, 0x03, 0, 0, 0, 0, 0, 0}), 0xF1);
    EXPECT_EQ(ReportChecksum({0, 0, 0, 0, 0, 0, 0, 0}), 0xFF);
    EXPECT_EQ(ReportChecksum({0x01, 0x02, 0, 0, 0, 0, 0, 0}), 0xFC);
    EXPECT_EQ(ReportChecksum({0x83, 0, 0, 0, 0, 0, 0, 0}), 0x7C);
    EXPECT_EQ(ReportChecksum({0x8B, 0, 0, 0, 0, 0, 0, 0}), 0x74);
    EXPECT_EQ(ReportChecksum({0x80, 0, 0, 0, 0, 0, 0, 0}), 0x7F);
    EXPECT_EQ(ReportChecksum({0x0B, 0x08, 0, 0, 0, 0, 0, 0}), 0xEC);
    // The sum wraps: bytes summing past 0xFF; byte 7 on entry does not count.
    EXPECT_EQ(ReportChecksum({0xFF, 0xFF, 0x02, 0, 0, 0, 0, 0x55}), 0xFF);
}

TEST(Scramble, UnscrambleInvertsForRandomBlocksAndKeys) {
    // The fixed seed makes a failing block and key come up again on the next run.
    std::mt19937 rng(7);
    int unchanged = 0;
    for (int n = 0; n < 2000; ++n) {
        FeatureReport b;
        uint8_t key[6];
        for (auto& x : b)
            x = rng() & 0xFF;
        for (auto& k : key)
            k = rng() & 0xFF;
        FeatureReport s = b;
        ScrambleReport(s, key);
        if (s == b)
            ++unchanged;
        UnscrambleReport(s, key);
        ASSERT_EQ(s, b);
    }
    // One block out of 2000 may map to itself by chance; a second one fails the test.
    EXPECT_LT(unchanged, 2); // scrambling really changes the block
}

TEST(Scramble, EveryKeyByteAndEveryInputByteMatters) {
    const uint8_t key[6] = {'a', 'b', 'c', 'd', 'e', 'f'};
    FeatureReport base{0x0B, 0x03, 0, 0, 0, 0, 0, 0xF1};
    FeatureReport ref = base;
    ScrambleReport(ref, key);
    for (int k = 0; k < 6; ++k) {
        uint8_t other[6];
        std::memcpy(other, key, 6);
        // A single flipped bit in one key byte must already change the result for the same block.
        other[k] ^= 0x01;
        FeatureReport s = base;
        ScrambleReport(s, other);
        EXPECT_NE(s, ref) << "key byte " << k;
    }
    for (int i = 0; i < 8; ++i) {
        FeatureReport b = base;
        b[i] ^= 0x80;
        ScrambleReport(b, key);
        EXPECT_NE(b, ref) << "input byte " << i;
    }
}

TEST(Scramble, RotationCarriesBitsAcrossEveryByteBoundary) {
    // Left by three: the top three bits of each byte move into the byte before it, and those
    // of byte 0 into byte 7.
    for (int i = 0; i < 8; ++i) {
        FeatureReport b{};
        b[i] = 0xE0;
        detail::RotateLeft(b);
        FeatureReport expected{};
        // Adding 7 modulo 8 steps back one byte without going negative at i = 0.
        expected[(i + 7) % 8] = 0x07;
        EXPECT_EQ(b, expected) << "top bits of byte " << i;

        FeatureReport r{};
        r[i] = 0x07;
        detail::RotateRight(r);
        FeatureReport back{};
        back[(i + 1) % 8] = 0xE0;
        EXPECT_EQ(r, back) << "low bits of byte " << i;
    }
    FeatureReport mixed{0x81, 0x42, 0x24, 0x18, 0xF0, 0x0F, 0xAA, 0x55};
    FeatureReport m = mixed;
    detail::RotateLeft(m);
    // Byte 0 shows the carry: 0x81 shifted left by three leaves 0x08, and the top three bits of
    // 0x42 add 0x02, giving 0x0A. The last byte takes its low bits from byte 0: 0xA8 + 0x04 =
    // 0xAC.
    EXPECT_EQ(m, (FeatureReport{0x0A, 0x11, 0x20, 0xC7, 0x80, 0x7D, 0x52, 0xAC}));
    detail::RotateRight(m);
    EXPECT_EQ(m, mixed);
}

TEST(ReportChannel, EightZeroBytesWithoutKeyGoOutWithChecksumOnly) {
    RecordingDevice dev;
    RecordingClock clock;
    ReportChannel ch(dev, LinkKey{}, clock);
    EXPECT_EQ(ch.SendReport({}), 1);
    ASSERT_EQ(dev.sets.size(), 1u);
    EXPECT_EQ(dev.sets[0], (FeatureReport{0, 0, 0, 0, 0, 0, 0, 0xFF}));
}

TEST(ReportChannel, WithKeyTheDeviceGetsTheScrambledChecksummedReport) {
    RecordingDevice dev;
    RecordingClock clock;
    const LinkKey key = Key("Qx7!pz");
    ReportChannel ch(dev, key, clock);
    // The 0x99 in byte 7 is a stale checksum that the channel has to replace.
    ch.SendReport({0x0B, 0x03, 0, 0, 0, 0, 0, 0x99});
    ASSERT_EQ(dev.sets.size(), 1u);
    FeatureReport got = dev.sets[0];
    EXPECT_NE(got, (FeatureReport{0x0B, 0x03, 0, 0, 0, 0, 0, 0xF1}));
    UnscrambleReport(got, key.key);
    // Unscrambling brings out a correct 0xF1, which shows that the checksum is set before
    // scrambling. The other order would leave byte 7 wrong on this side.
    EXPECT_EQ(got, (FeatureReport{0x0B, 0x03, 0, 0, 0, 0, 0, 0xF1}));
}

TEST(ReportChannel, ReadReportScramblesTheRequestAndUnscramblesTheAnswer) {
    RecordingDevice dev;
    RecordingClock clock;
    const LinkKey key = Key("k3y-42");
    FeatureReport answer{0x80, 0x01, 0x02, 0, 0, 0, 0, 0x7C};
    dev.answer = answer;
    // The fake returns its answer as it is, so it has to be scrambled beforehand with the
    // channel's key.
    ScrambleReport(dev.answer, key.key);
    ReportChannel ch(dev, key, clock);
    // The block is both input and output: it carries the request in and holds the plain answer
    // after a successful read.
    FeatureReport block{0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ch.ReadReport(block), 1);
    EXPECT_EQ(block, answer);
    FeatureReport request = dev.gets.at(0);
    UnscrambleReport(request, key.key);
    EXPECT_EQ(request, (FeatureReport{0x80, 0, 0, 0, 0, 0, 0, 0})); // no checksum added
    EXPECT_TRUE(clock.waits.empty());

    // Without a key, a failed read leaves the request in the block.
    RecordingDevice plain;
    plain.result = 0;
    ReportChannel open(plain, LinkKey{}, clock);
    FeatureReport req{0x8B, 0, 0, 0, 0, 0, 0, 0x74};
    EXPECT_EQ(open.ReadReport(req), 0);
    EXPECT_EQ(req, (FeatureReport{0x8B, 0, 0, 0, 0, 0, 0, 0x74}));
}

// Goes through the configuration reader, so it covers the length rule for the password as well as
// its effect on the bytes sent.
TEST(ReportChannel, KeyOfOtherThanSixCharactersLeavesScramblingOff) {
    test::TempDir dir;
    const struct {
        const char* password;
        bool on;
    } cases[] = {{"abcde", false}, {"abcdefg", false}, {"", false}, {"abcdef", true}};
    for (const auto& c : cases) {
        const std::string ini =
            dir.Write("Data.ini", std::string("[Default]\nPassword=") + c.password + "\n");
        const Config cfg = ReadConfiguration(ini);
        LinkKey key;
        key.enabled = cfg.linkKeyEnabled;
        std::memcpy(key.key, cfg.LinkKey, 6);
        RecordingDevice dev;
        RecordingClock clock;
        // The two given bytes are padded with zeros; 0x01 + 0x02 = 0x03 makes the checksum 0xFC.
        ReportChannel(dev, key, clock).SendReport({0x01, 0x02});
        const FeatureReport plain{0x01, 0x02, 0, 0, 0, 0, 0, 0xFC};
        EXPECT_EQ(cfg.linkKeyEnabled, c.on) << c.password;
        // Plain bytes must arrive exactly when the key is off, so a single comparison covers both
        // directions.
        EXPECT_EQ(dev.sets.at(0) == plain, !c.on) << c.password;
    }
}

TEST(ReportChannel, WaitsAfterReportsFollowTheTable) {
    const struct {
        FeatureReport report;
        // Each list holds the exact SleepMs calls in order, and an empty one means no wait at all.
        // Some commands pause only after success, others after failure too. For command 0x10 the
        // second byte matters: 0 and 1 wait 20 ms, 3 waits 10 ms.
        std::vector<int> whenSent, whenFailed;
    } cases[] = {
        {{0x01, 2}, {20}, {}},
        {{0x02, 1}, {20}, {}},
        {{0x03, 0, 0, 0x08, 0x40}, {20}, {}},
        {{0x0B, 3}, {20}, {}},
        {{0x0C, 1, 2, 3}, {20}, {}},
        {{0x0D, 9, 0xFF, 0x12}, {20}, {}},
        {{0x04, 5, 8}, {20}, {20}},
        {{0x07, 0, 3}, {20}, {20}},
        {{0x08, 1, 2, 3}, {20}, {20}},
        {{0x11, 4, 8}, {20}, {20}},
        {{0x10, 0, 0x18}, {20}, {20}},
        {{0x10, 1, 0x18}, {20}, {20}},
        {{0x10, 3, 0x0C}, {10}, {10}}, // gun colour list, paced like the button table
        {{0x12, 1, 0x40}, {10}, {10}},
        {{0x13, 5, 0x80}, {10}, {10}},
        {{0x80}, {30}, {30}},
        {{0x83}, {}, {}},
    };
    for (const auto& c : cases) {
        // A new device and clock for each result keep the recorded waits limited to one call.
        for (int result : {1, 0}) {
            RecordingDevice dev;
            dev.result = result;
            RecordingClock clock;
            ReportChannel ch(dev, LinkKey{}, clock);
            EXPECT_EQ(ch.SendReport(c.report), result);
            EXPECT_EQ(clock.waits, result ? c.whenSent : c.whenFailed)
                << "command " << std::hex << int(c.report[0]) << " result " << result;
        }
    }
}

TEST(ReportChannel, WaitsAfterFramesFollowTheTable) {
    const struct {
        FrameKind kind;
        // Only the DPI table skips its pause when the transfer fails.
        std::vector<int> whenSent, whenFailed;
    } cases[] = {
        {FrameKind::ColourTable, {20}, {20}},
        {FrameKind::DpiTable, {10}, {}},
        {FrameKind::ButtonTable, {10}, {10}},
    };
    for (const auto& c : cases) {
        for (int result : {1, 0}) {
            RecordingDevice dev;
            dev.result = result;
            RecordingClock clock;
            // The key is set on purpose: without one, unchanged frame bytes would prove nothing
            // about scrambling.
            ReportChannel ch(dev, Key("abcdef"), clock);
            Frame f{};
            for (int i = 0; i < 32; ++i)
                f[i] = static_cast<uint8_t>(i * 7);
            EXPECT_EQ(ch.SendFrame(f, c.kind), result);
            EXPECT_EQ(clock.waits, result ? c.whenSent : c.whenFailed);
            ASSERT_EQ(dev.frames.size(), 1u);
            EXPECT_EQ(dev.frames[0], f); // frames are never scrambled
        }
    }
}
