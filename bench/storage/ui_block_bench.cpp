// The user-interface thread's longest block while the record files are saved (goal: under one
// 16 ms frame): a 1 ms heartbeat on the real window's thread measures the longest gap between its
// ticks while an Apply ends (Data.bin and profile.bin saved) and while a DPI change made with the
// mouse's own button is handled (profile.bin saved, the DPI popup shown), with 100 and 1000
// profiles; and what a gun page's save of 2000 patterns costs the thread that asks for it.
// Each benchmark's time is the longest block of an iteration (manual time).
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "app/main_window.h"
#include "device/connection.h"
#include "device/upload_worker.h"
#include "platform/pointer_settings.h"
#include "storage/profile_defaults.h"
#include "storage/record_store.h"
#include "tests/app/app_test_support.h"
#include "tests/device/virtual_mouse_fixture.h"
#include "ui/toolkit.h"

using namespace pl;

namespace {

// The longest gap between ticks of a 1 ms timer on this thread while it runs.
class Heartbeat {
  public:
    Heartbeat() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
    }
    void Start() {
        longestNs_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double StopMs() {
        Tick();
        timer_.stop();
        return static_cast<double>(longestNs_) / 1e6;
    }

  private:
    void Tick() {
        const qint64 now = clock_.nsecsElapsed();
        longestNs_ = std::max(longestNs_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0, longestNs_ = 0;
};

// The real window over a program directory with `profiles` profiles, and a virtual mouse.
struct Fixture {
    test::ProgramDir dir;
    test::VirtualMouseProcess mouse;
    RecordingPointerSettings pointer;
    std::unique_ptr<CMainWnd> wnd;
    explicit Fixture(int profiles) {
        test::App();
        {
            std::ofstream out(dir.file("Data/profile.bin"), std::ios::binary);
            auto p = std::make_unique<ProfileData>();
            for (int i = 0; i < profiles; ++i) {
                std::memset(p.get(), 0, sizeof *p);
                ApplyProfileDefaults(*p, 3335);
                WriteName(p->profileName, u"P" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                              Utf8ToUtf16(std::to_string(i)));
                out.write(reinterpret_cast<const char*>(p.get()), sizeof *p);
            }
        }
        test::VirtualMouseOptions o;
        o.socket = dir.file("mouse.sock");
        o.ini = dir.file("Data.ini");
        if (!mouse.Start(o))
            std::abort();
        setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("mouse.sock").c_str(), 1);
        ui::InitToolkit({QString::fromStdString(dir.file("res")), true});
        CMainWnd::Options w;
        w.exeDirectory = dir.path();
        w.pointer = &pointer;
        w.quitOnDestroy = false;
        wnd = std::make_unique<CMainWnd>(w);
        wnd->Create(nullptr, QString(), ui::kWindowNormal);
        wnd->ShowWindow(true);
        // The pages build their rows while the program is idle after start-up: let that end,
        // so that only the reactions measured below fall into the heartbeat.
        test::Pump(3000);
        wnd->store().WaitForSaves();
    }
    ~Fixture() {
        wnd.reset();
        mouse.Stop();
    }
    bool Busy() { return wnd->FindControl(QStringLiteral("ring_ver")).IsVisible(); }
};

std::unique_ptr<Fixture> g_fixture;
int g_profiles = 0;

Fixture& F(int profiles) {
    if (!g_fixture || g_profiles != profiles) {
        g_fixture.reset();
        g_fixture = std::make_unique<Fixture>(profiles);
        g_profiles = profiles;
    }
    return *g_fixture;
}

void BM_ApplyLongestBlock(benchmark::State& state) {
    Fixture& f = F(static_cast<int>(state.range(0)));
    Heartbeat beat;
    double worst = 0;
    int n = 0;
    for (auto _ : state) {
        f.wnd->store().currentProfile->dpiStage = n++ % 4; // an edit, so that the save has work
        beat.Start();
        f.wnd->profiles().Apply();
        test::WaitUntil([&] { return f.wnd->worker().Pending() == 0 && !f.Busy(); }, 20000);
        test::Pump(5); // the saves' results come back
        const double ms = beat.StopMs();
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
        f.wnd->store().WaitForSaves();
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_ApplyLongestBlock)->Arg(100)->Arg(1000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MouseDpiChangeLongestBlock(benchmark::State& state) {
    Fixture& f = F(static_cast<int>(state.range(0)));
    Heartbeat beat;
    double worst = 0;
    int n = 0;
    for (auto _ : state) {
        const int stage = n++ % 4;
        // The command to the virtual mouse blocks this thread until the mouse answered; its
        // event waits in the window's queue meanwhile, so the measurement starts after it.
        f.mouse.Command("dpi " + std::to_string(stage + 1));
        beat.Start();
        test::WaitUntil([&] { return f.wnd->store().currentProfile->dpiStage == stage; }, 5000);
        test::Pump(20); // the popup is shown, the save handed over
        const double ms = beat.StopMs();
        worst = std::max(worst, ms);
        state.SetIterationTime(ms / 1000);
        f.wnd->store().WaitForSaves();
    }
    state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_MouseDpiChangeLongestBlock)->Arg(100)->Arg(1000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// A gun page's save: one pattern edited in a list of 2000, SaveGuns() called on this thread.
void BM_GunSaveRequest2000(benchmark::State& state) {
    Fixture& f = F(100);
    RecordStore& store = f.wnd->store();
    store.gunList.clear();
    for (int i = 0; i < 2000; ++i)
        store.gunList.push_back(std::make_unique<GunData>());
    store.SaveGuns();
    store.WaitForSaves();
    int n = 0;
    for (auto _ : state) {
        store.gunList[static_cast<std::size_t>(n % 2000)]->bullets[n % 30].x = n;
        ++n;
        QElapsedTimer t;
        t.start();
        store.SaveGuns();
        state.SetIterationTime(static_cast<double>(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        if (n % 16 == 0)
            store.WaitForSaves(); // keep the saver near the requests, as edits come
        state.ResumeTiming();
    }
    store.WaitForSaves();
}
BENCHMARK(BM_GunSaveRequest2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_fixture.reset();
    return 0;
}
