// Input hook costs on a private Xvfb: the latency from a key pressed with XTEST to the 0x500
// message posted to the window handle by libSnarel.so (goal: under 5 ms, median and worst of
// many), and what installing and removing the hook costs the caller.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtWidgets/QApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "macros/hook_library.h"
#include "tests/hook/xvfb_server.h"
#include "ui/window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Records when each key message reaches the window handle.
struct Arrivals {
    std::mutex mutex;
    std::condition_variable cv;
    unsigned count = 0; // messages posted
    unsigned seen = 0;  // messages the timing loop has taken
    Clock::time_point last;
    PlWindowHandle handle{this, &Arrivals::Post};

    static void Post(void* context, unsigned msg, uintptr_t, intptr_t) {
        const Clock::time_point now = Clock::now();
        auto* self = static_cast<Arrivals*>(context);
        if (msg != 0x500)
            return;
        {
            std::lock_guard<std::mutex> lock(self->mutex);
            ++self->count;
            self->last = now;
        }
        self->cv.notify_all();
    }
};

// A private X server, a connection to press keys on it, and the module loaded.
struct Rig {
    pl::test::XvfbServer server;
    Display* dpy = nullptr;
    pl::HookLibrary hook;

    bool Start(benchmark::State& state) {
        if (!server.Start()) {
            state.SkipWithError(server.Error().c_str());
            return false;
        }
        pl::test::UseDisplayForHooks(server);
        dpy = XOpenDisplay(server.Display().c_str());
        if (dpy == nullptr || !hook.Load(PL_BIN_DIR)) {
            state.SkipWithError("no display connection or no module");
            return false;
        }
        return true;
    }
    ~Rig() {
        if (dpy)
            XCloseDisplay(dpy);
    }
};

// Presses and releases A in turn with XTEST; arrivalAfter(t0) waits for the next key message and
// returns when it reached its end, or nullopt when it did not come. Reports median, p99 and worst.
template <class WaitArrival>
void TimeKeys(benchmark::State& state, Rig& rig, const PlWindowHandle* wnd, WaitArrival arrivalAfter) {
    rig.hook.installhook(wnd);
    rig.hook.enablehook(1);
    const KeyCode a = XKeysymToKeycode(rig.dpy, XK_a);
    std::vector<double> ms;
    bool down = true;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        XTestFakeKeyEvent(rig.dpy, a, down, CurrentTime);
        XFlush(rig.dpy);
        const std::optional<Clock::time_point> arrived = arrivalAfter(t0);
        if (!arrived) {
            state.SkipWithError("a key press did not arrive");
            break;
        }
        const double elapsed = std::chrono::duration<double, std::milli>(*arrived - t0).count();
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        down = !down;
    }
    rig.hook.removehook();
    if (!down) {
        XTestFakeKeyEvent(rig.dpy, a, False, CurrentTime);
        XFlush(rig.dpy);
    }
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[ms.size() * 99 / 100];
    state.counters["worst_ms"] = ms.back();
    state.counters["samples"] = static_cast<double>(ms.size());
}

void BM_XtestKeyToMessage(benchmark::State& state) {
    Rig rig;
    if (!rig.Start(state))
        return;
    Arrivals arrivals;
    TimeKeys(state, rig, &arrivals.handle, [&](Clock::time_point) -> std::optional<Clock::time_point> {
        std::unique_lock<std::mutex> lock(arrivals.mutex);
        if (!arrivals.cv.wait_for(lock, std::chrono::seconds(2), [&] { return arrivals.count > arrivals.seen; }))
            return std::nullopt;
        arrivals.seen = arrivals.count;
        return arrivals.last;
    });
}
BENCHMARK(BM_XtestKeyToMessage)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same key messages as far as a toolkit window's own handler on the user-interface thread
// (the module's post, Qt's event queue, HandleCustomMessage).
class TimedWindow final : public pl::ui::WindowImplBase {
  public:
    QString GetWindowClassName() const override { return QStringLiteral("HookBenchWnd"); }
    QString GetSkinFile() const override { return {}; }
    intptr_t HandleCustomMessage(unsigned msg, uintptr_t, intptr_t, bool& handled) override {
        if (msg == 0x500) {
            ++count;
            last = Clock::now();
            handled = true;
        }
        return 0;
    }
    unsigned count = 0;
    Clock::time_point last;
};

void BM_XtestKeyToWindowHandler(benchmark::State& state) {
    if (!qApp) {
        // The toolkit draws offscreen; the hook still takes the X display's keys system-wide.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "bench_hook";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    Rig rig;
    if (!rig.Start(state))
        return;
    TimedWindow window;
    // The program's event loop has long been running when a key is pressed: so is this one.
    QCoreApplication::processEvents();
    TimeKeys(state, rig, window.Handle(), [&](Clock::time_point t0) -> std::optional<Clock::time_point> {
        const unsigned before = window.count;
        const Clock::time_point giveUp = t0 + std::chrono::seconds(2);
        while (window.count == before && Clock::now() < giveUp)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        if (window.count == before)
            return std::nullopt;
        return window.last;
    });
}
BENCHMARK(BM_XtestKeyToWindowHandler)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// What the key field's focus change costs the user-interface thread: install (the module opens
// its display connection, starts its thread and selects the raw events) and remove (the thread
// ends, the connection closes). Goal: well inside one frame, 16 ms.
void BM_InstallAndRemoveKeyboardHook(benchmark::State& state) {
    Rig rig;
    if (!rig.Start(state))
        return;
    Arrivals arrivals;
    for (auto _ : state) {
        rig.hook.installhook(&arrivals.handle);
        rig.hook.enablehook(1);
        rig.hook.removehook();
        rig.hook.enablehook(0);
    }
}
BENCHMARK(BM_InstallAndRemoveKeyboardHook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
