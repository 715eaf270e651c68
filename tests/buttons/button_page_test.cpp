// The button page and its dialogs in the real main window, on the offscreen platform, with the
// real device module and a spawned virtual mouse.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <cstring>
#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "buttons/button_page.h"
#include "buttons/fire_click_window.h"
#include "buttons/key_codes.h"
#include "buttons/select_item_window.h"
#include "buttons/shortcut_window.h"
#include "device/connection.h"
#include "device/upload_worker.h"
#include "macros/macro_record.h"
#include "platform/pointer_settings.h"
#include "storage/names.h"
#include "storage/record_store.h"
#include "tests/app/app_test_support.h"
#include "tests/device/virtual_mouse_fixture.h"
#include "ui/file_dialogs.h"
#include "ui/input_filter.h"
#include "ui/language.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/testing/gui_test_base.h"
#include "ui/toolkit.h"

namespace pl {
namespace {

using ui::Control;

// Actions alternate between press and release of the same key code, each with a delay of 100; an
// even count therefore leaves no key pressed. With 4 actions the kinds are press, release, press,
// release.
MacroData Macro(const char16_t* folder, const char16_t* name, int actions) {
    MacroData m = NewMacroRecord(folder, name);
    m.actionCount = static_cast<uint16_t>(actions);
    for (int i = 0; i < actions; ++i) {
        m.actions[i].code = 4;
        m.actions[i].kind = static_cast<uint8_t>(i % 2 ? MacroActionKind::Release : MacroActionKind::Press);
        m.actions[i].delay = 100;
    }
    return m;
}

// A folder record keeps its name field empty, whatever the name argument says. The bullet count is
// not compared with the size of the bullets array, so callers must stay within it.
GunData Gun(const char16_t* folder, const char16_t* name, bool isFolder, int bullets = 0) {
    GunData g{};
    WriteName(g.folder, folder);
    if (!isFolder)
        WriteName(g.name, name);
    g.isFolder = isFolder ? 1 : 0;
    g.bulletCount = static_cast<uint8_t>(bullets);
    for (int i = 0; i < bullets; ++i) {
        g.bullets[i].x = -2;
        g.bullets[i].y = 5;
        g.bullets[i].delay = 40;
    }
    return g;
}

// Opening the window is left to the tests through Open, so that files which the program reads at
// start-up can be written first. Choose drives the real menu of the page, and Answer, set up
// before it, deals with the dialog that the choice opens.
class ButtonPageTest : public ui::test::GuiTestBase {
  protected:
    void SetUp() override {
        test::App(); // the application of the app test helpers, made before the base looks for one
        GuiTestBase::SetUp();
        test::VirtualMouseOptions o;
        o.socket = dir.file("mouse.sock");
        o.ini = dir.file("Data.ini");
        ASSERT_TRUE(mouse.Start(o)) << mouse.error();
        setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("mouse.sock").c_str(), 1);
    }
    // The window goes first, followed by a short turn of the event loop, so that it does not see
    // its mouse vanish. The mouse is stopped only if it runs, because SetUp may have ended at a
    // failed start.
    void TearDown() override {
        wnd.reset();
        test::Pump(20);
        if (mouse.running())
            mouse.Stop();
        unsetenv("KESTRUN_VIRTUAL_MOUSE");
        GuiTestBase::TearDown();
    }
    // Optional records written before the window starts, as a user's earlier session left them.
    void Open() {
        // The toolkit gets its resources before the window is made. At the end Open waits for
        // device state 1, so tests begin with a connected mouse; a failed check in here leaves
        // only Open, not the test.
        ui::InitToolkit({QString::fromStdString(dir.file("res")), true});
        CMainWnd::Options o;
        o.exeDirectory = dir.path();
        o.pointer = &pointer;
        o.quitOnDestroy = false;
        wnd = std::make_unique<CMainWnd>(o);
        ASSERT_TRUE(wnd->Create(nullptr, QString(), ui::kWindowNormal));
        wnd->ShowWindow(true);
        wnd->MoveWindow(0, 0, wnd->GetWidget()->width(), wnd->GetWidget()->height());
        ASSERT_TRUE(test::WaitUntil([&] { return wnd->connection().DeviceState() == 1; }));
    }
    // The input hook module beside the program, as an installation has it.
    void InstallHookModule() {
        // Has to run before the key hook is made, and once per test: create_symlink throws if the
        // link is already there.
        std::filesystem::create_symlink(std::filesystem::path(PL_BIN_DIR) / "libSnarel.so",
                                        dir.file("libSnarel.so"));
    }
    // The cast is unchecked and the window has to exist, so this is valid only once the window was
    // created.
    CButtonPage& page() { return *static_cast<CButtonPage*>(wnd->page(QStringLiteral("ButtonPage"))); }
    ProfileData& profile() { return *wnd->store().currentProfile; }
    Control C(const QString& name) { return wnd->FindControl(name); }
    // Slots count from 0, the control names from 1: slot 20 is button21_btn.
    Control Label(int slot) { return C(QStringLiteral("button%1_btn").arg(slot + 1)); }
    // Goes the way of a user: click the slot's label, wait for the menu, pick the item. A dialog
    // behind the item has to be prepared with Answer beforehand. Callers still wait for the
    // outcome, since the choice need not have taken effect on return.
    void Choose(int slot, const char* item) {
        Click(Label(slot));
        ASSERT_TRUE(WaitFor([&] { return page().Menu() && page().Menu()->IsOpen(); }));
        ASSERT_TRUE(page().Menu()->Trigger(QString::fromLatin1(item))) << item;
    }
    // Answers the next modal window of the given class once it is shown: `during` runs inside
    // it, then the control is clicked.
    std::shared_ptr<bool> Answer(const QString& windowClass, const QString& control,
                                 std::function<void(QWidget*)> during = {}) {
        // The flag is shared with the timer's callback, so it stays valid even if the caller's
        // scope has ended. What the during callback captures by reference has no such protection:
        // the caller must wait for the flag before leaving that scope.
        auto done = std::make_shared<bool>(false);
        auto* poll = new QTimer(qApp);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, poll, [=] {
            // Only the active modal window is looked at and its object name decides, so two
            // pending answers, as for a colour dialog over the gun dialog, do not take each
            // other's window.
            QWidget* m = QApplication::activeModalWidget();
            if (!m || !m->isVisible() || m->objectName() != windowClass)
                return;
            // Stopped before anything else: during may run the event loop itself, and a further
            // tick would answer the same window a second time.
            poll->stop();
            poll->deleteLater();
            if (during)
                during(m);
            // The window must still exist after during, since it is searched here. If it has no
            // button of that name nothing is clicked, but the flag is set all the same.
            if (auto* b = m->findChild<QPushButton*>(control))
                b->click();
            *done = true;
        });
        poll->start();
        return done;
    }
    static Control In(QWidget* w, const char* name) {
        return Control(w->findChild<QWidget*>(QLatin1String(name)));
    }
    void Shot(const QString& name) { SaveScreenshot(wnd->GetWidget(), name); }

