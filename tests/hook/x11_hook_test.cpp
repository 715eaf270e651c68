// The module's system-wide source under a private Xvfb: keys and buttons pressed with XTEST
// arrive as 0x500 / 0x501 through the exports.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "macros/hook_library.h"
#include "tests/hook/message_log.h"
#include "tests/hook/xvfb_server.h"

namespace pl {
namespace {

using test::MessageLog;
using test::Posted;
using Messages = std::vector<Posted>;

class X11Hook : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new test::XvfbServer;
        ASSERT_TRUE(server_->Start()) << server_->Error();
        test::UseDisplayForHooks(*server_);
        dpy_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_NE(dpy_, nullptr);
        int ev, err, major, minor;
        ASSERT_TRUE(XTestQueryExtension(dpy_, &ev, &err, &major, &minor));
    }
    static void TearDownTestSuite() {
        if (dpy_)
            XCloseDisplay(dpy_);
        dpy_ = nullptr;
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(dpy_, nullptr);
        ASSERT_TRUE(hook.Load(PL_BIN_DIR)) << hook.LoadError();
    }

    static void Key(KeySym sym, bool down) {
        XTestFakeKeyEvent(dpy_, XKeysymToKeycode(dpy_, sym), down, CurrentTime);
        XSync(dpy_, False);
    }
    static void Button(unsigned button, bool down) {
        XTestFakeButtonEvent(dpy_, button, down, CurrentTime);
        XSync(dpy_, False);
    }
    // What arrived after a key that marks the end (the keyboard hook must be installed).
    Messages Settle(MessageLog& log, size_t expected) {
        return log.WaitFor(expected, std::chrono::seconds(3));
    }
    // Nothing more arrives within a short while (events are delivered within milliseconds).
    static void ExpectQuiet(MessageLog& log) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(log.Take(), Messages{});
    }

    static test::XvfbServer* server_;
    static Display* dpy_;
    HookLibrary hook;
    MessageLog keys, mouse;
};

test::XvfbServer* X11Hook::server_ = nullptr;
Display* X11Hook::dpy_ = nullptr;

TEST_F(X11Hook, KeysAndButtonsArriveWithTheirParameters) {
    hook.installhook(keys.Handle());
    hook.installmousehook(mouse.Handle());
    hook.enablehook(1);
    EXPECT_EQ(hook.Source(), HookSource::SystemWide);

    Key(XK_a, true);
    Key(XK_a, false);
    Key(XK_Control_R, true);
    Key(XK_Control_R, false);
    EXPECT_EQ(Settle(keys, 4), (Messages{{0x500, 0x41, 0}, {0x500, 0x41, 1}, {0x500, 0xA3, 0}, {0x500, 0xA3, 1}}));

    const unsigned buttons[] = {1, 3, 2, 8, 9, 4, 5};
    for (unsigned b : buttons) {
        Button(b, true);
        Button(b, false);
    }
    EXPECT_EQ(Settle(mouse, 12), (Messages{{0x501, 0x201, 0},
                                            {0x501, 0x202, 0},
                                            {0x501, 0x204, 0},
                                            {0x501, 0x205, 0},
                                            {0x501, 0x207, 0},
                                            {0x501, 0x208, 0},
                                            {0x501, 0x20B, 1},
                                            {0x501, 0x20C, 1},
                                            {0x501, 0x20B, 2},
                                            {0x501, 0x20C, 2},
                                            {0x501, 0x20A, 0},
                                            {0x501, 0x20A, 0}}));
    EXPECT_EQ(keys.Take(), Messages{}) << "buttons are not keys";
    hook.removehook();
    hook.removemousehook();
}

TEST_F(X11Hook, NothingArrivesAfterRemoveOrDisable) {
    hook.installhook(keys.Handle());
    hook.enablehook(0);
    Key(XK_b, true);
    Key(XK_b, false);
    ExpectQuiet(keys);

    hook.enablehook(1);
    Key(XK_c, true);
    EXPECT_EQ(Settle(keys, 1), (Messages{{0x500, 0x43, 0}}));
    hook.removehook();
    EXPECT_EQ(hook.Source(), HookSource::Inactive);
    Key(XK_c, false);
    ExpectQuiet(keys);
}

