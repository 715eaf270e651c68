// What the main window tells the user: the connection state, how an Apply ended, notices with one
// button, tooltips in the theme, the focus mark and Qt's own file dialog. Screenshots of each go
// to build/screenshots/ for a person to look at.
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>
#include <filesystem>
#include <fstream>

#include "app/msg_window.h"
#include "tests/app/main_window_fixture.h"

namespace pl {
namespace {

// Finds the box by its object name among the top-level windows, so it does not matter who opened
// it. Null means that no box is shown, which a test below uses to tell that one has closed.
QWidget* OpenBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("MsgWnd") && w->isVisible())
            return w;
    return nullptr;
}

// Renders the widget itself with grab, so nothing lying over it on the screen gets into the
// picture. The directory is made first because saving a pixmap does not create it. A null widget
// ends only this function: ASSERT_TRUE returns from Shot and the calling test goes on.
void Shot(QWidget* w, const char* name) {
    const std::string out = std::string(PL_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(out);
    ASSERT_TRUE(w);
    w->ensurePolished();
    EXPECT_TRUE(w->grab().save(QString::fromStdString(out + "/" + name + ".png")));
}

class WindowTellsTest : public MainWindowTest {
  protected:
    QString Connection() { return C("connection_label").ShownText(); }
    // A hidden label reads as the empty string, even if its old text is still set, so one
    // comparison covers both visibility and words.
    QString NoticeShown() { return C("upload_notice_label").IsVisible() ? C("upload_notice_label").ShownText() : QString(); }
    // Waits until the program is idle, so that the notice a caller reads next belongs to this
    // Apply.
    void Apply() {
        Click("btn_apply");
        ASSERT_TRUE(WaitIdle());
    }
};

TEST_F(WindowTellsTest, ConnectionStateAtAGlance) {
    Start();
    // The firmware version shows once it was read at start-up (01.05 in the test Data.ini).
    const QString withFirmware = ui::GetText(u"connection_firmware_text").arg(QStringLiteral("01.05"));
    ASSERT_TRUE(WaitUntil([&] { return Connection() == withFirmware; })) << Connection().toStdString();
    Shot(wnd->GetWidget(), "connection_connected");

    mouse.Command("unplug");
    ASSERT_TRUE(WaitUntil([&] { return Connection() == ui::GetText(u"connection_absent_text"); }));
    wnd->GetWidget()->showNormal(); // removal minimises without a notification area
    Shot(wnd->GetWidget(), "connection_absent");

    // Plugged in again, but this user may not open it: told once, with the install line.
    QString detail;
    bool oneButton = false;
    // Set up before the mouse is plugged in, because the box opens on its own while the test waits
    // further down. What the checks need is copied into locals here, as the box is closed again by
    // the time they run.
    boxes.WhileNextOpen([&] {
        QWidget* box = OpenBox();
        ASSERT_TRUE(box);
        detail = box->findChild<QLabel*>(QStringLiteral("label_detail"))->text();
        oneButton = box->findChild<QWidget*>(QStringLiteral("cancel_btn"))->isHidden();
        Shot(box, "permission_notice");
    });
    // The refusal has to be in place before the plug, otherwise the program would find a mouse it
    // may open.
    mouse.Command("deny");
    mouse.Command("plug");
    ASSERT_TRUE(WaitUntil([&] { return Connection() == ui::GetText(u"connection_no_permission_text"); }));
    // Both conditions matter: the count says that the box was seen, and its absence that the
    // callback is over, so detail and oneButton hold their final values.
    ASSERT_TRUE(WaitUntil([&] { return boxes.Seen().size() == 1 && OpenBox() == nullptr; }));
    EXPECT_EQ(boxes.Seen()[0], QStringLiteral("device_no_permission_text"));
    EXPECT_TRUE(oneButton);
    EXPECT_EQ(detail, wnd->UdevInstallLine());
    EXPECT_TRUE(detail.startsWith(QStringLiteral("sudo install -m 0644 ")));
    EXPECT_TRUE(detail.contains(QString::fromStdString(dir.path()) + QStringLiteral("udev/70-pointlark.rules")));
    EXPECT_TRUE(C("connection_label").widget()->toolTip().contains(detail));
    wnd->GetWidget()->showNormal();
    Shot(wnd->GetWidget(), "connection_no_permission");
    mouse.Command("unplug");
    mouse.Command("plug");
    // That no second box comes cannot be waited for, so the loop runs for a fixed time while the
    // mouse, still denied, is plugged in again.
    test::Pump(1200);
    EXPECT_EQ(boxes.Seen().size(), 1u); // once

    // Allowed again: connected (the version is read only at start-up).
    mouse.Command("unplug");
    mouse.Command("allow");
    mouse.Command("plug");
    EXPECT_TRUE(WaitUntil([&] { return Connection() == ui::GetText(u"connection_connected_text"); }));
}

TEST_F(WindowTellsTest, StartingWithoutMouseTellsNotConnected) {
    Start(false);
    EXPECT_EQ(Connection(), ui::GetText(u"connection_absent_text"));
    EXPECT_EQ(C("connection_label").widget()->property("state").toString(), QStringLiteral("absent"));
}

TEST_F(WindowTellsTest, InstallLineIsQuotedForTheShell) {
    Start(false);
    const QString line = wnd->UdevInstallLine();
    // The && chain runs a step only if the one before it succeeded. The rules are reloaded before
    // the trigger, so that the trigger applies the new ones.
    EXPECT_TRUE(line.endsWith(QStringLiteral(
        " /etc/udev/rules.d/ && sudo udevadm control --reload-rules && sudo udevadm trigger")));
    // The test directory has only safe characters: no quotes.
    EXPECT_FALSE(line.contains(QLatin1Char('\'')));
}

TEST_F(WindowTellsTest, ApplyTellsWrittenOrSavedWithoutMouse) {
    Start();
    Apply();
    EXPECT_EQ(NoticeShown(), ui::GetText(u"upload_written_text"));
    Shot(wnd->GetWidget(), "apply_written");
    // It goes after a few seconds.
    wnd->SendMessage(ui::kWmTimer, kUploadNoticeTimer, 0);
    // The timer message was sent by hand, so the test need not wait for the real timer, and the
    // notice has to be gone as soon as that call returns.
    EXPECT_EQ(NoticeShown(), QString());

    mouse.Command("unplug");
    // Apply must come after the program has noticed the removal; before that it could still take
    // the mouse for connected. State 2 follows the unplug here, state 1 a plugged-in mouse.
    ASSERT_TRUE(WaitUntil([&] { return wnd->connection().DeviceState() == 2; }));
    wnd->GetWidget()->showNormal();
    Apply();
    EXPECT_EQ(NoticeShown(), ui::GetText(u"upload_not_connected_text"));
    EXPECT_TRUE(boxes.Seen().empty()); // no modal box for it
    Shot(wnd->GetWidget(), "apply_no_mouse");
    // Saved all the same.
    EXPECT_EQ(Profiles().size(), sizeof(ProfileData));

    // Reset tells the same way.
    mouse.Command("plug");
    ASSERT_TRUE(WaitUntil([&] { return wnd->connection().DeviceState() == 1 && wnd->connection().LinkReady(); }));
    Click("btn_reset_profile"); // confirmed by the box watcher
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(NoticeShown(), ui::GetText(u"upload_written_text"));
}

TEST_F(WindowTellsTest, ApplyTellsWhenTheMouseRefused) {
    // The mouse has another link key: it refuses every report it cannot check.
    std::ifstream in(dir.file("Data.ini"));
    std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto at = ini.find("Password=");
    ASSERT_NE(at, std::string::npos);
    // The nine characters of Password= are skipped, so the X becomes the first character of the
    // value: Password=abc would turn into Password=Xabc.
    ini.insert(at + 9, "X");
    // Only the mouse's copy is changed; Data.ini stays as it was. The unnamed stream is closed at
    // the end of the statement, so the file is complete before the mouse starts.
    std::ofstream(dir.file("mouse.ini")) << ini;
    test::VirtualMouseOptions o;
    o.socket = dir.file("mouse.sock");
    o.ini = dir.file("mouse.ini");
    ASSERT_TRUE(mouse.Start(o)) << mouse.error();
    // Set before OpenWindow, so that the socket path is in the environment when the program looks
    // for the mouse.
    setenv("KESTRUN_VIRTUAL_MOUSE", o.socket.c_str(), 1);
    OpenWindow();
    Apply();
    const UploadResult result = wnd->worker().LastResult();
    EXPECT_EQ(result.outcome, UploadOutcome::Refused);
    EXPECT_GT(result.refused, 0);
    EXPECT_EQ(NoticeShown(), ui::GetText(u"upload_refused_text").arg(result.refused));
    Shot(wnd->GetWidget(), "apply_refused");
    EXPECT_EQ(C("upload_notice_label").widget()->property("state").toString(), QStringLiteral("error"));
}

// Notice and MsgBox are tried with one key each. MessageFor decides by the key: the two texts that
// only inform get one button, while the deletion and a made-up key get two, so an unknown text
// counts as a question.
TEST_F(WindowTellsTest, NoticesOfferOneButtonQuestionsTwo) {
    Start(false);
    struct Case {
        int kind; // 0 Notice, 1 MsgBox, 2 MessageFor
        const char* key;
        bool cancelShown;
    } cases[] = {
        {0, "no_connect_device_text", false},
        {1, "delete_profile_text", true},
        {2, "no_name_text", false},
        {2, "one_left_click_text", false},
        {2, "delete_macro_text", true},
        {2, "some_new_question_text", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.key);
        bool cancel = false, covered = false;
        boxes.WhileNextOpen([&] {
            cancel = !OpenBox()->findChild<QWidget*>(QStringLiteral("cancel_btn"))->isHidden();
            covered = C("disable_window_ver").IsVisible();
        });
        const QString title = QStringLiteral("warning_title_text"), text = QString::fromLatin1(k.key);
        if (k.kind == 0)
            Notice(wnd.get(), title, text);
        else if (k.kind == 1)
            MsgBox(wnd.get(), title, text);
        else
            MessageFor(wnd.get(), title, text);
        EXPECT_EQ(cancel, k.cancelShown);
        EXPECT_TRUE(covered);
        EXPECT_FALSE(C("disable_window_ver").IsVisible());
    }
}

TEST_F(WindowTellsTest, TooltipsShowTextsInTheirOwnLook) {
    Start();
    // "+" shows as it stands; its tooltip is still a language key.
    QWidget* add = C("btn_add_profile").widget();
    EXPECT_EQ(add->toolTip(), ui::GetText(u"add_profile_text"));
    // If the lookup handed back the key for want of a text, both sides of the check above would be
    // equal; this one would still fail.
    EXPECT_NE(add->toolTip(), QStringLiteral("add_profile_text"));
    auto* edit = C("edit_profile_name").as<QLineEdit>();
    EXPECT_EQ(edit->placeholderText(), ui::GetText(u"profile_name_placeholder_text"));
    EXPECT_EQ(edit->toolTip(), ui::GetText(u"profile_name_tip_text"));

    QToolTip::showText(add->mapToGlobal(QPoint(10, 40)), add->toolTip(), add);
    QWidget* tip = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        // Qt's tooltip widget is a private class, so it is recognised by its class name among the
        // top-level windows.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        return tip != nullptr;
    }));
    // The tooltip's own rule, not the button's 13 pt symbol font.
    EXPECT_DOUBLE_EQ(tip->font().pointSizeF(), 9.5);
    Shot(tip, "tooltip");
    QToolTip::hideText();
}

