// The gun editor's reactions against one frame (16 ms): Load gun with 30 rows (switching between
// two guns, so every text changes), one step-button press (write-back, save of gun.bin on disk,
// button slots refreshed), and building the thirty rows when the page is first shown.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <benchmark/benchmark.h>
#include <memory>

#include "guns/gun_editor.h"
#include "guns/gun_record.h"
#include "storage/record_store.h"
#include "ui/language.h"
#include "ui/toolkit.h"
#include "ui/window.h"

using namespace pl;

namespace {

const char kSkin[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>B</class>
 <widget class="QWidget" name="root"><property name="geometry"><rect><x>0</x><y>0</y><width>420</width><height>410</height></rect></property>
  <property name="virtualwnd" stdset="0"><string>GunPage</string></property>
  <widget class="QLineEdit" name="edit_gun_name"><property name="geometry"><rect><x>10</x><y>10</y><width>400</width><height>34</height></rect></property></widget>
  <widget class="QComboBox" name="zidan_combo"><property name="geometry"><rect><x>10</x><y>50</y><width>90</width><height>32</height></rect></property></widget>
  <widget class="QFrame" name="gun_bullets_box"><property name="geometry"><rect><x>10</x><y>100</y><width>222</width><height>300</height></rect></property></widget>
  <widget class="QFrame" name="gun_pattern_box"><property name="geometry"><rect><x>242</x><y>100</y><width>168</width><height>300</height></rect></property></widget>
 </widget>
</ui>)";

class Host : public ui::WindowImplBase {
  public:
    QString GetWindowClassName() const override { return QStringLiteral("GunBench"); }
    QString GetSkinFile() const override { return QStringLiteral("gunbench.xml"); }
};

class Pump : public ui::CNotifyPump {
  public:
    explicit Pump(CGunEditor& e) {
        On(QString::fromLatin1(ui::notify::kClick), [&e](ui::TNotify& n) { e.OnClick(n); });
    }
};

struct Fixture {
    QTemporaryDir dir{QStringLiteral(PL_BIN_DIR "/../bench/gun-XXXXXX")}; // on the build's disk, not tmpfs
    std::unique_ptr<RecordStore> store;
    Host host;
    std::unique_ptr<CGunEditor> editor;
    std::unique_ptr<Pump> pump;
    int guns[2] = {};

    Fixture() {
        const QString res = dir.path() + QStringLiteral("/res");
        QDir().mkpath(res);
        const QString bin = QStringLiteral(PL_BIN_DIR);
        for (const char* f : {"gunbullet.xml", "theme.qss"})
            QFile::copy(bin + QStringLiteral("/res/") + QLatin1String(f),
                        res + QLatin1Char('/') + QLatin1String(f));
        QFile skin(res + QStringLiteral("/gunbench.xml"));
        skin.open(QIODevice::WriteOnly);
        skin.write(kSkin);
        skin.close();
        ui::InitToolkit({res, qgetenv("BENCH_NO_THEME").isEmpty()});
        ui::LoadLanguage(bin + QStringLiteral("/Language/lan.xml"));

        store = std::make_unique<RecordStore>(dir.path().toStdString());
        store->LoadState();
        store->profileList.push_back(std::make_unique<ProfileData>());
        store->currentProfile = store->profileList[0].get();
        // A library of a realistic size: 4 folders of 25 guns.
        for (int f = 0; f < 4; ++f) {
            const std::u16string folder = u"F" + std::u16string(1, char16_t(u'0' + f));
            store->gunList.push_back(std::make_unique<GunData>(NewGunFolderMarker(folder)));
            for (int g = 0; g < 25; ++g) {
                GunData gun = NewGunRecord(folder, u"G" + std::u16string(1, char16_t(u'A' + g)));
                for (int b = 0; b < kMaxGunBullets; ++b)
                    gun.bullets[b] = {(b * 7 + g) % 11 - 5, 8 + (b + f) % 5, 0, uint16_t(90 + b)};
                store->gunList.push_back(std::make_unique<GunData>(gun));
            }
        }
        guns[0] = 1;
        guns[1] = 2;
        // The current profile holds the edited gun, so every change also refreshes a slot.
        AssignGunToSlot(store->profileList[0]->buttons[3], store->gunList, guns[0], 0, kDefaultGunColor);
        store->SaveGuns();

        editor = std::make_unique<CGunEditor>(*store, host.Handle());
        pump = std::make_unique<Pump>(*editor);
        host.Create(nullptr, QString(), ui::kWindowNormal);
        host.PM().AddVirtualWnd(QStringLiteral("GunPage"), pump.get());
        editor->Init(&host.PM());
    }
    ~Fixture() { host.PM().RemoveVirtualWnd(QStringLiteral("GunPage")); }
};

// The page shown: layouts done, widgets painted once.
void Settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// All thirty rows at once: what showing the page costs when it is opened before the rows were
// built after start-up.
void BM_EnsureRows(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>();
        state.ResumeTiming();
        f->editor->EnsureRows();
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_EnsureRows)->Unit(benchmark::kMillisecond)->Iterations(5);

// One turn of the event loop while the rows are built after start-up (three rows).
void BM_RowsOneTurn(benchmark::State& state) {
    auto f = std::make_unique<Fixture>();
    for (auto _ : state) {
        if (f->editor->RowsBuilt()) {
            state.PauseTiming();
            f = std::make_unique<Fixture>();
            state.ResumeTiming();
        }
        f->editor->BuildRows(3);
    }
    state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_RowsOneTurn)->Unit(benchmark::kMillisecond)->Iterations(20);

// The page shown for the first time with its rows built: layout and first paint.
void BM_FirstShow(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<Fixture>();
        f->editor->EnsureRows();
        f->editor->LoadGun(f->guns[0]);
        state.ResumeTiming();
        f->host.ShowWindow(true);
        Settle();
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
    state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_FirstShow)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoadGun30Rows(benchmark::State& state) {
    Fixture f;
    f.host.ShowWindow(true);
    Settle();
    int i = 0;
    for (auto _ : state) {
        f.editor->LoadGun(f.guns[i++ & 1]);
        Settle(); // includes the repaint of the rows and the picture
    }
    state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_LoadGun30Rows)->Unit(benchmark::kMillisecond);

void BM_StepPress(benchmark::State& state) {
    Fixture f;
    f.host.ShowWindow(true);
    f.editor->LoadGun(f.guns[0]);
    Settle();
    auto* up = f.editor->StepButton(1, BulletField::Y, true).as<QPushButton>();
    auto* down = f.editor->StepButton(1, BulletField::Y, false).as<QPushButton>();
    int i = 0;
    for (auto _ : state) {
        (i++ & 1 ? down : up)->click(); // every press changes the value, so every press saves
        Settle();
    }
    state.counters["goal_ms"] = 16;
}
BENCHMARK(BM_StepPress)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
