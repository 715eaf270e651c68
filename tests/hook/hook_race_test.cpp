// Races between the module's event sources and install / enable / remove on the caller's thread
// (run in a ThreadSanitizer build by scripts/test-tsan): no data race, and nothing reaches a
// window once its remove has returned.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "macros/hook_library.h"
#include "platform/input_feed.h"
#include "tests/hook/xvfb_server.h"

namespace pl {
namespace {

// Counts posts, and those that came after the test said the hook was removed.
struct GuardedWindow {
    std::atomic<bool> removed{true};
    std::atomic<int> posts{0};
    std::atomic<int> late{0};
    PlWindowHandle handle{this, &GuardedWindow::Post};
    static void Post(void* c, unsigned, uintptr_t, intptr_t) {
        auto* self = static_cast<GuardedWindow*>(c);
        self->posts.fetch_add(1);
        if (self->removed.load())
            self->late.fetch_add(1);
    }
};

void Churn(HookLibrary& hook, GuardedWindow& keys, GuardedWindow& mouse, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        keys.removed = false;
        hook.installhook(&keys.handle);
        mouse.removed = false;
        hook.installmousehook(&mouse.handle);
        hook.enablemousehook(i % 2);
        std::this_thread::yield();
        hook.enablehook(0);
        hook.enablehook(1);
        hook.removemousehook();
        mouse.removed = true;
        hook.removehook();
        keys.removed = true;
    }
}

TEST(HookRace, ProgramFeedAgainstInstallAndRemove) {
    unsetenv("DISPLAY");
    HookLibrary hook;
    ASSERT_TRUE(hook.Load(PL_BIN_DIR)) << hook.LoadError();
    // The feed as the toolkit holds it: taken once, called from another thread.
    GuardedWindow probe;
    probe.removed = false;
    hook.installhook(&probe.handle);
    const InputFeedFn feed = CurrentInputFeed();
    ASSERT_NE(feed, nullptr);
    hook.removehook();

    GuardedWindow keys, mouse;
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        while (!stop) {
            feed(0x500, 0x41, 0);
            feed(0x501, 0x201, 0);
        }
    });
    Churn(hook, keys, mouse, 2000);
    stop = true;
    feeder.join();
    EXPECT_GT(keys.posts.load(), 0);
    EXPECT_EQ(keys.late.load(), 0);
    EXPECT_EQ(mouse.late.load(), 0);
}

TEST(HookRace, SystemSourceAgainstInstallAndRemove) {
    test::XvfbServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    test::UseDisplayForHooks(server);
    HookLibrary hook;
    ASSERT_TRUE(hook.Load(PL_BIN_DIR)) << hook.LoadError();

    GuardedWindow keys, mouse;
    std::atomic<bool> stop{false};
    std::thread presser([&] {
        Display* dpy = XOpenDisplay(server.Display().c_str());
        if (dpy == nullptr)
            return;
        const KeyCode a = XKeysymToKeycode(dpy, XK_a);
        for (bool down = true; !stop; down = !down) {
            XTestFakeKeyEvent(dpy, a, down, CurrentTime);
            XTestFakeButtonEvent(dpy, 1, down, CurrentTime);
            XSync(dpy, False);
        }
        XTestFakeKeyEvent(dpy, a, False, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XCloseDisplay(dpy);
    });
    Churn(hook, keys, mouse, 200);
    stop = true;
    presser.join();
    EXPECT_GT(keys.posts.load(), 0);
    EXPECT_EQ(keys.late.load(), 0);
    EXPECT_EQ(mouse.late.load(), 0);
}

} // namespace
} // namespace pl
