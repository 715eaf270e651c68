// Input hook latency: from a key pressed with XTEST on a private Xvfb to the 0x500 message posted
// to the window handle by libSnarel.so (goal: under 5 ms, median and worst of many).
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "macros/hook_library.h"
#include "tests/hook/xvfb_server.h"

namespace {

using Clock = std::chrono::steady_clock;

// Records when each key message reaches the window handle.
struct Arrivals {
    std::mutex mutex;
    std::condition_variable cv;
    unsigned count = 0;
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

void BM_XtestKeyToMessage(benchmark::State& state) {
    pl::test::XvfbServer server;
    if (!server.Start()) {
        state.SkipWithError(server.Error().c_str());
        return;
    }
    pl::test::UseDisplayForHooks(server);
    Display* dpy = XOpenDisplay(server.Display().c_str());
    pl::HookLibrary hook;
    if (dpy == nullptr || !hook.Load(PL_BIN_DIR)) {
        state.SkipWithError("no display connection or no module");
        return;
    }
    Arrivals arrivals;
    hook.installhook(&arrivals.handle);
    hook.enablehook(1);
    const KeyCode a = XKeysymToKeycode(dpy, XK_a);

    std::vector<double> ms;
    bool down = true;
    for (auto _ : state) {
        unsigned before;
        {
            std::lock_guard<std::mutex> lock(arrivals.mutex);
            before = arrivals.count;
        }
        const Clock::time_point t0 = Clock::now();
        XTestFakeKeyEvent(dpy, a, down, CurrentTime);
        XFlush(dpy);
        std::unique_lock<std::mutex> lock(arrivals.mutex);
        if (!arrivals.cv.wait_for(lock, std::chrono::seconds(2), [&] { return arrivals.count > before; })) {
            state.SkipWithError("a key press did not arrive");
            break;
        }
        const double elapsed = std::chrono::duration<double, std::milli>(arrivals.last - t0).count();
        lock.unlock();
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
        down = !down;
    }
    hook.removehook();
    if (!down) {
        XTestFakeKeyEvent(dpy, a, False, CurrentTime);
        XFlush(dpy);
    }
    XCloseDisplay(dpy);
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters["samples"] = static_cast<double>(ms.size());
}
BENCHMARK(BM_XtestKeyToMessage)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
