// What the user waits for on the performance and lighting pages, each measured up to the
// repainted window (the events a shown change posts are processed): ShowProfile of each page,
// a switch between two profiles with both pages built (every page refreshes), and the first
// show of each page (its skin is loaded then, unless the idle build after start-up did it).
// Goal for each: one frame, 16 ms.
#include <stdlib.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <memory>

#include "app/main_window.h"
#include "platform/pointer_settings.h"
#include "settings/light_page.h"
#include "settings/performance_page.h"
#include "storage/record_store.h"
#include "ui/toolkit.h"

namespace {

using namespace pl;

QTemporaryDir* g_dir = nullptr;
RecordingPointerSettings g_pointer;

// A program directory of its own: the build's run-time files linked, Data/ with the template.
std::string ProgramDirectory() {
    if (!g_dir) {
        g_dir = new QTemporaryDir;
        const QString bin = QStringLiteral(PL_BIN_DIR);
        const QString d = g_dir->path() + QLatin1Char('/');
        for (const char* f : {"libKestrun.so", "res", "Language", "logo.png", "Data.ini"})
            QFile::link(bin + QLatin1Char('/') + QLatin1String(f), d + QLatin1String(f));
        QDir().mkpath(d + QStringLiteral("Data"));
        QFile::copy(bin + QStringLiteral("/Data/Default.pbin"), d + QStringLiteral("Data/Default.pbin"));
        setenv("KESTRUN_VIRTUAL_MOUSE", (d + QStringLiteral("none.sock")).toLocal8Bit().constData(), 1);
    }
    return g_dir->path().toStdString() + "/";
}

void Pump() {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
}

std::unique_ptr<CMainWnd> NewWindow() {
    const std::string dir = ProgramDirectory();
    QFile::remove(QString::fromStdString(dir + "Data/profile.bin"));
    QFile::remove(QString::fromStdString(dir + "Data/Data.bin"));
    ui::InitToolkit({QString::fromStdString(dir + "res"), true});
    CMainWnd::Options o;
    o.exeDirectory = dir;
    o.pointer = &g_pointer;
    o.quitOnDestroy = false;
    auto wnd = std::make_unique<CMainWnd>(o);
    if (!wnd->Create(nullptr, QString(), ui::kWindowNormal))
        return nullptr;
    wnd->ShowWindow(true);
    Pump();
    return wnd;
}

// The window with two profiles that differ in everything both pages show, both pages built.
struct TwoProfiles {
    std::unique_ptr<CMainWnd> wnd;
    CPerformancePage* perf = nullptr;
    CLightPage* light = nullptr;

    bool Make() {
        wnd = NewWindow();
        if (!wnd)
            return false;
        wnd->profiles().Add();
        RecordStore& store = wnd->store();
        if (store.profileList.size() != 2)
            return false;
        ProfileData& b = *store.profileList[1];
        b.reportRate = 0;
        b.dpiStageCount = 5;
        b.dpiStage = 4;
        for (int i = 0; i < 8; ++i) {
            b.dpiLevel[i] = 15 + 11 * i;
            b.dpiColor[i] = 0x00102030u * (i + 1);
            b.cycleColor[i] = 0x00302010u * (i + 1);
        }
        b.pointerSpeed = 9, b.scrollLines = 7, b.doubleClickSpeed = 2, b.enhancePrecision = 1;
        b.liftOffSwitch = 1, b.liftOffLevel = 3, b.keyResponse = 11;
        b.lightMode = 9, b.lightBrightness = 90, b.lightSpeed = 1, b.lightLength = 3;
        b.lightColor = 0x00445566, b.lightColorMode = 0;
        perf = static_cast<CPerformancePage*>(wnd->page(QStringLiteral("PerformancePage")));
        light = static_cast<CLightPage*>(wnd->page(QStringLiteral("LightPage")));
        Show("light_btn");
        Show("performance_btn");
        return perf->IsBuilt() && light->IsBuilt();
    }
    void Show(const char* pageButton) {
        wnd->PageNavigation(QString::fromLatin1(pageButton));
        Pump();
    }
};

template <class Page>
void ShowProfileOf(benchmark::State& state, const char* pageButton, Page* TwoProfiles::*page) {
    TwoProfiles t;
    if (!t.Make()) {
        state.SkipWithError("window");
        return;
    }
    t.Show(pageButton);
    int i = 0;
    for (auto _ : state) {
        t.wnd->store().SetCurrentIndex(i++ & 1);
        (t.*page)->ShowProfile();
        Pump();
    }
}

void BM_PerformanceShowProfile(benchmark::State& state) {
    ShowProfileOf(state, "performance_btn", &TwoProfiles::perf);
}
BENCHMARK(BM_PerformanceShowProfile)->Unit(benchmark::kMillisecond);

void BM_LightShowProfile(benchmark::State& state) {
    ShowProfileOf(state, "light_btn", &TwoProfiles::light);
}
BENCHMARK(BM_LightShowProfile)->Unit(benchmark::kMillisecond);

// The profile selector's switch: every page shows the other profile; the performance page is
// the one on screen.
void BM_SwitchProfileBothPagesBuilt(benchmark::State& state) {
    TwoProfiles t;
    if (!t.Make()) {
        state.SkipWithError("window");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        t.wnd->profiles().Select(++i & 1);
        Pump();
    }
}
BENCHMARK(BM_SwitchProfileBothPagesBuilt)->Unit(benchmark::kMillisecond);

// The first click on a page's button: cold (its skin is loaded, filled and painted then), or
// the usual case, after the pages were built while the program was idle after start-up.
void FirstShow(benchmark::State& state, const char* pageButton, bool afterIdle) {
    for (auto _ : state) {
        state.PauseTiming();
        auto wnd = NewWindow();
        if (!wnd) {
            state.SkipWithError("window");
            return;
        }
        QElapsedTimer idle;
        idle.start();
        while (afterIdle && idle.elapsed() < 450)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        state.ResumeTiming();
        wnd->PageNavigation(QString::fromLatin1(pageButton));
        Pump();
        state.PauseTiming();
        wnd.reset();
        Pump();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(FirstShow, performance_cold, "performance_btn", false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);
BENCHMARK_CAPTURE(FirstShow, light_cold, "light_btn", false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(FirstShow, performance_after_idle, "performance_btn", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);
BENCHMARK_CAPTURE(FirstShow, light_after_idle, "light_btn", true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