    // Members are destroyed in reverse order, so the window goes before the pointer settings whose
    // address it was given, and before its mouse and directory.
    test::ProgramDir dir;
    test::VirtualMouseProcess mouse;
    test::BoxWatcher boxes;
    RecordingPointerSettings pointer;
    std::unique_ptr<CMainWnd> wnd;
};

TEST_F(ButtonPageTest, HoverShowsTheHighlightOfThePhysicalButton) {
    Open();
    Click(C(QStringLiteral("button_mode_option_2")));
    // Slot 20 is the fifth of the game set: 20 - 16 = 4, counted from 0, so the highlight is
    // picture 5. The set was switched first because this label belongs to the game set.
    QWidget* slot20 = Label(20).widget();
    ASSERT_TRUE(slot20 && slot20->isVisible());
    Hover(slot20);
    EXPECT_TRUE(C(QStringLiteral("control_button_pic_5")).IsVisible());
    EXPECT_FALSE(C(QStringLiteral("control_button_pic_0")).IsVisible());
    EXPECT_EQ(C(QStringLiteral("control_button_pic_5")).GetBkImage(), QStringLiteral("skins/mousepic_5.png"));
    for (int n = 1; n <= 16; ++n)
        if (n != 5)
            EXPECT_FALSE(C(QStringLiteral("control_button_pic_%1").arg(n)).IsVisible()) << n;
    ProcessEvents();
    Shot(QStringLiteral("button_page_highlight"));
    Unhover(slot20);
    EXPECT_TRUE(C(QStringLiteral("control_button_pic_0")).IsVisible());
    EXPECT_FALSE(C(QStringLiteral("control_button_pic_5")).IsVisible());
}

TEST_F(ButtonPageTest, PictureDecodedEarlyIsThereBeforeTheFirstFrame) {
    // As at start-up: the decode starts right after the toolkit, the window is made later.
    ui::InitToolkit({QString::fromStdString(dir.file("res")), true});
    CButtonPage::DecodePictureEarly();
    // Open is not used here because it waits, and waiting turns the event loop, after which the
    // picture could be there without the early start too.
    CMainWnd::Options o;
    o.exeDirectory = dir.path();
    o.pointer = &pointer;
    o.quitOnDestroy = false;
    wnd = std::make_unique<CMainWnd>(o);
    ASSERT_TRUE(wnd->Create(nullptr, QString(), ui::kWindowNormal));
    // No turn of the event loop yet: what the first frame would draw.
    auto* picture = C(QStringLiteral("control_button_pic_0")).as<QLabel>();
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(picture->pixmap().size(), QSize(440, 680)) << "drawn at half its size";
}

