#pragma once
// The real main window with the performance and lighting pages over a temporary program
// directory (its Data.ini keys chosen per test), with or without a spawned virtual mouse.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stdlib.h>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <map>
#include <memory>
#include <string>

#include "app/main_window.h"
#include "device/upload_worker.h"
#include "platform/pointer_settings.h"
#include "settings/light_page.h"
#include "settings/performance_page.h"
#include "storage/record_store.h"
#include "tests/app/app_test_support.h"
#include "tests/device/virtual_mouse_fixture.h"
#include "ui/testing/gui_test_base.h"
#include "ui/toolkit.h"

namespace pl {

inline QString Numbered(const char* pattern, int n) {
    return QString::asprintf(pattern, n);
}

class PagesTest : public ui::test::GuiTestBase {
  protected:
    void SetUp() override {
        GuiTestBase::SetUp();
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        wnd.reset();
        ProcessEvents(20);
        if (mouse.running())
            mouse.Stop();
        unsetenv("KESTRUN_VIRTUAL_MOUSE");
        dir.reset();
        GuiTestBase::TearDown();
    }

    // The window over a program directory whose Data.ini has these [Default] keys replaced;
    // with pump, the events of its start are processed.
    void Start(const std::map<std::string, std::string>& ini = {}, bool withMouse = false, bool pump = true) {
        dir = std::make_unique<test::ProgramDir>(ini);
        if (withMouse) {
            test::VirtualMouseOptions o;
            o.socket = dir->file("mouse.sock");
            o.ini = dir->file("Data.ini");
            ASSERT_TRUE(mouse.Start(o)) << mouse.error();
        }
        setenv("KESTRUN_VIRTUAL_MOUSE", dir->file(withMouse ? "mouse.sock" : "none.sock").c_str(), 1);
        ui::InitToolkit({QString::fromStdString(dir->file("res")), true});
        CMainWnd::Options o;
        o.exeDirectory = dir->path();
        o.pointer = &pointer;
        o.quitOnDestroy = false;
        wnd = std::make_unique<CMainWnd>(o);
        ASSERT_TRUE(wnd->Create(nullptr, QString(), ui::kWindowNormal));
        wnd->ShowWindow(true);
        if (pump)
            ProcessEvents();
    }

    CPerformancePage& Perf() {
        return *static_cast<CPerformancePage*>(wnd->page(QStringLiteral("PerformancePage")));
    }
    CLightPage& Light() { return *static_cast<CLightPage*>(wnd->page(QStringLiteral("LightPage"))); }
    ProfileData& P() { return *wnd->store().currentProfile; }

    // Opens a page the way the user does; its controls exist from then on.
    void ShowPerformance() {
        Click(C("performance_btn"));
        ASSERT_TRUE(Perf().IsBuilt());
    }
    void ShowLight() {
        Click(C("light_btn"));
        ASSERT_TRUE(Light().IsBuilt());
    }
    ui::Control C(const QString& name) { return wnd->FindControl(name); }
    ui::Control C(const char* name) { return C(QString::fromLatin1(name)); }
    QSlider* Slider(const char* name) { return C(name).as<QSlider>(); }
    bool Shown(const char* name) {
        QWidget* w = C(name).widget();
        return w && w->isVisibleTo(wnd->GetWidget());
    }
    // Drags the handle as the user does, ending exactly on value even where the slider has
    // fewer pixels than values (the last step is the slider's own position change while held).
    static void DragExactly(QSlider* s, int value) {
        DragSlider(s, value);
        ASSERT_TRUE(s->isSliderDown());
        if (s->sliderPosition() != value)
            s->setSliderPosition(value);
    }
    static void SetByDrag(QSlider* s, int value) {
        DragExactly(s, value);
        ReleaseSlider(s);
    }
    // Answers the next colour picker: types the three components, then OK.
    std::shared_ptr<bool> AnswerPicker(int r, int g, int b) {
        return AnswerNextModal(QStringLiteral("ok_btn"), [=](QWidget* modal) {
            const std::pair<const char*, int> edits[] = {{"r_edit", r}, {"g_edit", g}, {"b_edit", b}};
            for (const auto& [name, v] : edits)
                ClearAndType(modal->findChild<QLineEdit*>(QLatin1String(name)), QString::number(v));
        });
    }
    nlohmann::json MouseState() { return nlohmann::json::parse(mouse.State()); }
    bool Apply() {
        C("btn_apply").as<QAbstractButton>()->click();
        return WaitFor([&] { return wnd->worker().Pending() == 0 && !C("ring_ver").IsVisible(); }, 5000);
    }

    std::unique_ptr<test::ProgramDir> dir;
    test::VirtualMouseProcess mouse;
    RecordingPointerSettings pointer;
    std::unique_ptr<CMainWnd> wnd;
};

} // namespace pl
