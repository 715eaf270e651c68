/*
 * Drives DeviceConnection without hardware: a recording device logs the calls made on it, a
 * recording clock swallows the waits, and a host made of lambdas turns saves, boxes, posted
 * messages and program starts into counters and lists. Tests feed in device codes through
 * HandleDeviceCode, or call OpenDevice and CheckFirmware directly, then compare state, profile and
 * logs. DeviceState reads 0 when nothing was found, 1 when connected and 2 after a removal.
 * Settings such as deferArrival have to be in place before Make, because Host reads them while the
 * connection is being built.
 */
#include "device/connection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/debug_output.h"
#include "tests/connection/recording_device.h"

namespace pl {
namespace {

// The callbacks capture this, so a connection made here must not outlive the fixture.
struct ConnectionTest : ::testing::Test {
    test::RecordingDevice device;
    test::RecordingClock clock;
    Config config;
    ProfileData profile{};
    int saves = 0;
    int hides = 0;
    std::vector<std::string> boxes;
    // One answer serves all boxes of a test, so a case that raises two boxes gets the same reply
    // to both.
    int boxAnswer = 1;
    std::vector<std::string> started;
    bool startWorks = true;
    // Message, first and second parameter in posting order, all widened to intptr_t so that one
    // array type holds the three.
    std::vector<std::array<intptr_t, 3>> posted;
    std::vector<std::string> shown;
    int liftOffs = 0;
    std::vector<std::function<void()>> later;
    bool deferArrival = false;

