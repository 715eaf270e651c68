#pragma once
// The main window over a temporary program directory, with a spawned virtual mouse.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <QtWidgets/QPushButton>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "device/connection.h"
#include "device/upload_worker.h"
#include "platform/pointer_settings.h"
#include "storage/record_store.h"
#include "tests/app/app_test_support.h"
#include "tests/device/virtual_mouse_fixture.h"
#include "ui/file_dialogs.h"
#include "ui/language.h"
#include "ui/menu.h"
#include "ui/messages.h"
#include "ui/toolkit.h"

namespace pl {

using test::App;
using test::WaitUntil;

inline QString Name(const ProfileData& p) {
    return QString::fromStdU16String(ReadName(p.profileName));
}

class MainWindowTest : public ::testing::Test {
  public:
    void SetUp() override { App(); }
    void TearDown() override {
        wnd.reset();
        test::Pump(20);
        ui::SetFileDialogs(nullptr);
        if (mouse.running())
            mouse.Stop();
        unsetenv("KESTRUN_VIRTUAL_MOUSE");
    }

    // Starts the virtual mouse (unless withMouse is false) and the window over `dir`.
    void Start(bool withMouse = true, const std::string& firmware = "") {
        if (withMouse) {
            test::VirtualMouseOptions o;
            o.socket = dir.file("mouse.sock");
            o.ini = dir.file("Data.ini");
            o.firmware = firmware;
            ASSERT_TRUE(mouse.Start(o)) << mouse.error();
        }
        setenv("KESTRUN_VIRTUAL_MOUSE", dir.file(withMouse ? "mouse.sock" : "none.sock").c_str(), 1);
        OpenWindow();
    }
    void OpenWindow() {
        ui::InitToolkit({QString::fromStdString(dir.file("res")), true});
        ui::SetFileDialogs(&dialogs);
        CMainWnd::Options o;
        o.exeDirectory = dir.path();
        o.pointer = &pointer;
        o.quitOnDestroy = false; // QCoreApplication::exit would end every later modal run
        wnd = std::make_unique<CMainWnd>(o);
        ASSERT_TRUE(wnd->Create(nullptr, QString(), ui::kWindowNormal));
        wnd->ShowWindow(true);
    }
    nlohmann::json MouseState() { return nlohmann::json::parse(mouse.State()); }
    ui::Control C(const char* name) { return wnd->FindControl(QString::fromLatin1(name)); }
    void Click(const char* name) {
        auto* b = C(name).as<QPushButton>();
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    RecordStore& store() { return wnd->store(); }
    bool Busy() { return C("ring_ver").IsVisible(); }
    // Waits for the uploads this test asked for, then for the busy indicator.
    bool WaitIdle() {
        return WaitUntil([&] { return wnd->worker().Pending() == 0 && !Busy(); });
    }
    // A record file as it is once the saves requested so far are written.
    std::string Saved(const std::string& name) {
        if (wnd)
            store().WaitForSaves();
        return dir.ReadFile(name);
    }
    std::string Profiles() { return Saved("Data/profile.bin"); }

    test::ProgramDir dir;
    test::VirtualMouseProcess mouse;
    test::BoxWatcher boxes;
    ui::ScriptedFileDialogs dialogs;
    RecordingPointerSettings pointer;
    std::unique_ptr<CMainWnd> wnd;
};

} // namespace pl