TEST_F(ButtonPageTest, MenuOpensUnderTheLabelOrAboveItNearTheBottomOfTheScreen) {
    Open();
    const int screenBottom = QGuiApplication::primaryScreen()->geometry().bottom();
    // The window low on the screen: its last office label about 60 pixels above the bottom.
    const int labelBottom =
        Label(7).widget()->mapTo(wnd->GetWidget(), QPoint(0, Label(7).widget()->height())).y();
    // Solves for the window's top edge: with a screen bottom of 799 and a label bottom 500 inside
    // the window, y is 799 - 60 - 500 = 239, which puts the label's bottom at 739.
    wnd->MoveWindow(0, screenBottom - 60 - labelBottom, wnd->GetWidget()->width(),
                    wnd->GetWidget()->height());
    ProcessEvents();
    struct Case {
        int slot;
        bool above;
    } cases[] = {{0, false}, {7, true}};
    for (const Case& c : cases) {
        QWidget* label = Label(c.slot).widget();
        const QRect b(label->mapToGlobal(QPoint(0, 0)), label->size());
        Click(label);
        ASSERT_TRUE(WaitFor([&] { return page().Menu() && page().Menu()->IsOpen(); }));
        EXPECT_EQ(page().SelectedSlot(), c.slot);
        const QRect m = page().Menu()->GetMenu()->geometry();
        EXPECT_EQ(m.left(), b.left()) << c.slot;
        if (c.above) {
            ASSERT_GE(b.bottom() + m.height(), screenBottom) << "the label must sit near the bottom";
            // QRect::bottom is the last row inside the rectangle, so + 1 gives the first row below
            // it. A menu above keeps a gap of 4: label top 700, menu bottom 695, 700 - 696 = 4. A
            // menu below starts right at the next row, without a gap.
            EXPECT_EQ(b.top() - (m.bottom() + 1), 4) << c.slot;
        } else {
            EXPECT_EQ(m.top(), b.bottom() + 1) << c.slot;
        }
        // The page with its menu (and, below the label, the media group opened) for a person to look at.
        QMenu* menu = page().Menu()->GetMenu();
        QMenu* sub = c.above ? nullptr : menu->findChild<QMenu*>(QStringLiteral("menu_media"));
        if (sub) {
            const QRect item = menu->actionGeometry(sub->menuAction());
            menu->setActiveAction(sub->menuAction());
            sub->popup(menu->mapToGlobal(QPoint(item.right() - 4, item.top())));
            WaitFor([&] { return sub->isVisible(); }, 1000);
        }
        // Menus are windows of their own and missing from the grab of the main window, so they are
        // painted in afterwards, moved from screen to window coordinates by subtracting the
        // window's origin.
        QPixmap shot = wnd->GetWidget()->grab();
        QPainter painter(&shot);
        const QPoint origin = wnd->GetWidget()->mapToGlobal(QPoint(0, 0));
        painter.drawPixmap(m.topLeft() - origin, menu->grab());
        if (sub && sub->isVisible())
            painter.drawPixmap(sub->geometry().topLeft() - origin, sub->grab());
        painter.end();
        shot.save(QStringLiteral(PL_BUILD_DIR "/screenshots/button_page_menu_%1.png")
                      .arg(QLatin1String(c.above ? "above" : "below")));
        if (sub)
            sub->hide();
    }
    // Every function of the action model can be found in the menu.
    for (const ButtonFunction& f : ButtonFunctions)
        EXPECT_TRUE(page().Menu()->HasItem(QString::fromLatin1(f.menuItem))) << f.menuItem;
    EXPECT_LE(page().Menu()->VisibleItemCount(), 10);
}

TEST_F(ButtonPageTest, SetOptionsShowTheSetAndFollowTheProfile) {
    Open();
    EXPECT_TRUE(C(QStringLiteral("office_mode_left")).IsVisible());
    Shot(QStringLiteral("button_page_office"));
    // Taken before the click to show that choosing a set changes the profile alone; the mouse's
    // state has to be the same afterwards.
    const auto before = nlohmann::json::parse(mouse.State())["buttonMode"];
    Click(C(QStringLiteral("button_mode_option_2")));
    EXPECT_EQ(profile().buttonMode, 1);
    for (const char* c : {"game_mode_left", "game_mode_right"})
        EXPECT_TRUE(C(QLatin1String(c)).IsVisible()) << c;
    for (const char* c : {"office_mode_left", "office_mode_right"})
        EXPECT_FALSE(C(QLatin1String(c)).IsVisible()) << c;
    EXPECT_EQ(nlohmann::json::parse(mouse.State())["buttonMode"], before) << "nothing is sent";
    Shot(QStringLiteral("button_page_game"));

    // Another profile shows its own set; back again, the game set.
    wnd->profiles().Add();
    EXPECT_EQ(profile().buttonMode, 0);
    EXPECT_TRUE(C(QStringLiteral("office_mode_left")).IsVisible());
    EXPECT_TRUE(C(QStringLiteral("button_mode_option_1")).IsSelected());
    wnd->profiles().Select(0);
    EXPECT_EQ(profile().buttonMode, 1);
    EXPECT_TRUE(C(QStringLiteral("game_mode_left")).IsVisible());
    EXPECT_TRUE(C(QStringLiteral("button_mode_option_2")).IsSelected());

    // The mouse's own set switch.
    mouse.Command("mode 1");
    EXPECT_TRUE(WaitFor([&] { return C(QStringLiteral("office_mode_left")).IsVisible(); }));
    // The mouse's number is one higher than the profile's: its mode 1 arrives as buttonMode 0, the
    // office set.
    EXPECT_EQ(profile().buttonMode, 0);

    // Message 1127 after an edit elsewhere changed the profile in place: set and texts redrawn.
    profile().buttonMode = 1;
    profile().buttons[21].actionCode = 8;
    wnd->PostMessage(ui::kMsgRefreshButtons);
    // The profile fields were written directly, which does not tell the page. The message is
    // posted, so the redraw comes only with a later turn of the event loop.
    EXPECT_TRUE(WaitFor([&] { return C(QStringLiteral("game_mode_left")).IsVisible(); }));
    // GetText returns the language key held by the label; ShownText, used in other tests, returns
    // the words on the screen.
    EXPECT_EQ(Label(21).GetText(), QStringLiteral("dpi_down_text"));
}

