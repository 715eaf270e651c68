// The macro editor keeping up with the user, through the real macro page:
//  - Refresh list with 40 actions (what selecting a macro or inserting a move costs), painted;
//  - one recorded event from the window's message (0x500, as the input hook module posts it) to
//    the action list showing the new action, painted, while the macro grows from 0 to 39 actions.
// Each reports the median and the worst iteration next to the goal of one frame (16 ms).
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QListView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

#include "macros/macro_editor.h"
#include "macros/macro_page.h"
#include "macros/macro_record.h"
#include "storage/record_store.h"
#include "ui/language.h"
#include "ui/toolkit.h"
#include "ui/window.h"

using namespace pl;

namespace {

// Skin of the host window, written to res/benchhost.xml by Rig and loaded through
// Host::GetSkinFile. Its virtualwnd property marks the place of the macro page, which Rig
// registers with AddVirtualWnd before it calls Init.
const char kHostSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>H</class>
 <widget class="QWidget" name="root">
  <property name="geometry"><rect><x>0</x><y>0</y><width>800</width><height>400</height></rect></property>
  <layout class="QVBoxLayout" name="l">
   <item><widget class="QWidget" name="macro_page"><property name="virtualwnd" stdset="0"><string>MacroPage</string></property></widget></item>
  </layout>
 </widget>
</ui>)";

class Host : public ui::WindowImplBase {
  public:
    QString GetWindowClassName() const override { return QStringLiteral("BenchHost"); }
    QString GetSkinFile() const override { return QStringLiteral("benchhost.xml"); }
    // Both 0x500 and 0x501 go to the editor once it is attached. Until then, and for other
    // messages, the base class decides, so an early message does not meet a null editor.
    intptr_t HandleCustomMessage(unsigned msg, uintptr_t w, intptr_t l, bool& handled) override {
        if ((msg == 0x500 || msg == 0x501) && editor) {
            editor->OnHookMessage(msg, w, l);
            handled = true;
            return 0;
        }
        return WindowImplBase::HandleCustomMessage(msg, w, l, handled);
    }
    // Not owned; it stays null until Rig has attached the editor to the page.
    CMacroEditor* editor = nullptr;
};

// The program directory (skins, theme, language, the hook module), the store, the page with its
// editor in a shown window.
struct Rig {
    // The order of these members matters: they are destroyed in reverse, so the page goes before
    // the host and the store whose addresses it was given, and the directory goes last.
    QTemporaryDir dir;
    std::unique_ptr<RecordStore> store;
    Host host;
    std::unique_ptr<CMacroPage> page;
    CMacroEditor* editor = nullptr;
    QListView* list = nullptr;

    Rig() {
        // Ends in a slash because the paths below are made by plain concatenation.
        const QString exe = dir.path() + QLatin1Char('/');
        const QString bin = QStringLiteral(PL_BIN_DIR);
        QDir().mkpath(exe + QStringLiteral("Data"));
        QDir().mkpath(exe + QStringLiteral("res/skins"));
        // QDir::Files leaves out subdirectories, so res/skins needs the second loop. Working on
        // copies lets benchhost.xml be added without touching the build's own res directory.
        for (const QString& f : QDir(bin + QStringLiteral("/res")).entryList(QDir::Files))
            QFile::copy(bin + QStringLiteral("/res/") + f, exe + QStringLiteral("res/") + f);
        for (const QString& f : QDir(bin + QStringLiteral("/res/skins")).entryList(QDir::Files))
            QFile::copy(bin + QStringLiteral("/res/skins/") + f, exe + QStringLiteral("res/skins/") + f);
        QFile::link(bin + QStringLiteral("/libSnarel.so"), exe + QStringLiteral("libSnarel.so"));
        QFile f(exe + QStringLiteral("res/benchhost.xml"));
        f.open(QIODevice::WriteOnly);
        f.write(kHostSkin);
        // QFile buffers its writes, so the file is closed here, before the toolkit starts and the
        // host asks for this skin.
        f.close();
        ui::InitToolkit({exe + QStringLiteral("res"), true});
        ui::LoadLanguage(bin + QStringLiteral("/Language/lan.xml"));

        store = std::make_unique<RecordStore>(exe.toStdString());
        store->profileList.push_back(std::make_unique<ProfileData>());
        store->currentProfile = store->profileList[0].get();
        // The order of these records sets the rows used later: in the macro list row 0 is "Forty"
        // and row 1 is "Empty".
        store->macroList.push_back(std::make_unique<MacroData>(NewMacroFolderMarker(u"Games")));
        MacroData full = NewMacroRecord(u"Games", u"Forty");
        // Four key actions, then a move: i = 4 gives a move of (4, -4), while i = 6 gives key code
        // 10 with true and 16. The codes stay within 4 to 23, which nameKey below turns into
        // letters.
        for (int i = 0; i < kMaxMacroActions; ++i)
            full.actions[i] = i % 5 == 4 ? MakeMoveAction(i, -i) : MakeKeyAction(uint8_t(4 + i % 20), i % 2 == 0, 10 + i);
        full.actionCount = kMaxMacroActions;
        store->macroList.push_back(std::make_unique<MacroData>(full));
        store->macroList.push_back(std::make_unique<MacroData>(NewMacroRecord(u"Games", u"Empty")));

        LibraryHost lh;
        lh.window = &host;
        lh.store = store.get();
        page = std::make_unique<CMacroPage>(lh);
        MacroKeyTables keys;
        // Expects codes from 4 up: 4 becomes key_A, 23 becomes key_T, and 30 wraps round to key_A
        // again.
        keys.nameKey = [](uint8_t code) { return QStringLiteral("key_%1").arg(QChar('A' + (code - 4) % 26)); };
        // Maps 0x41 to 4 and 0x5A to 29; anything outside that range gives 0. The recording
        // benchmark sends keys from this range alone.
        keys.fromVirtualKey = [](int vk) { return uint8_t(vk >= 0x41 && vk <= 0x5A ? vk - 0x41 + 4 : 0); };
        editor = &AttachMacroEditor(*page, keys);
        host.editor = editor;
        // The host is created first, because the page is then given its paint manager and window
        // handle. Init follows once the page has both, and the action list is looked up only after
        // that.
        host.Create(nullptr, QStringLiteral("bench"), ui::kWindowNormal);
        host.PM().AddVirtualWnd(page->Name(), page.get());
        page->SetPaintManager(&host.PM(), host.Handle());
        page->Init();
        host.ShowWindow(true, false);
        QCoreApplication::processEvents();
        list = page->Find(QStringLiteral("macro_action_list")).as<QListView>();
    }
    // Runs before the members are destroyed, so the host drops its pointer to the page while the
    // page still exists.
    ~Rig() { host.PM().RemoveVirtualWnd(page->Name()); }
    // Row 0 is the macro with 40 actions, row 1 the empty one. Events are processed before
    // returning, so work posted by the selection does not spill into a later measurement.
    void SelectMacro(int row) {
        page->Find(QStringLiteral("macro_list")).SelectItem(row);
        QCoreApplication::processEvents();
    }
};

