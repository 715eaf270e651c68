// The module's system-wide source under a private Xvfb: keys and buttons pressed with XTEST
// arrive as 0x500 / 0x501 through the exports.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdlib>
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

TEST_F(X11Hook, VirtualKeysFollowTheLayout) {
    // A French layout: the key in the US Q position types A, the number row types & é " ...
    // with the digits shifted, and the US M position types a comma.
    ASSERT_EQ(std::system(("setxkbmap -display " + server_->Display() + " fr").c_str()), 0);
    hook.installhook(keys.Handle());
    struct Case {
        unsigned evdev;
        uintptr_t vk;
    };
    const Case cases[] = {{16, 0x41}, {30, 0x51}, {2, 0x31}, {50, 0xBC}, {57, 0x20}, {105, 0x25}};
    for (const Case& c : cases) {
        XTestFakeKeyEvent(dpy_, c.evdev + 8, True, CurrentTime);
        XTestFakeKeyEvent(dpy_, c.evdev + 8, False, CurrentTime);
        XSync(dpy_, False);
        EXPECT_EQ(Settle(keys, 2), (Messages{{0x500, c.vk, 0}, {0x500, c.vk, 1}})) << "evdev " << c.evdev;
    }
    hook.removehook();
    ASSERT_EQ(std::system(("setxkbmap -display " + server_->Display() + " us").c_str()), 0);
}

} // namespace
} // namespace pl