TEST_F(ButtonPageTest, ModeSwitchRedrawsTheTwinInTheOtherSet) {
    Open();
    Click(C(QStringLiteral("button_mode_option_2")));
    // Slot 19 and slot 3 are twins, 16 apart. The twin lies in the office set, hidden at this
    // moment, yet its text has to be renewed as well, or a change of set would show the old one.
    Choose(19, "mode_switch");
    ASSERT_TRUE(WaitFor([&] { return profile().buttons[19].actionCode == fn::ModeSwitch; }));
    EXPECT_EQ(profile().buttons[3].actionCode, fn::ModeSwitch);
    EXPECT_EQ(Label(3).GetText(), QStringLiteral("mode_switch_text"));
    EXPECT_EQ(Label(19).GetText(), QStringLiteral("mode_switch_text"));
}

TEST_F(ButtonPageTest, TheLastLeftClickCannotBeTakenAway) {
    Open();
    ASSERT_EQ(profile().buttons[0].actionCode, fn::Click);
    Choose(0, "menu");
    ASSERT_TRUE(WaitFor([&] { return !boxes.Seen().empty(); }));
    EXPECT_EQ(boxes.Seen().back(), QStringLiteral("one_left_click_text"));
    ProcessEvents(20);
    EXPECT_EQ(profile().buttons[0].actionCode, fn::Click);
    EXPECT_EQ(Label(0).GetText(), QStringLiteral("click_text"));

    // send_gun counts as a left click.
    Choose(0, "send_gun");
    EXPECT_TRUE(WaitFor([&] { return profile().buttons[0].actionCode == fn::SendGun; }));
    EXPECT_EQ(Label(0).GetText(), QStringLiteral("send_gun_text"));
    EXPECT_EQ(boxes.Seen().size(), 1u);
}

TEST_F(ButtonPageTest, OnlyTheButtonMenuReachesTheAssignment) {
    Open();
    Click(Label(5));
    ASSERT_TRUE(WaitFor([&] { return page().Menu() && page().Menu()->IsOpen(); }));
    // Opening and closing the menu leaves slot 5 as the selected one, so a foreign command that
    // got through to the assignment would change it.
    page().Menu()->Close();
    ASSERT_EQ(profile().buttons[5].actionCode, 7);
    // Two empty answers are queued so that commands which ask for a file come back without one.
    Dialogs().AnswerNext(std::nullopt);
    Dialogs().AnswerNext(std::nullopt);
    for (const char* other : {"export_macro", "IMPORT_MACRO_DIR", "rename_gun_dir", "export_pw_gun",
                              "import_profile", "export_profile", "configuration"}) {
        wnd->DispatchMenuCommand(QLatin1String(other));
        ProcessEvents();
        EXPECT_EQ(profile().buttons[5].actionCode, 7) << other;
    }
    EXPECT_TRUE(boxes.Seen().empty());
    wnd->DispatchMenuCommand(QStringLiteral("dpi_down"));
    // Shows that slot 5 was still the target during the loop: a command of the button menu, sent
    // the same way, does change it.
    EXPECT_EQ(profile().buttons[5].actionCode, 8);
    EXPECT_EQ(Label(5).GetText(), QStringLiteral("dpi_down_text"));
}

