// The profile name is taken when the user leaves the edit for another control, presses Enter or
// closes the window; not while the edit's own context menu is open or another window is active.
#include <QtGui/QContextMenuEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <cstring>

#include "tests/app/main_window_fixture.h"

namespace pl {
namespace {

class RenameFocusTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Start();
        Click("btn_add_profile"); // "Profile2", current
        wnd->profiles().Select(0);
        C("edit_profile_name").SetText(QStringLiteral("Home"));
        wnd->profiles().Rename();
        wnd->profiles().Select(1);
        edit = C("edit_profile_name").as<QLineEdit>();
        ASSERT_NE(edit, nullptr);
        wnd->BringToFront();
        ASSERT_TRUE(WaitUntil([&] { return wnd->GetWidget()->isActiveWindow(); }));
        edit->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
        stored = Name(*store().currentProfile);
    }
    void Retype(const QString& text) {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The second record's name as profile.bin holds it.
    QString SavedName() {
        const std::string bytes = Profiles();
        if (bytes.size() < 2 * sizeof(ProfileData))
            return {};
        ProfileData p;
        std::memcpy(&p, bytes.data() + sizeof(ProfileData), sizeof p);
        return Name(p);
    }
    QLineEdit* edit = nullptr;
    QString stored;
};

TEST_F(RenameFocusTest, NameIsKeptWhileTheEditsMenuOrAnotherWindowIsOpen) {
    // "home" is taken by the other profile: taking it now would put the old name back at once.
    Retype(QStringLiteral("home"));
    ASSERT_EQ(edit->text(), QStringLiteral("home"));

    // The edit's own context menu, opened as the keyboard's menu key does.
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &menuKey);
    ASSERT_TRUE(WaitUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    EXPECT_EQ(edit->text(), QStringLiteral("home"));
    EXPECT_EQ(Name(*store().currentProfile), stored);
    QApplication::activePopupWidget()->close();
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
    EXPECT_EQ(edit->text(), QStringLiteral("home"));

    // Another window becomes active, then this one again.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return other.isActiveWindow() && !edit->hasFocus(); }));
    EXPECT_EQ(edit->text(), QStringLiteral("home"));
    EXPECT_EQ(Name(*store().currentProfile), stored);
    wnd->BringToFront();
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
    EXPECT_EQ(edit->text(), QStringLiteral("home"));
    EXPECT_EQ(SavedName(), stored);

    // Enter commits: the taken name is refused and the stored one shows again.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), stored);
    EXPECT_EQ(Name(*store().currentProfile), stored);
}

TEST_F(RenameFocusTest, EnterLeavingAndClosingTakeTheName) {
    Retype(QStringLiteral("Games"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(Name(*store().currentProfile), QStringLiteral("Games"));
    EXPECT_EQ(SavedName(), QStringLiteral("Games"));
    EXPECT_EQ(C("profile_combo").ItemText(1), QStringLiteral("Games"));

    // Focus moves to another control.
    Retype(QStringLiteral("Gamers"));
    C("profile_combo").widget()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(Name(*store().currentProfile), QStringLiteral("Gamers"));
    EXPECT_EQ(SavedName(), QStringLiteral("Gamers"));

    // The window closes while the name is half-typed, even after another window took the focus.
    edit->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
    Retype(QStringLiteral("Late"));
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(WaitUntil([&] { return other.isActiveWindow(); }));
    wnd->Close(ui::kResultOk);
    test::Pump(20);
    EXPECT_EQ(SavedName(), QStringLiteral("Late"));
}

} // namespace
} // namespace pl
