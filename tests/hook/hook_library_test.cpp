// The hook binding and the module's program-only source, through the real libSnarel.so.
#include <gtest/gtest.h>

#include <cstdlib>

#include "macros/hook_library.h"
#include "platform/input_feed.h"
#include "tests/hook/message_log.h"

namespace pl {
namespace {

using test::MessageLog;
using test::Posted;

// Drives the hook binding by hand, with no display and no toolkit. The fixture loads the module
// for each test; a test installs hooks, pushes messages through Feed and compares what the
// MessageLog windows received. Take empties a log, so each comparison covers only what was fed
// since the one before. HookLibrary objects in this process share one module state, which is why
// TearDown removes both hooks. Failed loads are tested apart, without the fixture.
class ProgramOnlyHook : public ::testing::Test {
  protected:
    void SetUp() override {
        // No display: the module must fall back to the program's own windows.
        unsetenv("DISPLAY");
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on an unloaded
        // hook.
        ASSERT_TRUE(hook.Load(PL_BIN_DIR)) << hook.LoadError();
    }
    // Members die in reverse order, logs before hook. Removing the hooks here keeps the module
    // from holding handles into destroyed logs.
    void TearDown() override {
        hook.removehook();
        hook.removemousehook();
    }
    // Needs an installed hook, since the feed is null otherwise. The assertion returns from Feed
    // only; the calling test goes on with the failure recorded.
    static void Feed(unsigned msg, uintptr_t w, intptr_t l) {
        InputFeedFn feed = CurrentInputFeed();
        ASSERT_NE(feed, nullptr);
        feed(msg, w, l);
    }

    HookLibrary hook;
    MessageLog keys, mouse;
};

TEST(HookLibraryLoad, MissingOrIncompleteModuleIsUnavailableAndCallsNothing) {
    struct Case {
        const char* what;
        std::string path;
        bool directory;
    };
    const Case cases[] = {
        {"no module", "/nonexistent-dir", true},
        {"relative path", "bin", true},
        {"missing entry point", PL_INCOMPLETE_HOOK_MODULE, false},
    };
    for (const Case& c : cases) {
        HookLibrary hook;
        EXPECT_FALSE(c.directory ? hook.Load(c.path) : hook.LoadFile(c.path)) << c.what;
        EXPECT_FALSE(hook.available()) << c.what;
        EXPECT_FALSE(hook.LoadError().empty()) << c.what;
        // The incomplete module aborts on any call: these must not reach it.
        MessageLog log;
        hook.installhook(log.Handle());
        hook.enablehook(1);
        hook.installmousehook(log.Handle());
        hook.enablemousehook(0);
        hook.removehook();
        hook.removemousehook();
        // Source must answer without the module too: the incomplete one aborts in Snarel_GetSource
        // as well.
        EXPECT_EQ(hook.Source(), HookSource::Inactive) << c.what;
    }
    HookLibrary incomplete;
    incomplete.LoadFile(PL_INCOMPLETE_HOOK_MODULE);
    // The error has to name the entry point that was not found, not just report a failure.
    EXPECT_NE(incomplete.LoadError().find("Snarel_FeedEvent"), std::string::npos) << incomplete.LoadError();
}

// The feed exists while at least one hook is installed. The count of hooks here goes 0, 1, 2, 1,
// 0, and the feed is null only at both ends.
TEST_F(ProgramOnlyHook, SourceAndFeedFollowTheInstalledHooks) {
    EXPECT_EQ(hook.Source(), HookSource::Inactive);
    EXPECT_EQ(CurrentInputFeed(), nullptr);
    hook.installhook(keys.Handle());
    EXPECT_EQ(hook.Source(), HookSource::ProgramOnly);
    EXPECT_NE(CurrentInputFeed(), nullptr);
    hook.installmousehook(mouse.Handle());
    hook.removehook();
    EXPECT_NE(CurrentInputFeed(), nullptr) << "the mouse hook still needs the feed";
    hook.removemousehook();
    EXPECT_EQ(hook.Source(), HookSource::Inactive);
    EXPECT_EQ(CurrentInputFeed(), nullptr);
}

TEST_F(ProgramOnlyHook, EventsGoToTheirHookWindowWhileEnabled) {
    hook.installhook(keys.Handle());
    hook.installmousehook(mouse.Handle());
    Feed(0x500, 0x41, 0);
    Feed(0x501, 0x20B, 2);
    // The message number picks the window, 0x500 for keys and 0x501 for mouse; both parameters
    // pass through unchanged.
    EXPECT_EQ(keys.Take(), (std::vector<Posted>{{0x500, 0x41, 0}}));
    EXPECT_EQ(mouse.Take(), (std::vector<Posted>{{0x501, 0x20B, 2}}));

    hook.enablemousehook(0); // mouse only
    Feed(0x500, 0x41, 1);
    Feed(0x501, 0x201, 0);
    EXPECT_EQ(keys.Take(), (std::vector<Posted>{{0x500, 0x41, 1}}));
    EXPECT_TRUE(mouse.Take().empty());

    hook.enablehook(0);
    Feed(0x500, 0x42, 0);
    EXPECT_TRUE(keys.Take().empty());
    hook.enablehook(1);
    hook.enablemousehook(1);
    Feed(0x500, 0x42, 0);
    Feed(0x501, 0x20A, 0);
    // One message, not two: the 0x42 fed while the hook was disabled was dropped, not kept for
    // later.
    EXPECT_EQ(keys.Take().size(), 1u);
    EXPECT_EQ(mouse.Take().size(), 1u);

    // Other message numbers are not ours to pass on.
    Feed(0x502, 1, 1);
    EXPECT_TRUE(keys.Take().empty());
    EXPECT_TRUE(mouse.Take().empty());
}

TEST_F(ProgramOnlyHook, NothingArrivesAfterRemoveAndInstallTurnsDeliveryOn) {
    hook.installhook(keys.Handle());
    // Taken while the hook is installed, because CurrentInputFeed returns null after the remove.
    const InputFeedFn feed = CurrentInputFeed();
    hook.removehook();
    feed(0x500, 0x41, 0); // a feed still held by someone after remove
    EXPECT_TRUE(keys.Take().empty());

    // A recording that stopped with delivery off must capture again on the next install.
    hook.installmousehook(mouse.Handle());
    hook.enablemousehook(0);
    hook.removemousehook();
    hook.installmousehook(mouse.Handle());
    Feed(0x501, 0x201, 0);
    // Install has to switch delivery back on; if the earlier disable persisted, this would be 0.
    EXPECT_EQ(mouse.Take().size(), 1u);
}

TEST_F(ProgramOnlyHook, TwoUsersShareTheModuleAndTheLastToGoRemovesItsHooks) {
    // Declared outside the block so that it outlives second, which still has this window installed
    // when it is destroyed.
    MessageLog dialog;
    {
        HookLibrary second;
        ASSERT_TRUE(second.Load(std::string(PL_BIN_DIR) + "/"));
        second.installhook(dialog.Handle()); // the last install names the keyboard window
        Feed(0x500, 0x43, 0);
        EXPECT_EQ(dialog.Take().size(), 1u);
        EXPECT_EQ(hook.Source(), HookSource::ProgramOnly) << "one module state for both users";
        // Destroyed with its hook still installed.
    }
    // The end of second is enough to stop the source, although hook still has the module loaded.
    EXPECT_EQ(hook.Source(), HookSource::Inactive);
    EXPECT_EQ(CurrentInputFeed(), nullptr);
}

} // namespace
} // namespace pl