TEST_F(X11Hook, DisablingTheMouseHookStopsOnlyMouseMessages) {
    hook.installhook(keys.Handle());
    hook.installmousehook(mouse.Handle());
    hook.enablemousehook(0);
    Button(1, true);
    Button(1, false);
    Key(XK_d, true);
    Key(XK_d, false);
    EXPECT_EQ(Settle(keys, 2), (Messages{{0x500, 0x44, 0}, {0x500, 0x44, 1}}));
    ExpectQuiet(mouse);

    // Without the mouse hook, no button is even listened to; keys still arrive.
    hook.removemousehook();
    Button(3, true);
    Button(3, false);
    Key(XK_e, true);
    EXPECT_EQ(Settle(keys, 1), (Messages{{0x500, 0x45, 0}}));
    ExpectQuiet(mouse);
    Key(XK_e, false);
    hook.removehook();
}

TEST_F(X11Hook, VirtualKeysFollowTheLayoutAndItsChanges) {
    // Installed first: keymap and group changes made while the hook runs must be followed.
    hook.installhook(keys.Handle());
    struct Case {
        const char* layouts;
        int group;
        unsigned evdev;
        uintptr_t vk;
    };
    const Case cases[] = {
        {"us", 0, 16, 0x51},    // Q
        {"fr", 0, 16, 0x41},    // the key in the US Q position types A
        {"fr", 0, 30, 0x51},    // ... and the US A position Q
        {"fr", 0, 2, 0x31},     // the number row gives digits (shifted there)
        {"fr", 0, 50, 0xBC},    // a comma on the US M position
        {"fr", 0, 105, 0x25},   // Left, by position
        {"us,fr", 1, 16, 0x41}, // the second group of two
        {"us,fr", 0, 16, 0x51},
    };
    for (const Case& c : cases) {
        const std::string setxkbmap = "setxkbmap -display " + server_->Display() + " " + c.layouts;
        ASSERT_EQ(std::system(setxkbmap.c_str()), 0);
        ASSERT_TRUE(XkbLockGroup(dpy_, XkbUseCoreKbd, c.group));
        XTestFakeKeyEvent(dpy_, c.evdev + 8, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, c.evdev + 8, False, CurrentTime);
        XSync(dpy_, False);
        EXPECT_EQ(Settle(keys, 2), (Messages{{0x500, c.vk, 0}, {0x500, c.vk, 1}}))
            << c.layouts << " group " << c.group << " evdev " << c.evdev;
    }
    hook.removehook();
    ASSERT_EQ(std::system(("setxkbmap -display " + server_->Display() + " us").c_str()), 0);
}

// Threads of this process: the source's thread must end with the last hook.
int ThreadCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

TEST_F(X11Hook, TheSourceIsChosenAtInstallAndEndsWithTheLastHook) {
    const int threads = ThreadCount();
    hook.installhook(keys.Handle());
    EXPECT_EQ(hook.Source(), HookSource::SystemWide);
    EXPECT_EQ(ThreadCount(), threads + 1);
    hook.installmousehook(mouse.Handle());
    hook.removehook();
    EXPECT_EQ(ThreadCount(), threads + 1) << "the mouse hook still listens";
    hook.removemousehook();
    EXPECT_EQ(ThreadCount(), threads) << "nothing runs after the last remove";

    // With the same display present, a Wayland session or a toolkit drawing elsewhere sees only
    // the program's own windows.
    struct Env {
        const char* name;
        const char* value;
    };
    const Env envs[] = {{"QT_QPA_PLATFORM", "offscreen"}, {"WAYLAND_DISPLAY", "wayland-0"},
                        {"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ""}};
    for (const Env& e : envs) {
        test::UseDisplayForHooks(*server_);
        setenv(e.name, e.value, 1);
        hook.installhook(keys.Handle());
        EXPECT_EQ(hook.Source(), HookSource::ProgramOnly) << e.name;
        EXPECT_EQ(ThreadCount(), threads) << e.name;
        hook.removehook();
    }
    test::UseDisplayForHooks(*server_);
    hook.installhook(keys.Handle());
    EXPECT_EQ(hook.Source(), HookSource::SystemWide) << "chosen anew at each install";
    hook.removehook();
}

} // namespace
} // namespace pl
