// Selecting a folder on the macro page: the user picks a folder in the combo; the page lists
// that folder's macros (walking the whole library), clears the editor, and the list is painted.
// The library holds 2000 macros in two folders of 1000 (every twentieth locked); each iteration
// picks the other folder. Goal: within one frame (16 ms).
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <benchmark/benchmark.h>

#include "macros/library_page.h"
#include "macros/macro_page.h"
#include "macros/macro_record.h"
#include "storage/record_store.h"
#include "ui/language.h"
#include "ui/toolkit.h"
#include "ui/window.h"

using namespace pl;

namespace {

// Skin of the host window, with one widget whose virtualwnd property marks the place of the macro
// page. It is written into the temporary res directory under the name Host::GetSkinFile returns.
const char kHostSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>H</class>
 <widget class="QWidget" name="root">
  <property name="geometry"><rect><x>0</x><y>0</y><width>800</width><height>400</height></rect></property>
  <layout class="QVBoxLayout" name="l">
   <item><widget class="QWidget" name="macro_page"><property name="virtualwnd" stdset="0"><string>MacroPage</string></property></widget></item>
  </layout>
 </widget>
</ui>)";

// Supplies just the class and skin names; message handling stays with the base class, as no editor
// is attached here.
class Host : public ui::WindowImplBase {
  public:
    QString GetWindowClassName() const override { return QStringLiteral("BenchHost"); }
    QString GetSkinFile() const override { return QStringLiteral("benchhost.xml"); }
};

// The benchmark library may call this function several times while it settles on an iteration
// count. The whole setup is then repeated, but it stands outside the timed loop.
void BM_SelectFolderOf2000(benchmark::State& state) {
    // Declared first and so destroyed last, after the store, host and page that work with its
    // files.
    QTemporaryDir dir;
    const QString exe = dir.path() + QLatin1Char('/');
    QDir().mkpath(exe + QStringLiteral("Data"));
    const QString bin = QStringLiteral(PL_BIN_DIR);
    // The installed skins, images and theme.
    QDir().mkpath(exe + QStringLiteral("res/skins"));
    for (const QString& f : QDir(bin + QStringLiteral("/res")).entryList(QDir::Files))
        QFile::copy(bin + QStringLiteral("/res/") + f, exe + QStringLiteral("res/") + f);
    for (const QString& f : QDir(bin + QStringLiteral("/res/skins")).entryList(QDir::Files))
        QFile::copy(bin + QStringLiteral("/res/skins/") + f, exe + QStringLiteral("res/skins/") + f);
    {
        QFile f(exe + QStringLiteral("res/benchhost.xml"));
        f.open(QIODevice::WriteOnly);
        f.write(kHostSkin);
    }
    ui::InitToolkit({exe + QStringLiteral("res"), true});
    ui::LoadLanguage(bin + QStringLiteral("/Language/lan.xml"));

    RecordStore store(exe.toStdString());
    store.profileList.push_back(std::make_unique<ProfileData>());
    store.currentProfile = store.profileList[0].get();
    store.macroList.push_back(std::make_unique<MacroData>(NewMacroFolderMarker(u"Shooters")));
    store.macroList.push_back(std::make_unique<MacroData>(NewMacroFolderMarker(u"Utility")));
    for (int i = 0; i < 2000; ++i) {
        const std::u16string name = u"Macro " + QString::number(i).toStdU16String();
        // Odd numbers go to Utility and even ones to Shooters, 1000 each, interleaved so that
        // listing either folder has to pass over the other's records.
        auto r = std::make_unique<MacroData>(NewMacroRecord(i % 2 ? u"Utility" : u"Shooters", name));
        // Multiples of 20 are even, so all 100 locked macros fall into Shooters, one in ten there,
        // and Utility has none.
        r->locked = i % 20 == 0;
        store.macroList.push_back(std::move(r));
    }

    Host host;
    LibraryHost lh;
    lh.window = &host;
    lh.store = &store;
    CMacroPage page(lh);
    host.Create(nullptr, QStringLiteral("bench"), ui::kWindowNormal);
    host.PM().AddVirtualWnd(page.Name(), &page);
    page.SetPaintManager(&host.PM(), host.Handle());
    page.Init();
    host.ShowWindow(true, false);
    QCoreApplication::processEvents();
    auto* combo = page.Find(QStringLiteral("macro_combo")).as<QComboBox>();
    QWidget* list = page.Find(QStringLiteral("macro_list")).widget();
    int folder = 0;
    for (auto _ : state) {
        // Starts with index 1, then 0, and so on. QComboBox signals no change when the current
        // index is set again, so a repeated index would measure nothing.
        folder = 1 - folder;
        combo->setCurrentIndex(folder); // as the user's choice: "itemselect" reaches the page
        // Paints at once, so the painting falls inside the iteration.
        list->repaint();
    }
    // Read after the loop: the size of the folder picked last, as a check that its 1000 macros
    // were listed.
    state.counters["rows"] = page.Find(QStringLiteral("macro_list")).GetCount();
    // The page is a local object that is destroyed before the host, so the host must let go of its
    // pointer here.
    host.PM().RemoveVirtualWnd(page.Name());
}
BENCHMARK(BM_SelectFolderOf2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which chooses the platform plugin in its constructor.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