    ConnectionHost Host() {
        ConnectionHost h;
        h.currentProfile = [this] { return &profile; };
        h.saveProfiles = [this] { ++saves; };
        h.postToWindow = [this](unsigned m, uintptr_t w, intptr_t l) {
            posted.push_back({static_cast<intptr_t>(m), static_cast<intptr_t>(w), l});
        };
        h.hideWindow = [this] { ++hides; };
        h.messageBox = [this](const char* t, const char* k) {
            boxes.push_back(std::string(t) + "/" + k);
            return boxAnswer;
        };
        h.startProgram = [this](const std::string& p) {
            started.push_back(p);
            return startWorks;
        };
        // Without runLater the connection waits on the clock itself; with it, the arrival is
        // parked in later until the test calls it. The delay must be the same 500 ms on both
        // paths.
        if (deferArrival)
            h.runLater = [this](int ms, std::function<void()> fn) {
                EXPECT_EQ(ms, 500);
                later.push_back(std::move(fn));
            };
        // Only counts and writes nothing to the channel, so the rewrite never shows up in the
        // device's call log.
        h.sendLiftOffSwitch = [this](ReportChannel&, const ProfileData&) { ++liftOffs; };
        return h;
    }
    // The hooks are attached after construction and before any code is handled. They log the
    // number they are given, so an entry such as "dpi 4" shows whether the value passed is counted
    // from one.
    std::unique_ptr<DeviceConnection> Make(IDeviceFunctions* dev) {
        auto c = std::make_unique<DeviceConnection>(dev, config, "/opt/pl/", Host(), clock);
        DisplayHooks& hooks = c->displayHooks();
        hooks.selectDpiStage = [this](int n) { shown.push_back("dpi " + std::to_string(n)); };
        hooks.selectReportRate = [this](int n) { shown.push_back("rate " + std::to_string(n)); };
        hooks.showButtonSet = [this](int n) { shown.push_back("set " + std::to_string(n)); };
        return c;
    }
    void SetUp() override {
        std::memset(&profile, 0, sizeof profile);
        // Levels run 10, 20 up to 80, all different, so reading a neighbouring stage by mistake
        // changes the result.
        for (int i = 0; i < 8; ++i)
            profile.dpiLevel[i] = 10 * (i + 1);
        config.vendorId = 0x1209;
        config.productId = 7;
        config.updateCheck = false;
    }
};

// A code holds the event class in its upper half and the value in its lower half: 0x0700 and 4
// give 0x07000004. Arrival values other than 0 and 1 map to 0x7F000000, which changes no state.
TEST(DeviceCodes, FromMessages) {
    EXPECT_EQ(DeviceCodeFromArrival(1), 0x7F000001u);
    EXPECT_EQ(DeviceCodeFromArrival(0), 0x7F000002u);
    EXPECT_EQ(DeviceCodeFromArrival(5), 0x7F000000u);
    EXPECT_EQ(DeviceCodeFromEvent(0x0700, 4), 0x07000004u);
    EXPECT_EQ(DeviceCodeFromEvent(0x0500, 0x12340002), 0x05000002u); // only the low 16 bits of the value
}

TEST_F(ConnectionTest, OpenWithDeviceOpensInOrderAndRewritesRegister) {
    auto c = Make(&device);
    EXPECT_EQ(c->OpenDevice(nullptr), DeviceConnection::OpenResult::Connected);
    EXPECT_EQ(c->DeviceState(), 1);
    EXPECT_TRUE(c->LinkReady());
    EXPECT_EQ(liftOffs, 1);
    // 4617 is the vendor id 0x1209 in decimal. The ids must be set first, and the monitor runs
    // before the channels are opened.
    const std::vector<std::string> expected{"vidpid 4617 7", "monitor 1325 1326", "open feature",
                                            "open report"};
    EXPECT_EQ(device.Calls(), expected); // no firmware check while updateCheck is off
}

TEST_F(ConnectionTest, OpenWithoutDeviceOrModule) {
    device.reportOpens = 0;
    auto c = Make(&device);
    EXPECT_EQ(c->OpenDevice(nullptr), DeviceConnection::OpenResult::NoDevice);
    EXPECT_EQ(c->DeviceState(), 0);
    // LinkReady is separate from DeviceState: a first open that finds no device leaves it true,
    // whereas a removal turns it false.
    EXPECT_TRUE(c->LinkReady());
    EXPECT_EQ(liftOffs, 0);

    auto none = Make(nullptr);
    EXPECT_EQ(none->OpenDevice(nullptr), DeviceConnection::OpenResult::NoDevice);
    // 1 tells the caller to carry on, which is also the answer when there is no module to ask; 0
    // is kept for a started updater.
    EXPECT_EQ(none->CheckFirmware(), 1);
    none->HandleDeviceCode(0x7F000001); // arrival without a module: state only
    EXPECT_EQ(none->DeviceState(), 1);
}

TEST_F(ConnectionTest, ArrivalAndRemovalFollowTheState) {
    device.reportOpens = 0;
    auto c = Make(&device);
    c->OpenDevice(nullptr);
    // Drops the calls made by OpenDevice, so the list at the end holds only what the arrival and
    // the removal did.
    device.Clear();
    device.reportOpens = 1;

    c->HandleDeviceCode(DeviceCodeFromArrival(1));
    EXPECT_EQ(c->DeviceState(), 1);
    EXPECT_EQ(clock.Waits(), std::vector<int>{500});
    EXPECT_EQ(liftOffs, 1);
    c->HandleDeviceCode(DeviceCodeFromArrival(1)); // already connected: nothing
    EXPECT_EQ(liftOffs, 1);

    c->HandleDeviceCode(DeviceCodeFromArrival(0));
    EXPECT_EQ(c->DeviceState(), 2);
    EXPECT_FALSE(c->LinkReady());
    EXPECT_EQ(hides, 1);
    c->HandleDeviceCode(DeviceCodeFromArrival(0)); // already removed: nothing
    EXPECT_EQ(hides, 1);
    c->HandleDeviceCode(DeviceCodeFromArrival(7)); // neither
    EXPECT_EQ(c->DeviceState(), 2);

    // One pair of opens and one pair of closes for five codes: the repeated and the unknown ones
    // never reached the device.
    const std::vector<std::string> expected{"open feature", "open report", "close feature", "close report"};
    EXPECT_EQ(device.Calls(), expected);
}

TEST_F(ConnectionTest, ArrivalWhoseReportChannelFailsStillCountsAsConnected) {
    device.reportOpens = 0;
    auto c = Make(&device);
    c->OpenDevice(nullptr);
    c->HandleDeviceCode(DeviceCodeFromArrival(0));
    c->HandleDeviceCode(DeviceCodeFromArrival(1));
    // The arrival alone moves the state to 1, even though Open_ReportDevice returned 0. LinkReady
    // records the failed channel, and the lift-off rewrite is skipped.
    EXPECT_EQ(c->DeviceState(), 1);
    EXPECT_FALSE(c->LinkReady());
    EXPECT_EQ(liftOffs, 0);
}

TEST_F(ConnectionTest, DeferredArrivalKeepsTheOrderOfLaterCodes) {
    deferArrival = true;
    device.reportOpens = 0;
    auto c = Make(&device);
    c->OpenDevice(nullptr);
    device.reportOpens = 1;
    c->HandleDeviceCode(DeviceCodeFromArrival(1));
    EXPECT_TRUE(c->ArrivalPending());
    EXPECT_EQ(c->DeviceState(), 0); // not yet: the settling time runs
    // Codes that come in while an arrival is pending are held back. Handled at once, the removal
    // would run before the arrival it follows and the state would end at 1.
    c->HandleDeviceCode(DeviceCodeFromEvent(0x0800, 2));
    c->HandleDeviceCode(DeviceCodeFromArrival(0));
    EXPECT_EQ(profile.buttonMode, 0);
    ASSERT_EQ(later.size(), 1u);
    // Runs the arrival to its end, including the lift-off rewrite, and then replays the two held
    // codes in the order they came.
    later[0]();
    EXPECT_FALSE(c->ArrivalPending());
    EXPECT_EQ(profile.buttonMode, 1); // the event after the arrival
    EXPECT_EQ(c->DeviceState(), 2);   // then the removal
    EXPECT_EQ(liftOffs, 1);
}

TEST_F(ConnectionTest, DeviceEvents) {
    struct Case {
        uint32_t code;
        int dpiStage, reportRate, buttonMode;
        int saves;
        std::vector<std::string> shown;
    };
    // The profile stores indexes from zero while the hooks get numbers from one. Rate values are
    // mapped, not stored: 8 becomes index 0 and shows "rate 1", 1 becomes index 3 and shows "rate
    // 4". Rejected values neither save nor show anything.
    const Case cases[] = {
        {0x07000004, 3, 0, 0, 1, {"dpi 4"}},  {0x07000009, 0, 0, 0, 0, {}}, // stage 9 does not exist
        {0x05000008, 0, 0, 0, 1, {"rate 1"}}, {0x05000001, 0, 3, 0, 1, {"rate 4"}},
        {0x05000003, 0, 0, 0, 0, {}}, // no such interval
        {0x08000002, 0, 0, 1, 1, {"set 1"}},  {0x08000003, 0, 0, 0, 0, {}},
        {0x09000001, 0, 0, 0, 0, {}},        // unknown class
        {0x07120002, 1, 0, 0, 1, {"dpi 2"}}, // the class is masked with 0xFF00
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        // The profile and the logs outlive a pass of the loop, so they are reset here. The
        // connection is new each time and was never opened, which does not stop it from handling
        // events.
        profile.dpiStage = profile.reportRate = profile.buttonMode = 0;
        saves = 0;
        shown.clear();
        posted.clear();
        auto c = Make(&device);
        c->HandleDeviceCode(k.code);
        EXPECT_EQ(profile.dpiStage, k.dpiStage);
        EXPECT_EQ(profile.reportRate, k.reportRate);
        EXPECT_EQ(profile.buttonMode, k.buttonMode);
        EXPECT_EQ(saves, k.saves);
        EXPECT_EQ(shown, k.shown);
    }
    EXPECT_TRUE(device.Sent().empty()); // device events send nothing
}

TEST_F(ConnectionTest, DpiEventPostsThePopupWithTheStageLevel) {
    auto c = Make(&device);
    c->HandleDeviceCode(DeviceCodeFromEvent(0x0700, 4));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0][0], 1129);
    // Stage 4 is index 3, so the popup carries level 40 rather than the stage number.
    EXPECT_EQ(posted[0][2], profile.dpiLevel[3]);
}

