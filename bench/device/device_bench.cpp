// The device link's costs: a transfer through libKestrun.so to the virtual mouse, and the CPU the
// device monitor uses while nothing happens (goal: under 10 ms per 10 s).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <thread>

#include "device/device_library.h"
#include "device/report_channel.h"
#include "tests/device/virtual_mouse_fixture.h"

namespace {

// Counts the CPU time of all threads in the process, so work the library does off the calling
// thread is included, while sleeping adds nothing.
double ProcessCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// A virtual mouse process and a library instance connected to it. Members are destroyed in reverse
// order, so the library goes before the mouse process and the directory that holds the socket.
// Check ok before use: it stays false if the mouse, the load or the report device failed.
struct Rig {
    pl::test::TempDir dir;
    pl::test::VirtualMouseProcess mouse;
    pl::DeviceLibrary lib;
    pl::test::MessageRecorder recorder;
    bool ok = false;
    Rig() {
        const std::string ini = dir.Write("Data.ini", "[Default]\nVID=1209\nPID=0001\nPassword=Kx9#q2\n");
        ok = mouse.Start({dir.file("mouse.sock"), ini, "", ""});
        // Each load of a distinct file is a separate module instance, which picks its backend once.
        setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("mouse.sock").c_str(), 1);
        std::filesystem::copy_file(pl::test::BinDirectory() + "/libKestrun.so", dir.file("libKestrun.so"));
        ok = ok && lib.Load(dir.file("libKestrun.so"));
        unsetenv("KESTRUN_VIRTUAL_MOUSE");
        // The same ids as in Data.ini above, whose digits are hexadecimal.
        lib.Set_VIDPID(0x1209, 0x0001);
        lib.Open_DevMonitor(recorder.handle(), 1325, 1326);
        lib.Open_FeatureDevice();
        ok = ok && lib.Open_ReportDevice() != 0;
    }
};

void BM_SetFeatureToVirtualMouse(benchmark::State& state) {
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("virtual mouse not available");
        return;
    }
    // The last byte brings the sum of the eight to 0xFF: 0x0B + 0x03 + 0xF1. The key below must
    // match the Password that Rig writes to Data.ini.
    std::array<uint8_t, 8> r{0x0B, 0x03, 0, 0, 0, 0, 0, 0xF1};
    pl::LinkKey key{true, {'K', 'x', '9', '#', 'q', '2'}};
    pl::ScrambleReport(r, key.key);
    for (auto _ : state) {
        // SetFeature takes a writable buffer, so a fresh copy makes every pass send the same
        // bytes.
        auto copy = r;
        if (rig.lib.SetFeature(copy.data(), 8) == 0)
            state.SkipWithError("refused");
    }
}
BENCHMARK(BM_SetFeatureToVirtualMouse);

void BM_WriteFrameToVirtualMouse(benchmark::State& state) {
    Rig rig;
    if (!rig.ok) {
        state.SkipWithError("virtual mouse not available");
        return;
    }
    pl::LinkKey key{true, {'K', 'x', '9', '#', 'q', '2'}};
    for (auto _ : state) {
        std::array<uint8_t, 8> a{0x12, 1, 0x40, 0, 0, 0, 0, 0};
        // The checksum is taken over the plain bytes, so it has to come before the scrambling.
        // Both are inside the loop and count towards the measured time, and one iteration covers
        // three transfers.
        a[7] = pl::ReportChecksum(a);
        pl::ScrambleReport(a, key.key);
        std::array<uint8_t, 32> f{};
        rig.lib.SetFeature(a.data(), 8);
        rig.lib.WriteUSB(f.data(), 32);
        rig.lib.WriteUSB(f.data(), 32);
    }
    state.SetLabel("one button-table half: report + two frames");
}
BENCHMARK(BM_WriteFrameToVirtualMouse);

// CPU of the whole process while the monitor waits, scaled to 10 s.
void IdleMonitor(benchmark::State& state, bool virtualMouse) {
    pl::test::TempDir dir;
    pl::test::VirtualMouseProcess mouse;
    const std::string sock = dir.file("mouse.sock");
    // The mouse process is started only for the virtual case. Its ini needs no Password, as this
    // benchmark sends no reports.
    if (virtualMouse &&
        !mouse.Start({sock, dir.Write("Data.ini", "[Default]\nVID=1209\nPID=0001\n"), "", ""})) {
        state.SkipWithError("virtual mouse not available");
        return;
    }
    const std::string copy = dir.file(virtualMouse ? "libKestrun-virtual.so" : "libKestrun-hidraw.so");
    std::filesystem::copy_file(pl::test::BinDirectory() + "/libKestrun.so", copy);
    // Set before the load, because the module picks its backend only once. The other branch clears
    // the variable so that a value inherited from the environment cannot turn the hidraw run into
    // a virtual one.
    if (virtualMouse)
        setenv("KESTRUN_VIRTUAL_MOUSE", sock.c_str(), 1);
    else
        unsetenv("KESTRUN_VIRTUAL_MOUSE");
    pl::DeviceLibrary lib;
    lib.Load(copy);
    lib.Set_VIDPID(0x1209, 0x0001);
    pl::test::MessageRecorder rec;
    lib.Open_DevMonitor(rec.handle(), 1325, 1326);
    unsetenv("KESTRUN_VIRTUAL_MOUSE");
    const double seconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        const double before = ProcessCpuMs();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        // With a 5 s sleep that used 3 ms of CPU, this gives 3 * 10 / 5 = 6 ms per 10 s.
        state.counters["cpu_ms_per_10s"] = (ProcessCpuMs() - before) * 10.0 / seconds;
    }
}
void BM_IdleMonitorVirtual(benchmark::State& state) {
    IdleMonitor(state, true);
}
void BM_IdleMonitorHidraw(benchmark::State& state) {
    IdleMonitor(state, false);
}
// The argument is the sleep in seconds, and a single iteration is enough since the sleep is the
// whole measurement. Read the cpu_ms_per_10s counter; the wall time only shows the sleep.
BENCHMARK(BM_IdleMonitorVirtual)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleMonitorHidraw)->Arg(5)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
