// The cost of encoding an upload, and the wall time of a real upload to the virtual mouse against
// the sum of the waits that pace the device.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "config/config.h"
#include "device/device_library.h"
#include "guns/gun_record.h"
#include "macros/macro_record.h"
#include "settings/button_table.h"
#include "settings/settings_upload.h"
#include "settings/upload_recorder.h"
#include "storage/profile_defaults.h"
#include "tests/device/virtual_mouse_fixture.h"

using namespace pl;

namespace {

// Settings for the virtual mouse. The ids, the sensor and the password agree with FullConfig,
// which supplies the uploading side; change them together.
constexpr const char* kIni =
    "[Default]\nVID=1209\nPID=0001\nSensor=3370\nPassword=Bn7$kd\nVer_H=1\nVer_L=2\n";

Config FullConfig() {
    Config c;
    c.vendorId = 0x1209;
    c.productId = 0x0001;
    c.SensorId = 3370;
    c.linkKeyEnabled = true;
    // Copies the six characters without a terminating zero.
    std::memcpy(c.LinkKey, "Bn7$kd", 6);
    for (auto& e : c.buttonOverride)
        e[4] = 1;
    return c;
}

// Three macros of 40 actions and three guns of 30 bullets in one profile.
ProfileData FullProfile() {
    ProfileData p;
    std::memset(&p, 0, sizeof p);
    ApplyProfileDefaults(p, 3370);
    // Both lists are gone when the function returns, while the profile lives on, so a button slot
    // must not depend on them afterwards.
    MacroList macros;
    GunList guns;
    for (int i = 0; i < 3; ++i) {
        auto m = std::make_unique<MacroData>(NewMacroRecord(u"F", u"M"));
        m->actionCount = 40;
        for (int a = 0; a < 40; ++a) {
            // The kind alternates between 1 and 2, the codes run from 4 to 43, and the delays grow
            // from 20 to 20 + 40 * 39 = 1580, so the actions differ from one another.
            m->actions[a].kind = static_cast<uint8_t>(1 + a % 2);
            m->actions[a].code = static_cast<uint8_t>(4 + a);
            m->actions[a].delay = static_cast<uint16_t>(20 + 40 * a);
        }
        macros.push_back(std::move(m));
        auto g = std::make_unique<GunData>(NewGunRecord(u"F", u"G"));
        // The first value of the bullets cycles through -1, 0 and 1.
        for (int b = 0; b < 30; ++b)
            g->bullets[b] = GunBullet{b % 3 - 1, 2, 0, 30};
        guns.push_back(std::move(g));
    }
    for (int i = 0; i < 3; ++i) {
        // Macros 0 to 2 take buttons 3 to 5 and guns 0 to 2 take buttons 9 to 11, so the two kinds
        // do not overwrite each other.
        AssignMacroToSlot(p.buttons[3 + i], macros, i, 0);
        AssignGunToSlot(p.buttons[9 + i], guns, i, 0, 0x00FF00);
    }
    // Eight levels from 50 to 260 in steps of 30.
    for (int i = 0; i < 8; ++i)
        p.dpiLevel[i] = 50 + 30 * i;
    return p;
}

void BM_EncodeFullUpload(benchmark::State& state) {
    const ProfileData p = FullProfile();
    const Config cfg = FullConfig();
    RecordingDevice dev;
    dev.keepEvents = state.range(0) != 0;
    // The recorder is passed as the device and also as the clock, so waits are added up instead of
    // slept and the loop measures the encoding alone.
    ReportChannel rc(dev, LinkKeyOf(cfg), dev);
    for (auto _ : state) {
        // Starts each upload afresh, so the counters read after the loop describe a single upload
        // and kept events do not pile up.
        dev.Clear();
        UploadProfile(rc, p, cfg);
        benchmark::DoNotOptimize(dev.transfers);
    }
    state.counters["transfers"] = static_cast<double>(dev.transfers);
    state.counters["waits_ms"] = static_cast<double>(dev.waitedMs);
}
// Runs once without and once with keepEvents, which shows what keeping the events adds to the
// encoding.
BENCHMARK(BM_EncodeFullUpload)->Arg(0)->Arg(1)->ArgName("record");

void BM_EncodeButtonTable(benchmark::State& state) {
    const ProfileData p = FullProfile();
    const Config cfg = FullConfig();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeButtonTable(p, cfg));
}
BENCHMARK(BM_EncodeButtonTable);

// A real upload through libKestrun.so to a spawned pointlark-virtual-mouse with real sleeps.
void BM_UploadToVirtualMouse(benchmark::State& state) {
    // Declared before the mouse process, so the process object is destroyed before the directory
    // that holds its socket.
    test::TempDir dir;
    const std::string ini = dir.Write("Data.ini", kIni);
    test::VirtualMouseProcess mouse;
    if (!mouse.Start({dir.file("mouse.sock"), ini, "", ""})) {
        state.SkipWithError(("virtual mouse: " + mouse.error()).c_str());
        return;
    }
    // Names the same socket the mouse was started with, and is set before the library is loaded
    // and its devices are opened.
    setenv("KESTRUN_VIRTUAL_MOUSE", dir.file("mouse.sock").c_str(), 1);
    DeviceLibrary lib;
    if (!lib.Load(test::BinDirectory() + "/libKestrun.so")) {
        state.SkipWithError("libKestrun.so not loaded");
        return;
    }
    const Config cfg = FullConfig();
    // The ids are set before either device is opened; a result of 0 from Open_ReportDevice ends
    // the benchmark with an error.
    lib.Set_VIDPID(cfg.vendorId, cfg.productId);
    lib.Open_FeatureDevice();
    if (lib.Open_ReportDevice() == 0) {
        state.SkipWithError("no virtual mouse");
        return;
    }
    const ProfileData p = FullProfile();
    // The waits the protocol demands for this profile, with every transfer succeeding.
    RecordingDevice rec;
    // One upload into the recorder, which is its own clock, yields the sum of the waits without
    // sleeping. It uses the same profile and configuration as the real upload, so the two can be
    // compared.
    ReportChannel recChannel(rec, LinkKeyOf(cfg), rec);
    UploadProfile(recChannel, p, cfg);
    const double waitsMs = static_cast<double>(rec.waitedMs);

    SystemClock clock;
    ReportChannel rc(lib, LinkKeyOf(cfg), clock);
    double worstMs = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        UploadProfile(rc, p, cfg);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        worstMs = std::max(worstMs, ms);
        // Manual timing expects seconds, hence the division.
        state.SetIterationTime(ms / 1000.0);
    }
    lib.Close_ReportDevice();
    lib.Close_FeatureDevice();
    state.counters["waits_ms"] = waitsMs;
    state.counters["worst_ms"] = worstMs;
    // The share by which the slowest upload exceeds the waits: 210 ms against 200 ms of waits
    // would give 5.
    state.counters["worst_over_waits_pct"] = 100.0 * (worstMs - waitsMs) / waitsMs;
}
// The count is fixed at ten because each upload really sleeps through its waits.
BENCHMARK(BM_UploadToVirtualMouse)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
