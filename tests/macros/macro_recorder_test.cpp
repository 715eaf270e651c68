// The recorder over a clock the test sets and events the test sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "macros/macro_recorder.h"

namespace pl {
namespace {

constexpr uintptr_t kKeyA = 0x41, kKeyB = 0x42;

struct TestClock : IRecordingClock {
    int64_t frequency = 1'000'000; // microseconds
    int64_t counter = 0;
    uint32_t tick = 0;
    int64_t CounterFrequency() const override { return frequency; }
    int64_t CounterValue() const override { return counter; }
    uint32_t TickCount() const override { return tick; }
    // Moves both time sources together, so a test can expect the same pause from either. At
    // 1,000,000 counts per second, 250 ms adds 250,000 to the counter; with frequency 0 only the
    // tick count moves.
    void AdvanceMs(int ms) {
        counter += int64_t(ms) * frequency / 1000;
        tick += uint32_t(ms);
    }
};

// Logs keyboard and mouse calls into one list, so a test can compare their order relative to each
// other.
struct TestHooks : IRecorderHooks {
    bool available = true;
    std::vector<std::string> calls;
    bool Available() const override { return available; }
    void InstallKeyboard() override { calls.push_back("installhook"); }
    void RemoveKeyboard() override { calls.push_back("removehook"); }
    void EnableKeyboard(bool on) override { calls.push_back(on ? "enablehook(1)" : "enablehook(0)"); }
    void InstallMouse() override { calls.push_back("installmousehook"); }
    void RemoveMouse() override { calls.push_back("removemousehook"); }
    void EnableMouse(bool on) override { calls.push_back(on ? "enablemousehook(1)" : "enablemousehook(0)"); }
};

// Stands in for the page: tests set the fields the recorder asks about and read back what it
// reported. The counters show how often a step ran, not just that it did.
struct TestHost : IRecorderHost {
    bool hasRecord = true, locked = false;
    int selected = -1;
    bool recordingShown = false;
    long long defaultDelay = 10;
    int commits = 0, refreshes = 0, told = 0;
    int capturedAction = -1;
    uint8_t capturedCode = 0;
    bool HasRecord() const override { return hasRecord; }
    bool RecordLocked() const override { return locked; }
    int SelectedAction() const override { return selected; }
    void ShowRecording(bool r) override { recordingShown = r; }
    long long DefaultDelayField() const override { return defaultDelay; }
    void Commit() override { ++commits; }
    void RefreshList(bool, int) override { ++refreshes; }
    void ShowCapturedKey(int a, uint8_t c) override {
        capturedAction = a;
        capturedCode = c;
    }
    void TellHooksUnavailable() override { ++told; }
};

// Maps A to Z onto 4 to 29, so 0x41 gives 4 and 0x42 gives 5. Any other key gives 0.
uint8_t TranslateKey(int vk) {
    return vk >= 0x41 && vk <= 0x5A ? uint8_t(vk - 0x41 + 4) : 0;
}

class RecorderTest : public ::testing::Test {
  protected:
    MacroWorkingCopy copy;
    TestHost host;
    TestHooks hooks;
    TestClock clock;
    // Declared after the objects it is built from, because members are constructed in declaration
    // order and destroyed in reverse.
    MacroRecorder rec{copy, host, hooks, clock, TranslateKey};