// One version check: the version the config expects, whether the device read succeeds, the user's
// answer, whether the updater starts, and what should come of it.
struct FirmwareCase {
    int expectH, expectL;
    int featureAnswers;
    int boxAnswer;
    bool startWorks;
    int result;
    std::vector<std::string> boxes;
    int starts;
};

class FirmwareCheck : public ConnectionTest, public ::testing::WithParamInterface<FirmwareCase> {};

TEST_P(FirmwareCheck, Versions) {
    const FirmwareCase& k = GetParam();
    config.m_iVer_H_ = k.expectH;
    config.m_iVer_L_ = k.expectL;
    // Bytes 1 and 2 carry the version, so the device reports 1.2 in every case.
    device.answer = {0x80, 0x01, 0x02, 0, 0, 0, 0, 0};
    device.featureAnswers = k.featureAnswers;
    boxAnswer = k.boxAnswer;
    startWorks = k.startWorks;
    std::string trace;
    // The sink writes into a local string, so the previous sink must be put back before that
    // string goes out of scope.
    auto old = SetDebugSink([&](std::string_view s) { trace += s; });
    auto c = Make(&device);
    EXPECT_EQ(c->CheckFirmware(), k.result);
    SetDebugSink(old);
    EXPECT_EQ(boxes, k.boxes);
    EXPECT_EQ(static_cast<int>(started.size()), k.starts);
    if (k.starts) {
        EXPECT_EQ(started[0], "/opt/pl/Update/Quillon");
    }
    auto sent = device.Sent();
    ASSERT_GE(sent.size(), 1u);
    // The last byte is the checksum: 0xFF minus 0x80 gives 0x7F.
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x80, 0, 0, 0, 0, 0, 0, 0x7F}));
    if (k.featureAnswers) {
        EXPECT_NE(trace.find("iVer_H: 01, iVer_L: 02"), std::string::npos) << trace;
    }
}

