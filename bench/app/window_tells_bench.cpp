// What the main window's reactions that tell the user cost, each with the repaint of the title
// bar that follows (goal: within one 16 ms frame): showing how an upload ended, and showing the
// connection state after the mouse came or went.
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include "app/main_window.h"
#include "device/upload_worker.h"
#include "platform/pointer_settings.h"
#include "tests/app/app_test_support.h"
#include "ui/toolkit.h"

using namespace pl;

namespace {

struct Fixture {
    test::ProgramDir dir;
    RecordingPointerSettings pointer; // the system is left alone
    std::unique_ptr<CMainWnd> wnd;
    Fixture() {
        test::App();
        setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("none.sock").c_str(), 1); // no mouse
        ui::InitToolkit({QString::fromStdString(dir.file("res")), true});
        CMainWnd::Options o;
        o.exeDirectory = dir.path();
        o.pointer = &pointer;
        o.quitOnDestroy = false;
        wnd = std::make_unique<CMainWnd>(o);
        wnd->Create(nullptr, QString(), ui::kWindowNormal);
        wnd->ShowWindow(true);
        test::Pump(50);
    }
};

Fixture& F() {
    static Fixture* f = new Fixture;
    return *f;
}

void BM_UploadResultShown(benchmark::State& state) {
    CMainWnd& wnd = *F().wnd;
    QWidget* bar = wnd.FindControl(QStringLiteral("title_bar")).widget();
    const UploadResult results[] = {{UploadOutcome::Written, 0}, {UploadOutcome::NotConnected, 0},
                                    {UploadOutcome::Refused, 24}};
    int i = 0;
    for (auto _ : state) {
        wnd.ShowUploadResult(results[i++ % 3]);
        bar->repaint();
    }
}
BENCHMARK(BM_UploadResultShown)->Unit(benchmark::kMicrosecond);

void BM_ConnectionStateShown(benchmark::State& state) {
    CMainWnd& wnd = *F().wnd;
    QWidget* bar = wnd.FindControl(QStringLiteral("title_bar")).widget();
    for (auto _ : state) {
        wnd.ShowConnectionState();
        bar->repaint();
    }
}
BENCHMARK(BM_ConnectionStateShown)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    F();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    F().wnd.reset();
    return 0;
}