    // For a keyboard event the second argument is the direction: 0 is a press, 1 a release.
    void Key(uintptr_t vk, bool down) { rec.OnEvent(vk, down ? 0 : 1); }
    // Appends actions with codes from 30 and delays from 100, both rising by one. The numbers
    // differ from recorded ones, so a result shows where each action and delay came from.
    void FillKeys(int n) {
        for (int i = 0; i < n; ++i)
            copy.Insert(-1, MakeKeyAction(uint8_t(30 + i), true, 100 + i));
    }
    std::vector<int> Codes() const {
        std::vector<int> v;
        for (int i = 0; i < copy.count; ++i)
            v.push_back(copy.actions[i].code);
        return v;
    }
    std::vector<int> Delays() const {
        std::vector<int> v;
        for (int i = 0; i < copy.count; ++i)
            v.push_back(copy.actions[i].delay);
        return v;
    }
};

TEST_F(RecorderTest, DelayModesGiveTheStoredPauses) {
    // Mode 0 stores a fixed 10, mode 1 the host's delay field and mode 2 the measured time. A
    // pause belongs to the action before it and is known only when the next event arrives, so the
    // newest action still holds 10.
    struct Case {
        int mode;
        bool counter;
        long long defaultDelay;
        std::vector<int> delays;
    } cases[] = {
        {0, true, 10, {10, 10}},         {1, true, 77, {77, 10}},
        {2, true, 10, {250, 10}},        {2, false, 10, {250, 10}}, // the tick-count path
        {1, true, 65536 + 20, {20, 10}},                            // taken modulo 65536
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        copy.Clear();
        clock.frequency = c.counter ? 1'000'000 : 0;
        // Built after the frequency is set, so the recorder sees this case's value even if it
        // reads it only once, at construction.
        MacroRecorder r{copy, host, hooks, clock, TranslateKey};
        host.defaultDelay = c.defaultDelay;
        r.SetDelayMode(c.mode);
        r.OnRecordClicked();
        ASSERT_TRUE(r.Recording());
        clock.AdvanceMs(400); // before the first press: not stored in an empty macro
        r.OnEvent(kKeyA, 0);
        clock.AdvanceMs(250);
        r.OnEvent(kKeyA, 1);
        EXPECT_EQ(copy.count, 2);
        EXPECT_EQ(copy.actions[0].code, 4);
        EXPECT_EQ(copy.actions[0].kind, 1);
        EXPECT_EQ(copy.actions[1].kind, 2);
        EXPECT_EQ(Delays(), c.delays);
        r.OnRecordClicked();
    }
}

TEST_F(RecorderTest, CallsTheHooksInOrderAndCommitsAtStop) {
    rec.OnRecordClicked();
    EXPECT_TRUE(host.recordingShown);
    // Mouse delivery is off while the pointer is over the button, which keeps the click that stops
    // a recording out of the macro.
    rec.OnPointerOverRecordButton(true);
    rec.OnPointerOverRecordButton(false);
    rec.OnRecordClicked();
    EXPECT_FALSE(host.recordingShown);
    EXPECT_EQ(host.commits, 1);
    // Starting installs both hooks but enables only the keyboard one; the mouse hook is first
    // enabled when the pointer leaves the button. Stopping removes both hooks before disabling
    // them.
    const std::vector<std::string> expected = {"installhook",        "installmousehook",   "enablehook(1)",
                                               "enablemousehook(0)", "enablemousehook(1)", "removehook",
                                               "removemousehook",    "enablemousehook(0)", "enablehook(0)"};
    EXPECT_EQ(hooks.calls, expected);
}

TEST_F(RecorderTest, InsertsAfterTheSelectedAction) {
    FillKeys(5);
    host.selected = 2;
    rec.SetDelayMode(2);
    rec.OnRecordClicked();
    clock.AdvanceMs(120);
    Key(kKeyA, true);
    clock.AdvanceMs(30);
    Key(kKeyA, false);
    // New actions at 3 and 4; the first pause went to the action that was at 3 (code 33, now 5).
    EXPECT_EQ(Codes(), (std::vector<int>{30, 31, 32, 4, 4, 33, 34}));
    // The 120 ms before the press replaces the 103 of code 33, and the 30 ms until the release
    // goes to the press. The release keeps the initial 10, and the other old delays are unchanged.
    EXPECT_EQ(Delays(), (std::vector<int>{100, 101, 102, 30, 10, 120, 104}));
    EXPECT_TRUE(rec.InsertMode());
    // Insertion began at 3, behind selected action 2, and moved on by one for each new action.
    EXPECT_EQ(rec.InsertPosition(), 5);
}

TEST_F(RecorderTest, LastActionSelectedAppendsAndDropsTheFirstPause) {
    FillKeys(3);
    host.selected = 2;
    rec.SetDelayMode(2);
    rec.OnRecordClicked();
    clock.AdvanceMs(500);
    Key(kKeyB, true);
    EXPECT_EQ(Codes(), (std::vector<int>{30, 31, 32, 5}));
    // No action follows the insertion point, so the 500 ms has nowhere to go: the old last delay
    // stays 102 and is not overwritten.
    EXPECT_EQ(Delays(), (std::vector<int>{100, 101, 102, 10}));
}

TEST_F(RecorderTest, StartWithoutSelectionDiscardsTheOldActions) {
    FillKeys(4);
    rec.OnRecordClicked();
    // The old actions are gone as soon as recording starts, before any event arrives.
    EXPECT_EQ(copy.count, 0);
    Key(kKeyA, true);
    EXPECT_EQ(Codes(), (std::vector<int>{4}));
}

TEST_F(RecorderTest, FiltersRepeatsAndWheelAndTranslatesButtons) {
    rec.SetDelayMode(0);
    rec.OnRecordClicked();
    Key(kKeyA, true);
    Key(kKeyA, true); // auto-repeat
    Key(kKeyA, true);
    rec.OnEvent(0x20A, 0); // wheel
    // Button messages carry the direction in the message itself: 0x202 is a release although its
    // second argument is 0. For 0x20B and 0x20C that argument picks the extra button, 1 giving
    // code 243 and 2 giving 244.
    rec.OnEvent(0x201, 0);
    rec.OnEvent(0x202, 0);
    rec.OnEvent(0x20B, 1);
    rec.OnEvent(0x20C, 2);
    rec.OnEvent(0x20B, 3); // not a known extra button: a virtual key, code 0
    Key(kKeyA, false);
    // Three presses of A leave one action, and the wheel leaves none. The untranslatable event is
    // still stored, with code 0.
    EXPECT_EQ(Codes(), (std::vector<int>{4, 240, 240, 243, 244, 0, 4}));
    std::vector<int> kinds;
    for (int i = 0; i < copy.count; ++i)
        kinds.push_back(copy.actions[i].kind);
    EXPECT_EQ(kinds, (std::vector<int>{1, 1, 2, 1, 2, 2, 2}));
}

TEST_F(RecorderTest, TheFortiethActionStopsTheRecording) {
    FillKeys(38);
    // Selecting the last action makes the recording append, leaving room for exactly two more.
    host.selected = 37;
    rec.OnRecordClicked();
    Key(kKeyA, true);
    EXPECT_TRUE(rec.Recording());
    Key(kKeyA, false);
    EXPECT_FALSE(rec.Recording());
    EXPECT_FALSE(host.recordingShown);
    EXPECT_EQ(copy.count, 40);
    // Reaching the limit commits by itself, without a click on the button.
    EXPECT_EQ(host.commits, 1);
    Key(kKeyB, true); // after the stop: key capture into the selected action, nothing added
    EXPECT_EQ(copy.count, 40);
}

TEST_F(RecorderTest, RefusedStartsUncheckAndCallNothing) {
    struct Case {
        const char* what;
        bool hasRecord, locked, available;
        int actions;
        int told;
    } cases[] = {
        {"no macro", false, false, true, 0, 0},
        {"locked", true, true, true, 0, 0},
        {"forty actions", true, false, true, 40, 0},
        {"no hook module", true, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copy.Clear();
        FillKeys(c.actions);
        // Assigning into the existing objects resets their counters and log while rec goes on
        // using the same host and hooks.
        host = TestHost{};
        host.hasRecord = c.hasRecord;
        host.locked = c.locked;
        host.recordingShown = true; // the box was just checked
        hooks = TestHooks{};
        hooks.available = c.available;
        rec.OnRecordClicked();
        EXPECT_FALSE(rec.Recording());
        EXPECT_FALSE(host.recordingShown);
        EXPECT_TRUE(hooks.calls.empty());
        EXPECT_EQ(host.told, c.told);
        // A refused start leaves the actions alone, even with nothing selected, where an accepted
        // start would have emptied the list.
        EXPECT_EQ(copy.count, c.actions);
    }
}

TEST_F(RecorderTest, KeyCaptureSetsTheSelectedActionsCode) {
    FillKeys(3);
    host.selected = 1;
    // No recording is running, so the key replaces the code of action 1 and is committed at once.
    Key(kKeyB, true);
    EXPECT_EQ(copy.actions[1].code, 5);
    EXPECT_EQ(host.capturedAction, 1);
    EXPECT_EQ(host.capturedCode, 5);
    EXPECT_EQ(host.commits, 1);
    // With nothing selected the key is dropped: no code changes and no commit follows.
    host.selected = -1;
    Key(kKeyA, true);
    EXPECT_EQ(host.commits, 1);
    EXPECT_EQ(Codes(), (std::vector<int>{30, 5, 32}));
}

TEST_F(RecorderTest, LongPausesSaturateInsteadOfOverflowing) {
    clock.frequency = 1'000'000'000; // nanoseconds, as the monotonic clock counts
    MacroRecorder r{copy, host, hooks, clock, TranslateKey};
    r.SetDelayMode(2);
    r.OnRecordClicked();
    r.OnEvent(kKeyA, 0);
    // The cast comes first so that the whole product is computed in 64 bits; as int it would
    // overflow. Five hours are 18,000,000 ms, far above the 16-bit delay, and the measured pause
    // stops at 65535 instead of wrapping as the default delay field does.
    clock.counter += int64_t(5) * 3600 * 1'000'000'000; // five hours
    r.OnEvent(kKeyA, 1);
    EXPECT_EQ(copy.actions[0].delay, 65535);
}

} // namespace
} // namespace pl