// Only an accepted prompt followed by a successful start returns 0. In the last case the start
// fails: the attempt still counts as one, a second box reports the missing updater, and the
// program carries on with 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirmwareCheck,
    ::testing::Values(
        FirmwareCase{1, 2, 1, 1, true, 1, {}, 0},                                    // versions match
        FirmwareCase{1, 3, 0, 1, true, 1, {}, 0},                                    // read failed: skipped
        FirmwareCase{1, 3, 1, 0, true, 1, {"warning_title_text/update_fw_text"}, 0}, // declined
        FirmwareCase{
            -1, -1, 1, 1, true, 0, {"warning_title_text/update_fw_text"}, 1}, // no keys: prompt, start
        FirmwareCase{1,
                     3,
                     1,
                     1,
                     false,
                     1,
                     {"warning_title_text/update_fw_text", "warning_title_text/updater_missing_text"},
                     1}));

TEST_F(ConnectionTest, OpenEndsWhenTheUpdaterStarted) {
    config.updateCheck = true;
    // The device answers with zero bytes, so expecting 9 forces a mismatch; the default box answer
    // accepts the update.
    config.m_iVer_H_ = 9;
    auto c = Make(&device);
    EXPECT_EQ(c->OpenDevice(nullptr), DeviceConnection::OpenResult::UpdaterStarted);
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(ConnectionTest, LinkStepsOnTheWorkerPromptOnTheUiThread) {
    config.updateCheck = true;
    config.m_iVer_H_ = 9;
    std::vector<std::function<void()>> worker, ui;
    int ended = 0;
    ConnectionHost h = Host();
    h.runOnWorker = [&](std::function<void()> job) { worker.push_back(std::move(job)); };
    h.runOnUi = [&](std::function<void()> fn) { ui.push_back(std::move(fn)); };
    // OpenDevice has returned Connected long before the user answers, so a started updater can
    // only be announced through this callback.
    h.updaterStarted = [&] { ++ended; };
    // Built by hand because Make takes a plain Host(), without the worker and user-interface
    // queues.
    DeviceConnection c(&device, config, "/opt/pl/", h, clock);
    device.answer = {0x80, 1, 2, 0, 0, 0, 0, 0};
    EXPECT_EQ(c.OpenDevice(nullptr), DeviceConnection::OpenResult::Connected);
    ASSERT_EQ(worker.size(), 1u);
    EXPECT_EQ(liftOffs, 0);    // nothing sent from this thread
    profile.liftOffSwitch = 1; // later edits do not reach the queued rewrite
    worker[0]();
    EXPECT_EQ(liftOffs, 1);
    // The worker has read the version and found the mismatch, but the prompt waits as a job for
    // the other thread.
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(ui.size(), 1u);
    ui[0]();
    EXPECT_EQ(boxes, std::vector<std::string>{"warning_title_text/update_fw_text"});
    EXPECT_EQ(ended, 1);
}

} // namespace
} // namespace pl
