// The program-only source on the offscreen platform: events reaching the program's widgets go
// through the toolkit's filter and the real module to the hook windows as 0x500 / 0x501.
#include <gtest/gtest.h>

#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <cstdlib>

#include "macros/hook_library.h"
#include "tests/hook/message_log.h"
#include "ui/input_filter.h"

namespace pl {
namespace {

using test::MessageLog;
using test::Posted;
using Messages = std::vector<Posted>;

// Sends Qt events to real widgets and checks the messages that reach the hook windows. The suite
// makes one application and registers the input filter once; each test then loads the module and
// shows a window holding a line edit and a bare widget. With a hook installed the filter is active
// and hands events to the module, which posts them to keys or mouse for Take to collect. Removing
// both hooks makes the filter inactive again. A table test at the end calls the key translation
// directly and needs no window.
class ProgramFeed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        unsetenv("DISPLAY");
        // Qt reads this while the application is constructed, so it must be set before that.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // must outlast this function.
        static int argc = 1;
        static char name[] = "hook-feed-test";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is reused.
        if (!qApp)
            new QApplication(argc, argv);
        ui::RegisterInputFilter();
    }
    void SetUp() override {
        ASSERT_TRUE(hook.Load(PL_BIN_DIR)) << hook.LoadError();
        auto* layout = new QVBoxLayout(&window);
        // The window owns its layout and both child widgets and deletes them in its destructor;
        // nothing here may delete them too.
        edit = new QLineEdit(&window);
        plain = new QWidget(&window); // takes no keys: they travel on to the window
        layout->addWidget(edit);
        layout->addWidget(plain);
        window.resize(200, 100);
        window.show();
    }
    void TearDown() override {
        hook.removehook();
        hook.removemousehook();
    }

    HookLibrary hook;
    MessageLog keys, mouse;
    QWidget window;
    QLineEdit* edit = nullptr;
    QWidget* plain = nullptr;
};

TEST_F(ProgramFeed, KeysAndButtonsOfTheProgramArriveOnceEach) {
    EXPECT_FALSE(ui::InputFilterActive()) << "no filter before a hook";
    hook.installhook(keys.Handle());
    hook.installmousehook(mouse.Handle());
    EXPECT_EQ(hook.Source(), HookSource::ProgramOnly);
    EXPECT_TRUE(ui::InputFilterActive());

    QTest::keyClick(edit, Qt::Key_A);
    QTest::keyClick(plain, Qt::Key_Shift); // ignored by plain and by the window: one message each
    // The last parameter is 0 for a press and 1 for a release, so two clicks give four messages.
    // Shift bubbles from plain to the window, and the filter must not report that second visit.
    // Without a scan code it counts as the left Shift, 0xA0.
    EXPECT_EQ(keys.Take(), (Messages{{0x500, 0x41, 0}, {0x500, 0x41, 1}, {0x500, 0xA0, 0}, {0x500, 0xA0, 1}}));

    QTest::mouseClick(plain, Qt::LeftButton);
    QTest::mouseClick(plain, Qt::BackButton);
    QTest::mouseClick(edit, Qt::ForwardButton);
    // An angle delta of 120 is one wheel notch upwards.
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(plain, &wheel);
    // Three clicks give a press and a release each, and the wheel a single message, seven in all.
    // Back and Forward share 0x20B and 0x20C and differ only in the last parameter, 1 or 2.
    EXPECT_EQ(mouse.Take(), (Messages{{0x501, 0x201, 0},
                                       {0x501, 0x202, 0},
                                       {0x501, 0x20B, 1},
                                       {0x501, 0x20C, 1},
                                       {0x501, 0x20B, 2},
                                       {0x501, 0x20C, 2},
                                       {0x501, 0x20A, 0}}));
    EXPECT_EQ(keys.Take(), Messages{});
}

TEST_F(ProgramFeed, DisableAndRemoveStopDeliveryAndTheFilter) {
    hook.installhook(keys.Handle());
    hook.installmousehook(mouse.Handle());
    hook.enablemousehook(0); // mouse only
    QTest::mouseClick(edit, Qt::RightButton);
    QTest::keyClick(edit, Qt::Key_B);
    EXPECT_EQ(mouse.Take(), Messages{});
    // The right click was dropped while the keys still arrived: each hook has its own switch.
    EXPECT_EQ(keys.Take(), (Messages{{0x500, 0x42, 0}, {0x500, 0x42, 1}}));

    hook.enablehook(0);
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(keys.Take(), Messages{});

    // Both hooks are only disabled up to here; the filter is expected to stop once they are
    // removed.
    hook.removehook();
    hook.removemousehook();
    EXPECT_FALSE(ui::InputFilterActive()) << "nothing runs once no hook is installed";
    QTest::keyClick(edit, Qt::Key_D);
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_EQ(keys.Take(), Messages{});
    EXPECT_EQ(mouse.Take(), Messages{});
}

// The key alone is not always enough: the keypad modifier turns 5 into 0x65, and the scan code
// tells right Shift from left. Scan codes are X key codes, which are evdev codes plus 8, so the US
// A position is 30 + 8 = 38. A result of 0 means no virtual key was found.
TEST(ProgramFeedKeys, VirtualKeysOfToolkitKeys) {
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        uint32_t scan;
        int vk;
    };
    const Case cases[] = {
        {Qt::Key_Z, Qt::NoModifier, 0, 0x5A},
        {Qt::Key_Exclam, Qt::ShiftModifier, 0, '1'}, // shifted 1 of a US keyboard
        {Qt::Key_5, Qt::KeypadModifier, 0, 0x65},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, 0x0D},
        {Qt::Key_Shift, Qt::NoModifier, 62, 0xA1}, // right Shift by its X key code
        {Qt::Key_Control, Qt::NoModifier, 0, 0xA2},
        {Qt::Key_F12, Qt::NoModifier, 0, 0x7B},
        {Qt::Key_Question, Qt::ShiftModifier, 0, 0xBF},
        {0x0424, Qt::NoModifier, 38, 0x41}, // a Cyrillic letter on the US A position
        {0x0424, Qt::NoModifier, 0, 0},     // ... and without a position: unknown
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::VirtualKeyOfKeyEvent(c.key, c.mods, c.scan), c.vk) << std::hex << c.key;
}

} // namespace
} // namespace pl
