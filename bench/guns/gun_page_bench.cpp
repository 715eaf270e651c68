// The gun page's reactions against one frame (16 ms), on the real main window (offscreen, no
// mouse) over a program directory on disk: each step is the user's action, the events it posts
// and the repaint of the page.
//   BM_LoadGun30Rows   picking another 30-bullet gun in the list (every row's texts change)
//   BM_StepPress       one press of a step button (write-back, gun.bin handed to the saver,
//                      the slot of the current profile that holds the gun refreshed)
//   BM_ShowGunPage     switching to the gun page with a gun shown
//   BM_FirstShowGunPage  the gun page shown for the first time
//   BM_RowsOneTurn     one turn of the event loop while the rows are built after start-up
//   FirstLoad          the first gun picked: before the rows were built, and after
#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <benchmark/benchmark.h>
#include <memory>
#include <stdlib.h>

#include "app/main_window.h"
#include "guns/gun_page.h"
#include "guns/gun_page_editor.h"
#include "guns/gun_record.h"
#include "platform/pointer_settings.h"
#include "storage/record_store.h"
#include "tests/app/app_test_support.h"
#include "ui/control.h"
#include "ui/toolkit.h"

using namespace pl;

namespace {

struct Window {
    test::ProgramDir dir;
    test::BoxWatcher boxes;           // answers the no-mouse message at start
    RecordingPointerSettings pointer; // the desktop's own settings stay untouched
    std::unique_ptr<CMainWnd> wnd;

    Window() {
        // A library of a realistic size: 4 folders of 25 guns of 30 bullets each.
        {
            RecordStore seed(dir.path());
            for (int f = 0; f < 4; ++f) {
                const std::u16string folder = u"F" + std::u16string(1, char16_t(u'0' + f));
                seed.gunList.push_back(std::make_unique<GunData>(NewGunFolderMarker(folder)));
                for (int g = 0; g < 25; ++g) {
                    GunData gun = NewGunRecord(folder, u"G" + std::u16string(1, char16_t(u'A' + g)));
                    for (int b = 0; b < kMaxGunBullets; ++b)
                        gun.bullets[b] = {(b * 7 + g) % 11 - 5, 8 + (b + g) % 5, 0, uint16_t(90 + b + g)};
                    seed.gunList.push_back(std::make_unique<GunData>(gun));
                }
            }
            seed.SaveGuns();
        }
        setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("none.sock").c_str(), 1);
        ui::InitToolkit({QString::fromStdString(dir.file("res")), true});
        CMainWnd::Options o;
        o.exeDirectory = dir.path();
        o.pointer = &pointer;
        o.quitOnDestroy = false;
        wnd = std::make_unique<CMainWnd>(o);
        wnd->Create(nullptr, QString(), ui::kWindowNormal);
        wnd->ShowWindow(true);
        test::WaitUntil([&] { return !wnd->NoDeviceBoxOpen(); });
        // The current profile holds the first gun, so its edits also refresh a slot.
        AssignGunToSlot(wnd->store().currentProfile->buttons[3], wnd->store().gunList, 1, 0,
                        kDefaultGunColor);
        test::Pump(20);
    }
    ~Window() {
        wnd.reset();
        test::Pump(10);
    }
    ui::Control C(const char* name) { return wnd->FindControl(QString::fromLatin1(name)); }
    CGunPage* Page() { return static_cast<CGunPage*>(wnd->page(QStringLiteral("GunPage"))); }
    CGunEditor& Editor() { return static_cast<CGunPageEditor*>(Page()->Editor())->Editor(); }
    void Click(const char* name) { C(name).as<QPushButton>()->click(); }
    // The events the action posted, then the page painted.
    void Settle() {
        QCoreApplication::processEvents();
        C("gun_page").widget()->repaint();
        QCoreApplication::processEvents();
    }
};

void Goal(benchmark::State& state) {
    state.counters["goal_ms"] = 16;
}

void BM_LoadGun30Rows(benchmark::State& state) {
    Window w;
    w.Click("gun_btn");
    w.C("gun_list").SelectItem(0);
    w.Settle();
    int i = 0;
    for (auto _ : state) {
        w.C("gun_list").SelectItem(++i & 1);
        w.Settle();
    }
    benchmark::DoNotOptimize(w.Editor().State().BulletCount());
    Goal(state);
}
BENCHMARK(BM_LoadGun30Rows)->Unit(benchmark::kMillisecond);

void BM_StepPress(benchmark::State& state) {
    Window w;
    w.Click("gun_btn");
    w.C("gun_list").SelectItem(0);
    w.Settle();
    auto* up = w.Editor().StepButton(1, BulletField::Y, true).as<QPushButton>();
    auto* down = w.Editor().StepButton(1, BulletField::Y, false).as<QPushButton>();
    int i = 0;
    for (auto _ : state) {
        (++i & 1 ? up : down)->click(); // every press changes the value: every press saves
        w.Settle();
    }
    w.wnd->store().WaitForSaves();
    Goal(state);
}
BENCHMARK(BM_StepPress)->Unit(benchmark::kMillisecond);

void BM_ShowGunPage(benchmark::State& state) {
    Window w;
    w.Click("gun_btn");
    w.C("gun_list").SelectItem(0);
    w.Settle();
    for (auto _ : state) {
        state.PauseTiming();
        w.Click("performance_btn");
        w.Settle();
        state.ResumeTiming();
        w.Click("gun_btn");
        w.Settle();
    }
    Goal(state);
}
BENCHMARK(BM_ShowGunPage)->Unit(benchmark::kMillisecond);

// The gun page shown for the first time (the library builds its half, the editor places its
// rows, built in the background after start-up, and its picture).
void BM_FirstShowGunPage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Window>();
        test::WaitUntil([&] { return w->Editor().RowsBuilt(); }, 5000);
        state.ResumeTiming();
        w->Click("gun_btn");
        w->Settle();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    Goal(state);
}
BENCHMARK(BM_FirstShowGunPage)->Unit(benchmark::kMillisecond)->Iterations(5);

// One turn of the event loop while the rows are built after start-up (three rows, polished).
void BM_RowsOneTurn(benchmark::State& state) {
    std::unique_ptr<Window> w;
    for (auto _ : state) {
        if (!w || w->Editor().RowsBuilt()) {
            state.PauseTiming();
            w = std::make_unique<Window>();
            if (w->Editor().BuiltRows() > 0)
                state.SkipWithError("the rows were built before the benchmark could");
            w->Page()->Build();
            state.ResumeTiming();
        }
        w->Editor().BuildRows(3);
    }
    Goal(state);
}
BENCHMARK(BM_RowsOneTurn)->Unit(benchmark::kMillisecond)->Iterations(20);

// The first gun picked on the page: before any row was built (all thirty built at once), and
// after they were built in the background (their first showing).
void FirstLoad(benchmark::State& state, bool builtFirst) {
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<Window>();
        if (builtFirst)
            test::WaitUntil([&] { return w->Editor().RowsBuilt(); }, 5000);
        else if (w->Editor().BuiltRows() > 0)
            state.SkipWithError("the rows were built before the benchmark could");
        w->Click("gun_btn");
        w->Settle();
        state.ResumeTiming();
        w->C("gun_list").SelectItem(0);
        w->Settle();
        state.PauseTiming();
        w.reset();
        state.ResumeTiming();
    }
    Goal(state);
}
BENCHMARK_CAPTURE(FirstLoad, before_rows_built, false)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(FirstLoad, after_rows_built, true)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    test::App();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