// Built on first use, which falls inside main's benchmark run, when the QApplication exists. The
// benchmarks share this one rig, so each selects the macro it needs and does not rely on what the
// one before left.
Rig& TheRig() {
    static Rig* rig = new Rig; // lives until the process ends (after the application)
    return *rig;
}

// Sorts the caller's samples in place. With an even number of them the median is the upper of the
// two middle values: 390 samples give index 195. Without samples no counter is set, which also
// keeps back() off an empty vector.
void Report(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["worst_ms"] = ms.back();
    state.counters["goal_ms"] = 16;
}

double Since(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_RefreshList40(benchmark::State& state) {
    Rig& rig = TheRig();
    rig.SelectMacro(0);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        rig.editor->RefreshList();
        // repaint() paints before it returns; update() would merely queue the painting and leave
        // it out of the measured time.
        rig.list->viewport()->repaint();
        ms.push_back(Since(t0));
    }
    // Lets the reader of the results check that 40 rows really were listed.
    state.counters["rows"] = rig.list->model()->rowCount();
    Report(state, ms);
}
BENCHMARK(BM_RefreshList40)->Unit(benchmark::kMillisecond);

// Selecting the 40-action macro after the empty one: every row is built from the row skin.
void BM_SelectMacroOf40AfterEmpty(benchmark::State& state) {
    Rig& rig = TheRig();
    std::vector<double> ms;
    for (auto _ : state) {
        // Going back to the empty macro is preparation, so it is kept out of the library's time;
        // the samples in ms start later, at t0.
        state.PauseTiming();
        rig.SelectMacro(1);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        // Selects directly instead of through SelectMacro, whose event processing would be counted
        // too.
        rig.page->Find(QStringLiteral("macro_list")).SelectItem(0); // "itemselect": Load, Refresh list
        rig.list->viewport()->repaint();
        ms.push_back(Since(t0));
    }
    state.counters["rows"] = rig.list->model()->rowCount();
    Report(state, ms);
}
BENCHMARK(BM_SelectMacroOf40AfterEmpty)->Unit(benchmark::kMillisecond);

// One key event per iteration; the recording starts again on the empty macro when it is full.
void BM_RecordedEventToList(benchmark::State& state) {
    Rig& rig = TheRig();
    auto* record = rig.page->Find(QStringLiteral("btn_record")).as<QCheckBox>();
    // Stops the recording first, since click() toggles the button and is meant to start a new one.
    // ClearAll removes the actions of the previous round, so the macro grows from nothing again.
    auto restart = [&] {
        rig.editor->Recorder().StopIfRecording();
        rig.SelectMacro(1);
        rig.editor->ClearAll();
        record->click();
    };
    restart();
    std::vector<double> ms;
    int n = 0;
    for (auto _ : state) {
        // Restarts at 39 of 40 actions, so the macro still has room for the event about to be
        // sent.
        if (rig.editor->Copy().count >= kMaxMacroActions - 1) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        const int before = rig.list->model()->rowCount();
        const auto t0 = std::chrono::steady_clock::now();
        // Runs through the 26 keys 0x41 to 0x5A, all known to fromVirtualKey, with the last
        // argument alternating between 0 and 1: n = 27 sends 0x42 and 1.
        rig.host.PostMessage(0x500, 0x41 + n % 26, n % 2);
        ++n;
        // The wait ends only when the number of rows changes, so each message sent here has to
        // change the list; the restart above sees to the room for it.
        while (rig.list->model()->rowCount() == before)
            QCoreApplication::processEvents();
        rig.list->viewport()->repaint();
        ms.push_back(Since(t0));
    }
    // The rig outlives this benchmark, so no recording is left running in it.
    rig.editor->Recorder().StopIfRecording();
    Report(state, ms);
}
// With one action per event a round lasts 39 events, so 390 iterations are ten rounds and each
// length of the macro is sampled equally often.
BENCHMARK(BM_RecordedEventToList)->Unit(benchmark::kMillisecond)->Iterations(390);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so the variable has to be
    // set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