TEST_F(ButtonPageTest, ShortcutCaptureTakesTheKeyWhileTheFieldHasTheFocus) {
    InstallHookModule();
    Open();
    CShortcutWnd dlg(MakeKeyHook(dir.path()));
    ASSERT_TRUE(dlg.Create(wnd.get(), QStringLiteral("ShortcutWnd")));
    dlg.ShowWindow(true);
    Control key = dlg.FindControl(QStringLiteral("edit_key"));
    EXPECT_EQ(dlg.FindControl(QStringLiteral("shortcut_hint")).GetText(),
              QStringLiteral("shortcut_hint_text"));
    // The key field's focus alone switches the capture on and, further down, its loss switches it
    // off.
    Focus(key.widget());
    EXPECT_TRUE(dlg.Capturing());
    EXPECT_TRUE(ui::InputFilterActive());
    // Offscreen there is no system-wide source: the dialog says that only its own keys are seen.
    EXPECT_EQ(dlg.FindControl(QStringLiteral("shortcut_hint")).GetText(),
              QStringLiteral("shortcut_program_only_text"));

    // The key in the US A position, through the toolkit's feed and the real module.
    QTest::keyClick(key.widget(), Qt::Key_A);
    // The key passes through the hook module and reaches the dialog as a message, so the code need
    // not be there when keyClick returns.
    ASSERT_TRUE(WaitFor([&] { return dlg.KeyCode() == 4; }));
    EXPECT_EQ(key.GetText(), ui::GetText(u"key_A"));
    SaveScreenshot(dlg.GetWidget(), QStringLiteral("dialog_shortcut"));
    // The generic Ctrl virtual key has no row: key code 0 and no text.
    dlg.PostMessage(ui::kMsgHookKey, 0x11, 0);
    ASSERT_TRUE(WaitFor([&] { return dlg.KeyCode() == 0; }));
    EXPECT_EQ(key.GetText(), QString());

    // Focus elsewhere: the hook is gone, and a late message changes nothing.
    Focus(dlg.FindControl(QStringLiteral("check_flag_2")).widget());
    EXPECT_FALSE(dlg.Capturing());
    EXPECT_FALSE(ui::InputFilterActive());
    // Stands for a key that the hook had posted just before it ended; the dialog has to drop it
    // because the capture is over.
    dlg.PostMessage(ui::kMsgHookKey, 0x42, 0);
    ProcessEvents(20);
    EXPECT_EQ(dlg.KeyCode(), 0);
    dlg.Close(ui::kResultCancel);
}

TEST_F(ButtonPageTest, ShortcutHookEndsOnEveryWayOutOfTheDialog) {
    InstallHookModule();
    Open();
    for (const char* way : {"ok_btn", "cancel_btn", "exit_btn", "escape", "destroyed"}) {
        auto dlg = std::make_unique<CShortcutWnd>(MakeKeyHook(dir.path()));
        ASSERT_TRUE(dlg->Create(wnd.get(), QStringLiteral("ShortcutWnd")));
        const QString w = QLatin1String(way);
        // Destruction in the middle of a capture goes without Close or a result, so it is tried on
        // a dialog that is shown but not modal.
        if (w == QLatin1String("destroyed")) {
            dlg->ShowWindow(true);
            Focus(dlg->FindControl(QStringLiteral("edit_key")).widget());
            ASSERT_TRUE(ui::InputFilterActive());
            dlg.reset();
        } else {
            // No button is called escape, so in that round Answer clicks nothing and the key sent
            // in the callback closes the dialog.
            auto done = Answer(QStringLiteral("ShortcutWnd"), w, [&](QWidget* m) {
                Focus(In(m, "edit_key").widget());
                ASSERT_TRUE(ui::InputFilterActive()) << way;
                if (w == QLatin1String("escape"))
                    QTest::keyClick(m, Qt::Key_Escape);
            });
            const int result = dlg->ShowModal();
            EXPECT_TRUE(*done) << way;
            EXPECT_EQ(result, w == QLatin1String("ok_btn") ? ui::kResultOk : ui::kResultCancel) << way;
        }
        ProcessEvents();
        EXPECT_FALSE(ui::InputFilterActive()) << way;
    }
}

TEST_F(ButtonPageTest, ShortcutDialogWithoutTheModuleSaysSoAndKeepsTheKey) {
    Open(); // no libSnarel.so beside the program
    CShortcutWnd dlg(MakeKeyHook(dir.path()));
    // Set before Create, so the dialog opens with these values: key A and the Shift box checked.
    dlg.SetKeyCode(4);
    dlg.SetModifiers(kModifierShift);
    ASSERT_TRUE(dlg.Create(wnd.get(), QStringLiteral("ShortcutWnd")));
    dlg.ShowWindow(true);
    EXPECT_EQ(dlg.FindControl(QStringLiteral("shortcut_hint")).GetText(),
              QStringLiteral("shortcut_no_capture_text"));
    EXPECT_FALSE(dlg.FindControl(QStringLiteral("edit_key")).IsEnabled());
    EXPECT_EQ(dlg.FindControl(QStringLiteral("edit_key")).GetText(), ui::GetText(u"key_A"));
    EXPECT_TRUE(dlg.FindControl(QStringLiteral("check_flag_2")).GetCheck());
    SaveScreenshot(dlg.GetWidget(), QStringLiteral("dialog_shortcut_no_module"));
    // The key message has to be ignored without a module, while the modifier boxes go on working.
    // So key 4 stays, and Ctrl joins Shift.
    dlg.PostMessage(ui::kMsgHookKey, 0x42, 0);
    Click(dlg.FindControl(QStringLiteral("check_flag_1")));
    ProcessEvents(20);
    dlg.Close(ui::kResultOk);
    EXPECT_EQ(dlg.KeyCode(), 4);
    EXPECT_EQ(dlg.Modifiers(), kModifierCtrl | kModifierShift);
}

