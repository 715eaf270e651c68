// The program's main window on the offscreen platform, with the real device module talking to a
// spawned virtual mouse.
#include "tests/app/main_window_fixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/dpi_popup.h"
#include "device/connection.h"
#include "device/upload_worker.h"
#include "platform/pointer_settings.h"
#include "storage/record_store.h"
#include "tests/app/app_test_support.h"
#include "tests/app/url_recorder.h"
#include "tests/device/virtual_mouse_fixture.h"
#include "ui/file_dialogs.h"
#include "ui/language.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/toolkit.h"
#include "ui/tray_icon.h"

namespace pl {
namespace {

TEST_F(MainWindowTest, StartsConnectedWithItsDataAndPages) {
    Start();
    EXPECT_EQ(wnd->GetWidget()->windowTitle(), ui::GetText(u"mouse_name_text"));
    EXPECT_EQ(wnd->connection().DeviceState(), 1);
    EXPECT_TRUE(wnd->connection().LinkReady());
    EXPECT_TRUE(boxes.Seen().empty());
    // Saved() waits for the requested saves first, so these sizes are final. The profile file
    // holds one ProfileData, matching the single entry in the combo box below.
    EXPECT_EQ(Saved("Data/Data.bin").size(), 8u);
    EXPECT_EQ(Profiles().size(), sizeof(ProfileData));
    EXPECT_FALSE(std::filesystem::exists(dir.file("Data/macro.bin")));
    EXPECT_EQ(C("profile_combo").GetCount(), 1);
    EXPECT_EQ(C("edit_profile_name").GetText(), Name(*store().currentProfile));
    EXPECT_FALSE(Busy());
    EXPECT_FALSE(C("disable_window_ver").IsVisible());
    for (const char* page : {"ButtonPage", "PerformancePage", "LightPage", "MacroPage", "GunPage"})
        EXPECT_EQ(wnd->PM().GetVirtualWnd(QString::fromLatin1(page)), wnd->page(QString::fromLatin1(page)))
            << page;
    // The start-up register rewrite reached the mouse.
    EXPECT_TRUE(
        WaitUntil([&] { return !mouse.LogLines().empty() || MouseState()["accepted"].get<int>() > 0; }));
}

TEST_F(MainWindowTest, ScreenshotForAPerson) {
    Start();
    Click("performance_btn");
    test::Pump(50);
    const QImage shot = wnd->GetWidget()->grab().toImage();
    // Stops here on a wrong size: the pixels read below, at (20, 20) and (400, 530), must lie
    // inside the 800 by 572 image.
    ASSERT_EQ(shot.size(), QSize(800, 572));
    // Not one flat colour: the skin and theme were applied.
    EXPECT_NE(shot.pixel(20, 20), shot.pixel(400, 530));
    const std::string out = std::string(PL_BIN_DIR) + "/../screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(shot.save(QString::fromStdString(out + "/main_window.png")));
}

TEST_F(MainWindowTest, PageNavigation) {
    Start();
    auto* config = C("config_tab").as<QStackedWidget>();
    auto* main = C("main_tab").as<QStackedWidget>();
    ASSERT_TRUE(config && main);
    struct Step {
        const char* button;
        int config, main;
    } steps[] = {
        {"light_btn", 0, 2}, {"macro_btn", 1, 2},       {"key_btn", 0, 0},
        {"gun_btn", 2, 0},   {"performance_btn", 0, 1}, {"macro_btn", 1, 1},
    };
    // The steps share one window, so each starts from what the earlier ones left. macro_btn
    // changes the config stack alone: after light_btn the main stack stays at 2, after
    // performance_btn it stays at 1.
    for (const Step& s : steps) {
        Click(s.button);
        EXPECT_EQ(config->currentIndex(), s.config) << s.button;
        EXPECT_EQ(main->currentIndex(), s.main) << s.button;
    }
}

TEST_F(MainWindowTest, ExitButtonHidesAndTrayClickRestores) {
    // Set before Start() so that the window is created with this answer. The override outlives the
    // window, and the nullopt at the end withdraws it for later tests.
    ui::TrayIcon::OverrideAvailable(true);
    Start();
    Click("exit_btn");
    EXPECT_FALSE(wnd->IsVisible());
    EXPECT_TRUE(wnd->GetWidget() != nullptr); // still running
    wnd->PostMessage(ui::kMsgTrayIcon, 0, ui::kTrayLeftButtonUp);
    EXPECT_TRUE(WaitUntil([&] { return wnd->IsVisible() && !wnd->IsMinimized(); }));
    EXPECT_TRUE(boxes.Seen().empty());
    ui::TrayIcon::OverrideAvailable(std::nullopt);
}

TEST_F(MainWindowTest, WithoutNotificationAreaClosingQuitsAndExitIsInTheProfileMenu) {
    ui::TrayIcon::OverrideAvailable(false);
    Start();
    // The icon is made anyway (it shows once an area appears).
    EXPECT_TRUE(wnd->tray().IsCreated());
    Click("exit_btn");
    EXPECT_TRUE(WaitUntil([&] { return wnd->GetWidget() == nullptr; })); // destroyed: the program ends
    // Called by hand to drop the first window and stop its mouse, because Start() launches both
    // again in the same directory. The test framework's own call at the end then does the same for
    // the second pair.
    TearDown();

    Start();
    Click("btn_menu_profile");
    ASSERT_NE(wnd->openMenu(), nullptr);
    EXPECT_TRUE(wnd->openMenu()->HasItem(QStringLiteral("exit")));
    wnd->DispatchMenuCommand(QStringLiteral("exit"));
    EXPECT_TRUE(WaitUntil([&] { return wnd->GetWidget() == nullptr; }));
    ui::TrayIcon::OverrideAvailable(std::nullopt);
}

TEST_F(MainWindowTest, HidingChoosesByTheNotificationAreaOfThatMoment) {
    ui::TrayIcon::OverrideAvailable(false);
    Start(false);
    wnd->ShowAtStart(false); // no mouse, no notification area: the window shows its state
    EXPECT_TRUE(wnd->IsVisible());
    EXPECT_FALSE(wnd->IsMinimized());
    EXPECT_EQ(C("connection_label").ShownText(), ui::GetText(u"connection_absent_text"));
    EXPECT_TRUE(wnd->tray().IsCreated());
    wnd->HideToTray();
    EXPECT_TRUE(WaitUntil([&] { return wnd->IsMinimized(); })); // never hidden without an area
    // The panel came up later: the same icon is there now, and hiding hides.
    ui::TrayIcon::OverrideAvailable(true);
    // Undoes the minimising, so the second hide starts from a normal window. The window is not
    // created anew in between: the notification area is asked for at each hide, not remembered
    // from start-up.
    wnd->GetWidget()->showNormal();
    wnd->HideToTray();
    EXPECT_FALSE(wnd->IsVisible());
    ui::TrayIcon::OverrideAvailable(std::nullopt);
}

TEST_F(MainWindowTest, WithoutMouseTheNoDeviceBoxOpensOnce) {
    Start(false);
    EXPECT_EQ(wnd->connection().DeviceState(), 0);
    int openMeanwhile = 0;
    // Registered before the request that opens the box. BoxWatcher runs it while the box is on
    // screen and queues the OK click only after it returns, so the three extra requests all meet
    // an open box.
    boxes.WhileNextOpen([&] {
        // Clicked again, chosen from the menu, or a second start while it is open: still one box.
        wnd->PostMessage(ui::kMsgTrayIcon, 0, ui::kTrayLeftButtonUp);
        wnd->DispatchMenuCommand(QStringLiteral("Configuration"));
        wnd->PostMessage(ui::kMsgWakeUp);
        // Posted messages are handled only when events run, so without this pass the count would
        // be taken before they had an effect.
        test::Pump(100);
        openMeanwhile = boxes.OpenCount();
    });
    wnd->PostMessage(ui::kMsgTrayIcon, 0, ui::kTrayLeftButtonUp);
    // The text is recorded as soon as the box opens, so the wait also asks for the box to be
    // closed. Otherwise the next request could meet the old one.
    ASSERT_TRUE(WaitUntil([&] { return !boxes.Seen().empty() && !wnd->NoDeviceBoxOpen(); }));
    EXPECT_EQ(openMeanwhile, 1);
    EXPECT_EQ(boxes.Seen(), std::vector<QString>{QStringLiteral("no_connect_device_text")});
    // Each later request shows it again.
    wnd->PostMessage(ui::kMsgWakeUp);
    EXPECT_TRUE(WaitUntil([&] { return boxes.Seen().size() == 2; }));
}

TEST_F(MainWindowTest, MenuCommandsIgnoreLetterCase) {
    Start();
    std::vector<QString> buttonChoices, macroOps;
    wnd->buttonMenuCommand = [&](const QString& n) { buttonChoices.push_back(n); };
    wnd->macroLibraryCommand = [&](const QString& n) { macroOps.push_back(n); };
    wnd->DispatchMenuCommand(QStringLiteral("EXPORT_Profile")); // cancelled save dialog
    ASSERT_EQ(dialogs.Requests().size(), 1u);
    EXPECT_TRUE(dialogs.Requests()[0].save);
    // Commands go to a hook by kind and arrive in lower case: Import_Macro reaches
    // macroLibraryCommand as import_macro, while dpi_up reaches buttonMenuCommand. Each list is
    // compared whole, so a command passed to both hooks, or the export above, would show up.
    wnd->DispatchMenuCommand(QStringLiteral("Import_Macro"));
    wnd->DispatchMenuCommand(QStringLiteral("dpi_up"));
    EXPECT_EQ(macroOps, std::vector<QString>{QStringLiteral("import_macro")});
    EXPECT_EQ(buttonChoices, std::vector<QString>{QStringLiteral("dpi_up")});
    // The tray menu's items arrive as menu commands.
    wnd->PostMessage(ui::kMsgTrayIcon, 0, ui::kTrayRightButtonUp);
    ASSERT_TRUE(WaitUntil([&] { return wnd->openMenu() && wnd->openMenu()->IsOpen(); }));
    EXPECT_TRUE(wnd->openMenu()->HasItem(QStringLiteral("exit")));
    ASSERT_TRUE(wnd->openMenu()->Trigger(QStringLiteral("exit")));
    EXPECT_TRUE(WaitUntil([&] { return !wnd->IsCreated(); }));
}

TEST_F(MainWindowTest, LogoOpensOnlyWebAddresses) {
    Start();
    test::UrlRecorder rec;
    // The schemes that must not open get the recorder too: if one of them were opened, it would be
    // counted here and not handed to a program on the desktop.
    const char* const schemes[] = {"http", "https", "file", "javascript", "mailto"};
    for (const char* scheme : schemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &rec, "open");
    struct Case {
        const char* text;
        bool opens;
    } cases[] = {
        {"https://example.org/mouse", true},   {"http://example.org", true},   {"", false},
        {"file:///etc/passwd", false},         {"javascript:alert(1)", false}, {"/usr/bin/xterm", false},
        {"mailto:someone@example.org", false},
    };
    for (const Case& k : cases) {
        rec.opened.clear();
        // The address comes from the language text website_text, so each case loads a one-entry
        // language in place of the current one.
        ui::CurrentLanguage().LoadFromString(
            QStringLiteral("<language name=\"t\"><text key=\"website_text\">%1</text></language>")
                .arg(QString::fromLatin1(k.text)));
        Click("logo_btn");
        EXPECT_EQ(rec.opened.size(), k.opens ? 1u : 0u) << k.text;
        // A failed EXPECT does not end the test, so the list is checked again before its first
        // element is read.
        if (k.opens && !rec.opened.empty()) {
            EXPECT_EQ(rec.opened[0].toString(), QString::fromLatin1(k.text));
        }
    }
    // QDesktopServices keeps the pointer to rec, a local object, so the handlers are withdrawn
    // before it goes out of scope.
    for (const char* scheme : schemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    // The current language is shared state; the real file is loaded again so that the last case's
    // single text does not stay in use.
    ui::LoadLanguage(QString::fromStdString(dir.file("Language/lan.xml")));
}

} // namespace
} // namespace pl
