// What the mouse reports by itself reaches the window through the module's monitor: DPI stage
// (with the popup), report rate, button set, removal and arrival; and the firmware prompt.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/dpi_popup.h"
#include "settings/sensor_tables.h"
#include "tests/app/main_window_fixture.h"

namespace pl {
namespace {

class DeviceEventsTest : public MainWindowTest {
  protected:
    QString PopupText() { return wnd->dpiPopup() ? wnd->dpiPopup()->Text() : QString(); }
};

TEST_F(DeviceEventsTest, DpiStageShowsOnePopupWithTheStageLevel) {
    Start();
    std::vector<int> selected;
    wnd->connection().displayHooks().selectDpiStage = [&](int n) { selected.push_back(n); };
    ProfileData& p = *store().currentProfile;
    ASSERT_EQ(mouse.Command("dpi 4").rfind("ok", 0), 0u);
    ASSERT_TRUE(WaitUntil([&] { return wnd->dpiPopup() != nullptr; }));
    EXPECT_EQ(p.dpiStage, 3);
    EXPECT_EQ(PopupText(), QStringLiteral("DPI :") +
                               QString::fromStdString(DpiText(wnd->config().SensorId, p.dpiLevel[3])));
    CDPIMsg* first = wnd->dpiPopup();
    EXPECT_EQ(first->GetWidget()->geometry(), QRect(20, 20, 150, 150));
    EXPECT_EQ(first->FindControl(QStringLiteral("dpi_value_label")).ShownText(), PopupText());

    // A second change within two seconds replaces the text of the same popup.
    mouse.Command("dpi 2");
    ASSERT_TRUE(WaitUntil([&] { return p.dpiStage == 1; }));
    // The popup follows through a posted message: wait for its text rather than assume it is there.
    const QString second = QStringLiteral("DPI :") +
                           QString::fromStdString(DpiText(wnd->config().SensorId, p.dpiLevel[1]));
    EXPECT_TRUE(WaitUntil([&] { return PopupText() == second; })) << PopupText().toStdString();
    EXPECT_EQ(wnd->dpiPopup(), first);
    EXPECT_EQ(selected, (std::vector<int>{4, 2}));
    int popups = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("DPIWnd") && w->isVisible())
            ++popups;
    EXPECT_EQ(popups, 1);

    // Timer 52 closes it.
    EXPECT_TRUE(WaitUntil([&] { return wnd->dpiPopup() == nullptr; }, 4000));
    // The change is stored, not uploaded.
    std::string bytes = Profiles();
    ProfileData saved;
    std::memcpy(&saved, bytes.data(), sizeof saved);
    EXPECT_EQ(saved.dpiStage, 1);
}

TEST_F(DeviceEventsTest, WindowClosesWithThePopupOpen) {
    Start();
    wnd->PostMessage(ui::kMsgDpiPopup, 0, 40);
    ASSERT_TRUE(WaitUntil([&] { return wnd->dpiPopup() != nullptr; }));
    EXPECT_EQ(PopupText(),
              QStringLiteral("DPI :") + QString::fromStdString(DpiText(wnd->config().SensorId, 40)));
    wnd.reset();
    test::Pump(50);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("DPIWnd"));
}

TEST_F(DeviceEventsTest, DpiChangeRightAfterThePopupClosedShowsANewOne) {
    Start();
    wnd->PostMessage(ui::kMsgDpiPopup, 0, 40);
    ASSERT_TRUE(WaitUntil([&] { return wnd->dpiPopup() != nullptr; }));
    CDPIMsg* first = wnd->dpiPopup();
    // Timer 52 closes the popup; a change comes before the closed popup is destroyed.
    wnd->SendMessage(ui::kWmTimer, kDpiPopupTimer, 0);
    wnd->SendMessage(ui::kMsgDpiPopup, 0, 60);
    const QString expected = QStringLiteral("DPI :") + QString::fromStdString(DpiText(wnd->config().SensorId, 60));
    test::Pump(50);
    ASSERT_NE(wnd->dpiPopup(), nullptr);
    EXPECT_NE(wnd->dpiPopup(), first);
    EXPECT_EQ(PopupText(), expected);
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("DPIWnd") && w->isVisible())
            ++shown;
    EXPECT_EQ(shown, 1);
    // The window may go while the old one is still being destroyed.
    wnd->SendMessage(ui::kWmTimer, kDpiPopupTimer, 0);
    wnd->SendMessage(ui::kMsgDpiPopup, 0, 40);
    wnd.reset();
    test::Pump(50);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_NE(w->objectName(), QStringLiteral("DPIWnd"));
}

TEST_F(DeviceEventsTest, ReportRateAndButtonSet) {
    Start();
    std::vector<int> rates, sets;
    wnd->connection().displayHooks().selectReportRate = [&](int n) { rates.push_back(n); };
    wnd->connection().displayHooks().showButtonSet = [&](int n) { sets.push_back(n); };
    ProfileData& p = *store().currentProfile;
    p.reportRate = 0;
    mouse.Command("rate 3"); // no such rate: ignored
    mouse.Command("rate 2");
    ASSERT_TRUE(WaitUntil([&] { return p.reportRate == 2; }));
    mouse.Command("mode 2");
    ASSERT_TRUE(WaitUntil([&] { return p.buttonMode == 1; }));
    EXPECT_EQ(rates, std::vector<int>{3});
    EXPECT_EQ(sets, std::vector<int>{1});
    // Messages the mouse does not send: an unknown class, and an arrival while connected.
    wnd->PostMessage(ui::kMsgDeviceEvent, 0x0900, 1);
    wnd->PostMessage(ui::kMsgDeviceChange, 1, 0);
    test::Pump(700);
    EXPECT_EQ(p.reportRate, 2);
    EXPECT_EQ(wnd->connection().DeviceState(), 1);
    EXPECT_TRUE(wnd->IsVisible());
}