TEST_F(ButtonPageTest, FireClickValuesStayInTheirRanges) {
    Open();
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
        int time, delay;
    } cases[] = {
        {"edit_time", "300", "255", 255, 2},  {"edit_time", "-5", "0", 0, 2},
        {"edit_time", "17", "17", 17, 2},     {"edit_delay", "0", "1", 0, 1},
        {"edit_delay", "999", "255", 0, 255}, {"edit_delay", "x", "1", 0, 1},
    };
    // The time is held to 0..255 and the delay to 1..255, so 300 gives 255 and -5 gives 0. Text
    // that is no number ends at the lower bound, as x gives 1 in the delay. The field not typed in
    // keeps its start value, 0 for the time or 2 for the delay.
    for (const Case& c : cases) {
        CFireClickWnd dlg;
        ASSERT_TRUE(dlg.Create(wnd.get(), QStringLiteral("ShortcutWnd")));
        dlg.ShowWindow(true);
        QWidget* field = dlg.FindControl(QLatin1String(c.field)).widget();
        ClearAndType(field, QLatin1String(c.typed));
        // The typed text is corrected when its field loses the focus, so the focus goes to the
        // other one. Index 5 is the first letter after edit_: a t means that the time was typed
        // and the delay field takes the focus; otherwise the time field does.
        Focus(dlg.FindControl(QLatin1String(c.field[5] == 't' ? "edit_delay" : "edit_time")).widget());
        EXPECT_EQ(dlg.FindControl(QLatin1String(c.field)).GetText(), QLatin1String(c.shown)) << c.typed;
        if (QString::fromLatin1(c.typed) == QLatin1String("300"))
            SaveScreenshot(dlg.GetWidget(), QStringLiteral("dialog_fire_click"));
        dlg.Close(ui::kResultOk);
        EXPECT_EQ(dlg.Time(), c.time) << c.typed;
        EXPECT_EQ(dlg.Delay(), c.delay) << c.typed;
    }

    // Through the page: a new fire click starts at 0 and 2 and stores what OK confirmed.
    profile().buttons[6].fireTime = 40;
    // The fire time of 40 just stored must not appear: slot 6 holds another function, so choosing
    // fire_click resets the parameters before the dialog opens.
    auto done = Answer(QStringLiteral("FireClickWnd"), QStringLiteral("ok_btn"), [&](QWidget* m) {
        EXPECT_EQ(In(m, "edit_time").GetText(), QStringLiteral("0"));
        EXPECT_EQ(In(m, "edit_delay").GetText(), QStringLiteral("2"));
        EXPECT_TRUE(C(QStringLiteral("disable_window_ver")).IsVisible());
        ClearAndType(In(m, "edit_time").widget(), QStringLiteral("5"));
    });
    Choose(6, "fire_click");
    ASSERT_TRUE(WaitFor([&] { return *done && profile().buttons[6].actionCode == fn::FireClick; }));
    EXPECT_EQ(profile().buttons[6].fireTime, 5);
    EXPECT_EQ(profile().buttons[6].fireDelay, 2);
    EXPECT_FALSE(C(QStringLiteral("disable_window_ver")).IsVisible());
}

TEST_F(ButtonPageTest, SelectDialogOfAnEmptyLibrarySaysSoAndKeepsTheModeInRange) {
    Open();
    CSelectMacroWnd dlg(wnd->store().macroList, wnd->store().profileList);
    dlg.SetRepeatMode(3); // one past the options
    ASSERT_TRUE(dlg.Create(wnd.get(), QStringLiteral("SelectMacroWnd")));
    dlg.ShowWindow(true);
    EXPECT_TRUE(dlg.FindControl(QStringLiteral("empty_hint")).IsVisible());
    for (const char* r : {"repeat_1", "repeat_2", "repeat_3"})
        EXPECT_FALSE(dlg.FindControl(QLatin1String(r)).IsSelected()) << r;
    // OK with no option checked gives mode 0, not the 3 that was set, and -1 for no record.
    dlg.Close(ui::kResultOk);
    EXPECT_EQ(dlg.RepeatMode(), 0);
    EXPECT_EQ(dlg.Chosen(), -1);
}

// The files are written before Open, which makes the window that reads them. The indices in the
// tests below depend on the record order: folder B lists records 2, 4 and 6 as its rows 0, 1 and
// 2; the guns of Rifles are records 1 and 2.
class SelectDialogTest : public ButtonPageTest {
  protected:
    void SetUp() override {
        ButtonPageTest::SetUp();
        // Folder A, folder B, their macros interleaved: B's third macro is record 6.
        MacroList macros;
        macros.push_back(std::make_unique<MacroData>(NewMacroFolderMarker(u"A")));
        macros.push_back(std::make_unique<MacroData>(NewMacroFolderMarker(u"B")));
        macros.push_back(std::make_unique<MacroData>(Macro(u"b", u"b one", 2)));
        macros.push_back(std::make_unique<MacroData>(Macro(u"A", u"a one", 2)));
        macros.push_back(std::make_unique<MacroData>(Macro(u"B", u"b two", 2)));
        macros.push_back(std::make_unique<MacroData>(Macro(u"A", u"a two", 2)));
        macros.push_back(std::make_unique<MacroData>(Macro(u"B", u"b three", 4)));
        macros.back()->locked = 1;
        GunList guns;
        guns.push_back(std::make_unique<GunData>(Gun(u"Rifles", u"", true)));
        guns.push_back(std::make_unique<GunData>(Gun(u"Rifles", u"AR", false, 3)));
        guns.push_back(std::make_unique<GunData>(Gun(u"Rifles", u"SMG", false, 16)));
        RecordStore files(dir.path());
        ASSERT_TRUE(files.SaveMacros(macros));
        ASSERT_TRUE(files.SaveGuns(guns));
    }
};

