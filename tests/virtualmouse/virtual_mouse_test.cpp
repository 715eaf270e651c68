/*
 * Drives a simulated mouse through ReportChannel and compares what it then holds with what was
 * sent. Link passes the channel's transfers directly to a vm::VirtualMouse, which Fixture owns
 * together with the log it fills; the tests read the result back as JSON from State(). Order
 * matters in the traffic: a frame counts only after a report has announced it, and the register
 * read follows its request. Refusals show up as a zero or false result and in the rejected
 * counter.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <vector>

#include "device/link_constants.h"
#include "device/report_channel.h"
#include "virtualmouse/virtual_mouse.h"

using namespace pl;
using nlohmann::json;

namespace {

// The program's side: checksum, scrambling and the transfers, straight into the model.
class Link final : public IDeviceFunctions {
  public:
    // Only a reference is kept, so the mouse has to outlive the link; Fixture ensures this by
    // declaring mouse first.
    explicit Link(vm::VirtualMouse& m) : mouse(m) {}
    vm::VirtualMouse& mouse;
    void Set_VIDPID(int, int) override {}
    void Open_DevMonitor(const PlWindowHandle*, unsigned, unsigned) override {}
    // Opening succeeds even for an unplugged mouse. The refusal then comes from the mouse itself,
    // at the transfer.
    int Open_FeatureDevice() override { return 1; }
    int Open_ReportDevice() override { return 1; }
    void Close_FeatureDevice() override {}
    void Close_ReportDevice() override {}
    // The length arguments are dropped here and below, so callers must pass complete buffers:
    // eight bytes for a feature report, a whole Frame for a write.
    int SetFeature(uint8_t* b, int) override { return mouse.SetFeature(b); }
    int GetFeature(uint8_t* b, int) override { return mouse.GetFeature(b); }
    int WriteUSB(uint8_t* b, int) override { return mouse.Write(b); }
};

class NoClock final : public IClock {
  public:
    // Returning at once keeps any pause the channel asks for from slowing the tests.
    void SleepMs(int) override {}
};

// Exactly six bytes are copied, without a terminator, so a key must have at least six characters.
// A null key leaves enabled untouched, which the plain-report test relies on.
vm::MouseIdentity Identity(const char* key = "s3cr3t") {
    vm::MouseIdentity id;
    id.vendorId = 0x1209;
    id.productId = 0x0001;
    id.firmwareHigh = 0x01;
    id.firmwareLow = 0x02;
    if (key) {
        id.key.enabled = true;
        std::memcpy(id.key.key, key, 6);
    }
    return id;
}

// Bytes not listed stay zero, so FrameOf({9}) is a 9 followed by zeros. The list must not be
// longer than a Frame, since the copy checks no bounds.
Frame FrameOf(std::initializer_list<uint8_t> bytes) {
    Frame f{};
    std::copy(bytes.begin(), bytes.end(), f.begin());
    return f;
}

// The two keys are separate so that a test can make program and mouse disagree. Members are built
// in declaration order, so mouse, link and clock must stay ahead of channel, which is constructed
// from them.
struct Fixture {
    explicit Fixture(const char* programKey = "s3cr3t", const char* mouseKey = "s3cr3t")
        : mouse(Identity(mouseKey)), link(mouse), channel(link, Identity(programKey).key, clock) {
        // The callback holds this, so a Fixture must not be copied or moved. The log vector
        // already exists here, because the constructor body runs after all members are built.
        mouse.SetLog([this](const std::string& l) { log.push_back(l); });
    }
    json State() const { return json::parse(mouse.StateJson()); }
    vm::VirtualMouse mouse;
    Link link;
    NoClock clock;
    ReportChannel channel;
    std::vector<std::string> log;
};

} // namespace

TEST(VirtualMouse, KeepsTheSettingsReports) {
    Fixture f;
    EXPECT_EQ(f.channel.SendReport({0x01, 2}), 1);
    EXPECT_EQ(f.channel.SendReport({0x02, 2}), 1);
    EXPECT_EQ(f.channel.SendReport({0x03, 0x01, 0x21, 0x00, 0x40, 0x00, 0x10}), 1);
    EXPECT_EQ(f.channel.SendReport({0x04, 7, 8}), 1);
    EXPECT_EQ(f.channel.SendReport({0x07, 0, 0x0C}), 1);
    EXPECT_EQ(f.channel.SendReport(
                  {0x08, link::kConfirmPattern[0], link::kConfirmPattern[1], link::kConfirmPattern[2]}),
              1);
    EXPECT_EQ(f.channel.SendReport({0x0B, 8}), 1);
    EXPECT_EQ(f.channel.SendReport({0x0C, 0xFF, 0x80, 0x01}), 1);
    EXPECT_EQ(f.channel.SendReport({0x0D, 9, 0xFF, 0x12}), 1);
    const json s = f.State();
    EXPECT_EQ(s["reportInterval"], 2);
    EXPECT_EQ(s["buttonMode"], 2);
    EXPECT_EQ(s["register3"], "01 21 00 40 00 10");
    EXPECT_EQ(s["liftOffCode"], 7);
    EXPECT_EQ(s["keyResponse"], 8);
    EXPECT_EQ(s["highRangeMask"], 0x0C);
    EXPECT_EQ(s["confirmationSeen"], true);
    EXPECT_EQ(s["dpiStage"], 8);
    EXPECT_EQ(s["singleColor"], "ff8001");
    EXPECT_EQ(s["lightEffect"], "09 ff 12");
    EXPECT_EQ(s["accepted"], 9);
    EXPECT_EQ(s["rejected"], 0);
    // The log shows the unscrambled report with its checksum.
    EXPECT_EQ(f.log.at(0), "set 01 02 00 00 00 00 00 fc");
}

TEST(VirtualMouse, RefusesWhatFirmwareWouldRefuse) {
    const struct {
        const char* what;
        // The last byte is 0xFF minus the sum of the others: 0x0B + 0x03 = 0x0E calls for 0xF1, so
        // the 0xF0 of the first case is off by one.
        FeatureReport plain; // sent as is (checksum given), scrambled with the right key
    } cases[] = {
        {"wrong checksum", {0x0B, 0x03, 0, 0, 0, 0, 0, 0xF0}},
        {"unknown command", {0x55, 0, 0, 0, 0, 0, 0, 0xAA}},
        {"confirmation with another pattern", {0x08, 1, 2, 3, 0, 0, 0, 0xF1}},
        {"button table part 3", {0x12, 3, 0x40, 0, 0, 0, 0, 0xAA}},
        {"block 4 is no macro or gun block", {0x13, 4, 0x80, 0, 0, 0, 0, 0x68}},
        {"DPI table of nine stages", {0x11, 9, 8, 0, 0, 0, 0, 0xDE}},
    };
    for (const auto& c : cases) {
        // A new mouse per case makes the expected rejected count exactly 1.
        Fixture f;
        // Scrambling works in place and the cases are const, hence the copy. Calling the mouse
        // directly keeps the given checksum byte as it is.
        FeatureReport r = c.plain;
        ScrambleReport(r, Identity().key.key);
        EXPECT_FALSE(f.mouse.SetFeature(r.data())) << c.what;
        EXPECT_EQ(f.State()["rejected"], 1) << c.what;
    }
    // A frame nobody announced, and a report scrambled with another key.
    Fixture f;
    Frame frame = FrameOf({1, 2, 3});
    EXPECT_FALSE(f.mouse.Write(frame.data()));
    Fixture wrongKey("other!", "s3cr3t");
    EXPECT_EQ(wrongKey.channel.SendReport({0x0B, 3}), 0);
    EXPECT_EQ(wrongKey.State()["dpiStage"], 1);
    // Unplugged, nothing is taken.
    Fixture off;
    off.mouse.SetPlugged(false);
    EXPECT_EQ(off.channel.SendReport({0x0B, 3}), 0);
    EXPECT_EQ(off.State()["plugged"], false);
}

TEST(VirtualMouse, FramesGoWhereTheirAnnouncementSays) {
    Fixture f;
    auto& ch = f.channel;
    // The second byte picks the destination: 0x00 fills cycleColors, 0x01 dpiColors and, further
    // down, 0x03 gunColors. The FrameKind cannot tell them apart, as the first two share one.
    ch.SendReport({0x10, 0x00, 0x18});
    EXPECT_EQ(ch.SendFrame(FrameOf({0xFF, 0, 0, 0, 0xFF, 0}), FrameKind::ColourTable), 1);
    ch.SendReport({0x10, 0x01, 0x18});
    EXPECT_EQ(ch.SendFrame(FrameOf({1, 2, 3}), FrameKind::ColourTable), 1);
    EXPECT_EQ(ch.SendFrame(FrameOf({9}), FrameKind::ColourTable), 0); // one frame per announcement
    ch.SendReport({0x11, 4, 8});
    EXPECT_EQ(ch.SendFrame(FrameOf({0x10, 0x20, 0x30, 0x40}), FrameKind::DpiTable), 1);
    // Each byte holds its own offset in the 128-byte table, so a misplaced half is visible: part
    // 2, first half starts at 64 = 0x40, which is entry 16 of four bytes each.
    for (uint8_t p = 1; p <= 2; ++p) {
        ch.SendReport({0x12, p, 0x40});
        for (int half = 0; half < 2; ++half) {
            Frame fr{};
            for (int i = 0; i < 32; ++i)
                fr[i] = static_cast<uint8_t>(64 * (p - 1) + 32 * half + i);
            EXPECT_EQ(ch.SendFrame(fr, FrameKind::ButtonTable), 1);
        }
    }
    ch.SendReport({0x13, 5, 0x80});
    // Announced as 0x80 = 128 bytes, the block takes four frames of 32. Each starts with its own
    // marker, 0xB0 to 0xB3.
    for (int k = 0; k < 4; ++k)
        ch.SendFrame(FrameOf({static_cast<uint8_t>(0xB0 + k)}), FrameKind::ButtonTable);
    ch.SendReport({0x10, 0x03, 0x0C});
    ch.SendFrame(FrameOf({0xFF, 0, 0, 0x11, 0x22, 0x33}), FrameKind::ButtonTable);

    const json s = f.State();
    EXPECT_EQ(s["cycleColors"][0], "ff0000");
    EXPECT_EQ(s["cycleColors"][1], "00ff00");
    EXPECT_EQ(s["dpiColors"][0], "010203");
    EXPECT_EQ(s["dpiStageCount"], 4);
    EXPECT_EQ(s["dpiCodes"], json::array({0x10, 0x20, 0x30, 0x40, 0, 0, 0, 0}));
    EXPECT_EQ(s["buttonTable"][0], "00 01 02 03");
    EXPECT_EQ(s["buttonTable"][16], "40 41 42 43");
    EXPECT_EQ(s["buttonTable"][31], "7c 7d 7e 7f");
    const std::string block = s["blocks"]["5"];
    EXPECT_EQ(block.size(), 128u * 3 - 1);
    EXPECT_EQ(block.substr(0, 6), "b0 00 ");
    // A byte takes three characters in the text, two digits and a space, so the second frame
    // starts at character 32 * 3 = 96.
    EXPECT_EQ(block.substr(32 * 3, 3), "b1 ");
    EXPECT_EQ(block.substr(96 * 3, 3), "b3 ");
    EXPECT_FALSE(s["blocks"].contains("1"));
    EXPECT_EQ(s["gunColors"], "ff 00 00 11 22 33 00 00 00 00 00 00");
    EXPECT_EQ(s["rejected"], 1);
    // Frames are logged as received: 32 bytes.
    EXPECT_EQ(f.log.at(1).rfind("write ff 00 00 00 ff 00", 0), 0u);
    EXPECT_EQ(f.log.at(1).size(), std::string("write").size() + 32 * 3);
}

TEST(VirtualMouse, AnswersTheVersionAndRegisterReads) {
    Fixture f;
    // The firmware check: request by SetFeature, then a read whose block has no checksum.
    f.channel.SendReport({0x80});
    FeatureReport version{0x80, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(f.channel.ReadReport(version), 1);
    // The answer has a checksum although the request had none: 0x80 + 0x01 + 0x02 = 0x83, and 0xFF
    // - 0x83 = 0x7C.
    EXPECT_EQ(version, (FeatureReport{0x80, 0x01, 0x02, 0, 0, 0, 0, 0x7C}));

    // Register 3: request 0x83, then the read 0x8B; the answer carries the register's bytes.
    f.channel.SendReport({0x03, 0x11, 0x22, 0x08, 0x40, 0x55, 0x66});
    f.channel.SendReport({0x83});
    FeatureReport reg{0x8B, 0, 0, 0, 0, 0, 0, 0x74};
    ASSERT_EQ(f.channel.ReadReport(reg), 1);
    EXPECT_EQ(reg, (FeatureReport{0x8B, 0x11, 0x22, 0x08, 0x40, 0x55, 0x66,
                                  ReportChecksum({0x8B, 0x11, 0x22, 0x08, 0x40, 0x55, 0x66})}));

    // A read nothing prepared and whose command the mouse does not know gets no answer.
    FeatureReport other{0x42, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(f.channel.ReadReport(other), 0);
}

TEST(VirtualMouse, ItsOwnButtonsChangeWhatItHolds) {
    Fixture f;
    f.mouse.SwitchDpiStage(4);
    f.mouse.SwitchReportInterval(8);
    f.mouse.SwitchButtonMode(2);
    const json s = f.State();
    EXPECT_EQ(s["dpiStage"], 4);
    EXPECT_EQ(s["reportInterval"], 8);
    EXPECT_EQ(s["buttonMode"], 2);
    EXPECT_EQ(s["firmware"], "01.02");
}

TEST(VirtualMouse, WithoutKeyReportsArePlain) {
    Fixture f(nullptr, nullptr);
    EXPECT_EQ(f.channel.SendReport({0x0B, 3}), 1);
    EXPECT_EQ(f.log.at(0), "set 0b 03 00 00 00 00 00 f1");
    // A plain report to a mouse that expects scrambling is refused (the checksum breaks).
    Fixture keyed(nullptr, "s3cr3t");
    EXPECT_EQ(keyed.channel.SendReport({0x0B, 3}), 0);
}