TEST_F(WindowTellsTest, FocusMarkShowsOnTheFocusedControl) {
    Start();
    QWidget* apply = C("btn_apply").widget();
    QWidget* reset = C("btn_reset_profile").widget();
    // Qt reports hasFocus only in the active window, so activation comes before the focus is set.
    // The picture without the mark is taken after it, so that activation itself does not count as
    // a difference.
    wnd->BringToFront();
    ASSERT_TRUE(WaitUntil([&] { return wnd->GetWidget()->isActiveWindow(); }));
    const QImage before = reset->grab().toImage();
    reset->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitUntil([&] { return reset->hasFocus(); }));
    const QImage after = reset->grab().toImage();
    // The border row in the middle of the top edge changes colour.
    const QPoint edge(reset->width() / 2, 0);
    EXPECT_NE(before.pixel(edge), after.pixel(edge));
    EXPECT_NE(apply, nullptr);
    Shot(C("profile_strip").widget(), "focus_mark");
}

TEST_F(WindowTellsTest, FileDialogKeepsItsLayoutUnderTheTheme) {
    Start(false);
    ui::FileDialogRequest r;
    r.title = ui::GetText(u"import_profile_text");
    r.filter = QStringLiteral("Profile Data (*.pbin *.PBIN)");
    r.startDir = QString::fromStdString(dir.file("Data"));
    auto dialog = ui::MakeFileDialog(wnd->GetWidget(), r, false);
    dialog->setOption(QFileDialog::DontUseNativeDialog, true); // the themed widget dialog
    dialog->resize(640, 420);
    dialog->show();
    ASSERT_TRUE(WaitUntil([&] { return dialog->isVisible(); }));
    test::Pump(50);
    auto* lookIn = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    ASSERT_NE(lookIn, nullptr);
    EXPECT_GE(lookIn->width(), 200);
    // Hidden buttons are passed over because their width says nothing about the visible layout.
    // Wide buttons would take the room from the folder box, which is why both are measured.
    for (QToolButton* b : dialog->findChildren<QToolButton*>())
        if (b->isVisible())
            EXPECT_LE(b->width(), 40) << b->objectName().toStdString();
    Shot(dialog.get(), "file_dialog");
}

} // namespace
} // namespace pl