TEST_F(SelectDialogTest, MacroDialogPreselectsTheSlotsMacro) {
    Open();
    ASSERT_TRUE(AssignMacroToSlot(profile().buttons[9], wnd->store().macroList, 6, 1));
    auto done = Answer(QStringLiteral("SelectMacroWnd"), QStringLiteral("ok_btn"), [&](QWidget* m) {
        auto* combo = m->findChild<QComboBox*>(QStringLiteral("macro_combo"));
        Control list = In(m, "macro_list");
        // The pre-selection may come some time after the dialog is shown, hence the wait. Row 2 of
        // folder B is record 6.
        ASSERT_TRUE(WaitFor([&] { return list.GetCurSel() == 2; }, 2000));
        EXPECT_EQ(combo->currentIndex(), 1);
        EXPECT_EQ(combo->currentText(), QStringLiteral("B"));
        ASSERT_EQ(list.GetCount(), 3); // "b one" is in folder "b": names compare without case
        EXPECT_EQ(list.ItemText(2), QStringLiteral("b three"));
        EXPECT_EQ(list.ItemBkImage(2), QStringLiteral("res='skins/lock.png' dest='160,0,190,30'"));
        EXPECT_EQ(list.ItemBkImage(1), QString());
        EXPECT_TRUE(m->findChild<QRadioButton*>(QStringLiteral("repeat_2"))->isChecked());
        SaveScreenshot(m, QStringLiteral("dialog_select_macro"));
        // Another folder forgets the choice only after the pre-selection.
        PickComboItem(combo, 0);
        PickComboItem(combo, 1);
        // Row 1 of folder B is record 4, and the option repeat_3 is mode 2: the options count from
        // 1, the stored mode from 0.
        list.SelectItem(1);
        Click(m->findChild<QRadioButton*>(QStringLiteral("repeat_3")));
    });
    Choose(9, "select_macro");
    ASSERT_TRUE(WaitFor([&] { return *done; }));
    ProcessEvents();
    EXPECT_EQ(profile().buttons[9].macroIndex, 4);
    EXPECT_EQ(profile().buttons[9].repeatMode, 2);
    EXPECT_EQ(ReadName(profile().buttons[9].itemName), u"b two");
    EXPECT_EQ(Label(9).ShownText(), QStringLiteral("Macro: B-b two"));
}

TEST_F(SelectDialogTest, AChoiceNamingNoRecordIsNoChoice) {
    Open();
    ButtonData& b = profile().buttons[10];
    ASSERT_TRUE(AssignMacroToSlot(b, wnd->store().macroList, 6, 0));
    b.macroIndex = 99; // a stale index, as a foreign profile may hold
    b.repeatMode = 7;
    auto done = Answer(QStringLiteral("SelectMacroWnd"), QStringLiteral("ok_btn"), [&](QWidget* m) {
        // A fixed time rather than a condition, because the test is about a selection that must
        // not come, and a late one would otherwise be missed.
        ProcessEvents(250);
        EXPECT_EQ(In(m, "macro_list").GetCurSel(), -1);
        for (const char* r : {"repeat_1", "repeat_2", "repeat_3"})
            EXPECT_FALSE(m->findChild<QRadioButton*>(QLatin1String(r))->isChecked()) << r;
    });
    Choose(10, "select_macro");
    ASSERT_TRUE(WaitFor([&] { return *done; }));
    ProcessEvents();
    // Code, index and name are still those from the start of the test: OK without a chosen record
    // writes nothing to the slot.
    EXPECT_EQ(b.actionCode, fn::SelectMacro);
    EXPECT_EQ(b.macroIndex, 99) << "nothing committed";
    EXPECT_EQ(ReadName(b.itemName), u"b three");
}

