// What the pages pay for the toolkit: loading a dialog skin, building list rows from a row skin
// (the macro page rebuilds up to 40 rows per refresh), one notification, one posted message.
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <benchmark/benchmark.h>
#include <vector>

#include "ui/control.h"
#include "ui/language.h"
#include "ui/toolkit.h"
#include "ui/window.h"

using namespace pl::ui;

namespace {

const char kRowSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>Row</class>
 <widget class="QWidget" name="row">
  <layout class="QHBoxLayout" name="rl">
   <item><widget class="QLabel" name="key"><property name="text"><string>key_A</string></property></widget></item>
   <item><widget class="QLabel" name="action"><property name="text"><string>key_down_action</string></property></widget></item>
   <item><widget class="QLabel" name="delay"><property name="resourcetext" stdset="0"><bool>false</bool></property></widget></item>
  </layout>
 </widget>
</ui>)";

const char kListSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>L</class>
 <widget class="QWidget" name="root">
  <property name="geometry"><rect><x>0</x><y>0</y><width>400</width><height>400</height></rect></property>
  <layout class="QVBoxLayout" name="l">
   <item><widget class="QListWidget" name="macro_action_list"/></item>
   <item><widget class="QPushButton" name="btn"><property name="text"><string>ok_text</string></property></widget></item>
  </layout>
 </widget>
</ui>)";

class BenchWnd : public WindowImplBase {
  public:
    QString GetWindowClassName() const override { return QStringLiteral("BenchWnd"); }
    QString GetSkinFile() const override { return skin; }
    void Notify(TNotify& n) override { notified += n.type.size(); }
    intptr_t HandleCustomMessage(unsigned, uintptr_t, intptr_t l, bool& handled) override {
        handled = true;
        received += 1 + (l & 0);
        return 0;
    }
    QString skin = QStringLiteral("benchlist.xml");
    long notified = 0;
    long received = 0;
};

QTemporaryDir* g_dir = nullptr;

void Setup() {
    if (g_dir)
        return;
    g_dir = new QTemporaryDir;
    const QString res = g_dir->path() + QStringLiteral("/res");
    QDir().mkpath(res + QStringLiteral("/skins"));
    const QString bin = QStringLiteral(PL_BIN_DIR);
    for (const char* f : {"msg.xml", "selectcolor.xml", "theme.qss", "skins/lock.png"})
        QFile::copy(bin + QStringLiteral("/res/") + QLatin1String(f),
                    res + QLatin1Char('/') + QLatin1String(f));
    auto write = [&](const char* name, const char* text) {
        QFile f(res + QLatin1Char('/') + QLatin1String(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    };
    write("benchrow.xml", kRowSkin);
    write("benchlist.xml", kListSkin);
    InitToolkit({res, qgetenv("BENCH_NO_THEME").isEmpty()}); // BENCH_NO_THEME=1: without the style sheet
    LoadLanguage(bin + QStringLiteral("/Language/lan.xml"));
}

void BM_LoadDialogSkin(benchmark::State& state, const char* file) {
    Setup();
    const QString name = QString::fromLatin1(file);
    for (auto _ : state) {
        QWidget* w = LoadSkin(name);
        benchmark::DoNotOptimize(w);
        delete w;
    }
}
BENCHMARK_CAPTURE(BM_LoadDialogSkin, msg, "msg.xml")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LoadDialogSkin, selectcolor, "selectcolor.xml")->Unit(benchmark::kMicrosecond);

// Refresh of a list: remove all rows, then build n rows from the row skin and fill their labels.
void BM_RebuildListRows(benchmark::State& state) {
    Setup();
    BenchWnd wnd;
    wnd.Create(nullptr, QStringLiteral("bench"), kWindowNormal);
    Control list = wnd.FindControl(QStringLiteral("macro_action_list"));
    const int n = int(state.range(0));
    for (auto _ : state) {
        list.RemoveAll();
        for (int i = 0; i < n; ++i) {
            list.AddRow(LoadSkin(QStringLiteral("benchrow.xml")), 30);
            list.Item(i).Find(QStringLiteral("delay")).SetText(QString::number(i * 10));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RebuildListRows)->Arg(40)->Unit(benchmark::kMillisecond);

// The row skins of such a refresh alone (loaded and filled, not put in a list).
void BM_LoadRowSkins(benchmark::State& state) {
    Setup();
    const int n = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            QWidget* row = LoadSkin(QStringLiteral("benchrow.xml"));
            Control(row).Find(QStringLiteral("delay")).SetText(QString::number(i * 10));
            delete row;
        }
    }
}
BENCHMARK(BM_LoadRowSkins)->Arg(40)->Unit(benchmark::kMillisecond);

// Selecting a folder of the macro library as the page does it: clear the list, walk the whole
// library (2000 records) and add a plain text row of height 30 for each of the folder's 1000
// macros (every tenth locked: the lock image), then lay out and paint the shown list once.
void BM_SelectFolderRows(benchmark::State& state) {
    Setup();
    BenchWnd wnd;
    wnd.skin = QStringLiteral("benchlist.xml");
    wnd.Create(nullptr, QStringLiteral("bench"), kWindowNormal);
    wnd.ShowWindow(true, false);
    Control list = wnd.FindControl(QStringLiteral("macro_action_list"));
    struct Rec {
        QString folder, name;
        bool locked;
    };
    std::vector<Rec> records;
    for (int i = 0; i < 2000; ++i)
        records.push_back({i % 2 ? QStringLiteral("Other") : QStringLiteral("Shooters"),
                           QStringLiteral("Macro %1").arg(i), i % 20 == 0});
    const QString folder = QStringLiteral("shooters");
    const QString lock = QStringLiteral("res='skins/lock.png' dest='250,0,280,30'");
    for (auto _ : state) {
        list.RemoveAll();
        for (const Rec& r : records) {
            if (r.folder.compare(folder, Qt::CaseInsensitive) != 0)
                continue;
            const int i = list.AddItem(r.name, 30);
            if (r.locked)
                list.SetItemBkImage(i, lock);
        }
        list.widget()->repaint();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["rows"] = list.GetCount();
}
BENCHMARK(BM_SelectFolderRows)->Unit(benchmark::kMillisecond);

// A user's click, from the button's signal to the window's Notify.
void BM_ClickNotification(benchmark::State& state) {
    Setup();
    BenchWnd wnd;
    wnd.Create(nullptr, QStringLiteral("bench"), kWindowNormal);
    auto* btn = qobject_cast<QPushButton*>(wnd.FindControl(QStringLiteral("btn")).widget());
    for (auto _ : state)
        btn->click();
    benchmark::DoNotOptimize(wnd.notified);
}
BENCHMARK(BM_ClickNotification);

// Posting a batch of window messages and handling them on the user-interface thread.
void BM_PostedMessages(benchmark::State& state) {
    Setup();
    BenchWnd wnd;
    const PlWindowHandle* h = wnd.Handle();
    const int n = int(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i)
            PlPostMessage(h, 1325, 1, i);
        QCoreApplication::sendPostedEvents();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostedMessages)->Arg(1000);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete g_dir;
    return 0;
}