TEST_F(DeviceEventsTest, RemovalHidesAndArrivalReconnects) {
    Start();
    mouse.Command("unplug");
    ASSERT_TRUE(WaitUntil([&] { return wnd->connection().DeviceState() == 2; }));
    EXPECT_FALSE(wnd->connection().LinkReady());
    if (ui::TrayIcon::IsAvailable()) {
        EXPECT_FALSE(wnd->IsVisible());
    } else {
        EXPECT_TRUE(WaitUntil([&] { return wnd->IsMinimized(); }));
    }
    wnd->PostMessage(ui::kMsgTrayIcon, 0, ui::kTrayLeftButtonUp);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Seen().size() == 1; }));
    EXPECT_EQ(boxes.Seen()[0], QStringLiteral("no_connect_device_text"));

    // The window keeps handling events during the settling time after an arrival.
    mouse.Command("plug");
    ASSERT_TRUE(WaitUntil([&] { return wnd->connection().ArrivalPending(); }));
    EXPECT_EQ(wnd->connection().DeviceState(), 2);
    ASSERT_TRUE(WaitUntil([&] { return wnd->connection().LinkReady(); }));
    EXPECT_EQ(wnd->connection().DeviceState(), 1);
    wnd->PostMessage(ui::kMsgTrayIcon, 0, ui::kTrayLeftButtonUp);
    EXPECT_TRUE(WaitUntil([&] { return wnd->IsVisible() && !wnd->IsMinimized(); }));
    EXPECT_EQ(boxes.Seen().size(), 1u);
    // Uploads work again.
    store().currentProfile->reportRate = 1;
    Click("btn_apply");
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(MouseState()["reportInterval"], 4);
}

TEST_F(DeviceEventsTest, UploadWhileRemovedOnlySaves) {
    Start();
    mouse.Command("unplug");
    ASSERT_TRUE(WaitUntil([&] { return wnd->connection().DeviceState() == 2; }));
    store().currentProfile->reportRate = 1;
    Click("btn_apply");
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(MouseState()["confirmationSeen"].get<bool>());
    EXPECT_EQ(std::memcmp(&store().appliedCopy, store().currentProfile, sizeof(ProfileData)), 0);
}

class FirmwareTest : public MainWindowTest {
  protected:
    // An updater that leaves a mark, so the test sees it was started.
    void InstallUpdater() {
        std::filesystem::create_directories(dir.file("Update"));
        const std::string path = dir.file("Update/Quillon");
        std::ofstream(path) << "#!/bin/sh\ntouch \"$(dirname \"$0\")/started\"\n";
        ::chmod(path.c_str(), 0755);
    }
    bool UpdaterStarted() { return std::filesystem::exists(dir.file("Update/started")); }
};

// The check runs on the worker after start-up; its prompt comes once the window is up.
TEST_F(FirmwareTest, DecliningTheUpdateKeepsRunning) {
    InstallUpdater();
    boxes.Answer({0});
    Start(true, "09.09");
    ASSERT_TRUE(WaitUntil([&] { return boxes.Seen().size() == 1; }));
    EXPECT_EQ(boxes.Seen(), std::vector<QString>{QStringLiteral("update_fw_text")});
    test::Pump(200);
    EXPECT_FALSE(wnd->UpdaterStarted());
    EXPECT_TRUE(wnd->IsCreated());
    EXPECT_FALSE(UpdaterStarted());
}

TEST_F(FirmwareTest, ConfirmingStartsTheUpdaterAndEnds) {
    InstallUpdater();
    Start(true, "09.09");
    EXPECT_TRUE(WaitUntil([&] { return UpdaterStarted(); }));
    EXPECT_TRUE(wnd->UpdaterStarted());
    EXPECT_TRUE(WaitUntil([&] { return !wnd->IsCreated(); }));
}

TEST_F(FirmwareTest, MissingUpdaterIsToldAndTheProgramRuns) {
    Start(true, "09.09");
    ASSERT_TRUE(WaitUntil([&] { return boxes.Seen().size() == 2; }));
    EXPECT_EQ(boxes.Seen(), (std::vector<QString>{QStringLiteral("update_fw_text"),
                                                  QStringLiteral("updater_missing_text")}));
    EXPECT_FALSE(wnd->UpdaterStarted());
    EXPECT_TRUE(wnd->IsCreated());
    EXPECT_EQ(wnd->connection().DeviceState(), 1);
}

TEST_F(FirmwareTest, MatchingVersionAsksNothing) {
    Start(true, "01.05");
    // An upload queued behind the check has run: the check is over.
    Click("btn_apply");
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(boxes.Seen().empty());
}

} // namespace
} // namespace pl