TEST_F(SelectDialogTest, GunColourShowsOpaqueAndIsStoredRedLow) {
    Open();
    auto picked = std::make_shared<bool>(false);
    auto done = Answer(QStringLiteral("SelectGunWnd"), QStringLiteral("ok_btn"), [&](QWidget* m) {
        Control colour = In(m, "btn_gun_color");
        // The starting colour 255 is red in the low byte; the button shows it as opaque ARGB, so
        // it becomes 0xFFFF0000.
        EXPECT_EQ(colour.GetBkColor(), 0xFFFF0000u);
        Control list = In(m, "gun_list");
        ASSERT_TRUE(WaitFor([&] { return list.GetCount() == 2; }));
        list.SelectItem(1);
        // Prepared before the click, since the colour dialog is modal and has to be answered while
        // Click is still running; the flag is read right after it.
        picked = Answer(QStringLiteral("SelectColorWnd"), QStringLiteral("ok_btn"), [&](QWidget* p) {
            ClearAndType(In(p, "r_edit").widget(), QStringLiteral("0"));
            ClearAndType(In(p, "g_edit").widget(), QStringLiteral("255"));
        });
        Click(colour);
        EXPECT_TRUE(*picked);
        EXPECT_EQ(colour.GetBkColor(), 0xFF00FF00u);
        SaveScreenshot(m, QStringLiteral("dialog_select_gun"));
    });
    Click(C(QStringLiteral("button_mode_option_2")));
    Choose(17, "select_gun");
    ASSERT_TRUE(WaitFor([&] { return *done; }));
    ProcessEvents();
    const ButtonData& b = profile().buttons[17];
    EXPECT_EQ(b.actionCode, fn::SelectGun);
    // Row 1 of the list is record 2, as the folder marker in record 0 has no row.
    EXPECT_EQ(b.gunIndex, 2);
    EXPECT_EQ(static_cast<uint32_t>(b.gunColor), 0x0000FF00u);
}

TEST_F(SelectDialogTest, AssignmentsReachTheMouseWithApply) {
    InstallHookModule();
    Open();
    // Ctrl+A: the box, then the key pressed while the key field has the focus.
    auto s = Answer(QStringLiteral("ShortcutWnd"), QStringLiteral("ok_btn"), [&](QWidget* m) {
        Click(m->findChild<QCheckBox*>(QStringLiteral("check_flag_1")));
        QWidget* key = In(m, "edit_key").widget();
        Focus(key);
        QTest::keyClick(key, Qt::Key_A);
        // The captured key arrives later than keyClick returns; without this wait OK would be
        // clicked while the field is still empty.
        ASSERT_TRUE(WaitFor([&] { return In(m, "edit_key").GetText() == QStringLiteral("A"); }));
    });
    Choose(3, "shortcut");
    ASSERT_TRUE(WaitFor([&] { return *s; }));
    ProcessEvents();
    EXPECT_EQ(Label(3).ShownText(), QStringLiteral("Ctrl+A"));

    auto mdone = Answer(QStringLiteral("SelectMacroWnd"), QStringLiteral("ok_btn"), [&](QWidget* m) {
        Control list = In(m, "macro_list");
        ASSERT_TRUE(WaitFor([&] { return list.GetCount() > 0; }));
        // The folder comes first, as changing it drops the choice made in the list; only then does
        // row 2 mean record 6.
        PickComboItem(m->findChild<QComboBox*>(QStringLiteral("macro_combo")), 1);
        list.SelectItem(2); // "b three", four actions
    });
    Choose(4, "select_macro");
    ASSERT_TRUE(WaitFor([&] { return *mdone; }));

    Click(C(QStringLiteral("button_mode_option_2")));
    auto gdone = Answer(QStringLiteral("SelectGunWnd"), QStringLiteral("ok_btn"), [&](QWidget* m) {
        Control list = In(m, "gun_list");
        ASSERT_TRUE(WaitFor([&] { return list.GetCount() == 2; }));
        list.SelectItem(0); // "AR", three bullets
    });
    Choose(18, "select_gun");
    ASSERT_TRUE(WaitFor([&] { return *gdone; }));
    ProcessEvents();
    ASSERT_EQ(profile().buttons[4].actionCode, fn::SelectMacro);
    ASSERT_EQ(profile().buttons[18].actionCode, fn::SelectGun);

    Click(C(QStringLiteral("btn_apply")));
    // Both the worker's queue and the waiting ring have to be done, so that the state read next is
    // the one after the whole upload.
    ASSERT_TRUE(test::WaitUntil(
        [&] { return wnd->worker().Pending() == 0 && !C(QStringLiteral("ring_ver")).IsVisible(); }, 10000));
    // The button table is indexed by slot number, with both sets in one row. Of each block the
    // first 29 characters are compared: ten bytes of two hex digits and nine spaces, 20 + 9.
    const auto state = nlohmann::json::parse(mouse.State());
    EXPECT_EQ(state["buttonTable"][3], "00 01 04 00");
    EXPECT_EQ(state["buttonTable"][4], "09 00 01 00");
    EXPECT_EQ(state["buttonTable"][18], "08 00 04 00");
    // Macro block 1: loop count 1, then press and release of key 4 after 100 ms each.
    EXPECT_EQ(state["blocks"]["1"].get<std::string>().substr(0, 29), "00 01 0b 04 8b 04 0b 04 8b 04");
    // Gun block 5: three bullets of x -2, y 5 after 40 ms.
    EXPECT_EQ(state["blocks"]["5"].get<std::string>().substr(0, 29), "00 01 05 f0 00 fa fe 05 81 f0");
}

} // namespace
} // namespace pl
