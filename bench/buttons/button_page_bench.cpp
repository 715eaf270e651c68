// What the button page costs: being built at start-up (its skin into the main window's
// container), RefreshAll of the 32 slots (message 1127, a profile switch; goal: within one 16 ms
// frame, also with the repaint that follows), the parts built when first needed, and a hover.
#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>
#include <QtGui/QEnterEvent>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include "buttons/button_page.h"
#include "storage/record_store.h"
#include "ui/language.h"
#include "ui/toolkit.h"
#include "ui/window.h"

using namespace pl;

namespace {

class HostWnd : public ui::WindowImplBase {
  public:
    QString GetWindowClassName() const override { return QStringLiteral("Pointlark"); }
    QString GetSkinFile() const override { return QStringLiteral("main.xml"); }
};

struct Fixture {
    QTemporaryDir dir;
    RecordStore store{dir.path().toStdString()};
    Fixture() {
        const QString bin = QStringLiteral(PL_BIN_DIR);
        ui::InitToolkit({bin + QStringLiteral("/res"), true});
        ui::LoadLanguage(bin + QStringLiteral("/Language/lan.xml"));
        store.LoadState();
        store.LoadProfiles(0, ui::CurrentLanguage());
        // Composed texts on some slots: shortcuts and a macro name.
        for (int i = 7; i < 14; ++i) {
            store.currentProfile->buttons[i].actionCode = 21;
            store.currentProfile->buttons[i].shortcutModifiers = 3;
            store.currentProfile->buttons[i].shortcutKey = uint8_t(4 + i);
        }
    }
};

Fixture& F() {
    static Fixture* f = new Fixture;
    return *f;
}

struct Page {
    HostWnd wnd;
    std::unique_ptr<CButtonPage> page;
    Page() {
        wnd.Create(nullptr, QStringLiteral("bench"), ui::kWindowNormal);
        page = std::make_unique<CButtonPage>(CButtonPage::Host{&F().store, {}, {}});
        page->SetPaintManager(&wnd.PM(), wnd.Handle());
        wnd.PM().AddVirtualWnd(page->Name(), page.get());
    }
    ~Page() { wnd.PM().RemoveVirtualWnd(page->Name()); }
};

void BM_BuildPage(benchmark::State& state) {
    F();
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Page>();
        state.ResumeTiming();
        p->page->Init();
        p->page->RefreshAll();
        state.PauseTiming();
        p.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildPage)->Unit(benchmark::kMillisecond);

// What is built when first needed: the game set at its first showing, the highlights (and one
// highlight's picture) at the first hover. Each within a frame.
void BM_FirstShowOf(benchmark::State& state) {
    F();
    const bool game = state.range(0) == 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto p = std::make_unique<Page>();
        p->page->Init();
        p->page->RefreshAll();
        QWidget* label = p->page->SlotLabel(4).widget();
        state.ResumeTiming();
        if (game) {
            p->page->ShowMode(1);
        } else {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QApplication::sendEvent(label, &enter);
        }
        state.PauseTiming();
        if (game ? !p->page->SlotLabel(20)
                 : !p->wnd.FindControl(QStringLiteral("control_button_pic_5")).IsVisible())
            state.SkipWithError("nothing was built");
        p.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstShowOf)->ArgName("hover")->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

// The parts of the build: the skin alone, and the mouse picture alone.
void BM_LoadPageSkin(benchmark::State& state) {
    F();
    Page p;
    QWidget* parent = p.wnd.FindControl(QStringLiteral("button_page")).widget();
    for (auto _ : state) {
        QWidget* w = ui::LoadSkin(QStringLiteral("buttonpage.xml"), parent);
        benchmark::DoNotOptimize(w);
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadPageSkin)->Unit(benchmark::kMillisecond);

void BM_LoadPicture(benchmark::State& state) {
    F();
    for (auto _ : state) {
        QPixmap pm;
        ui::LoadPixmap(ui::ResourcePath(QStringLiteral("skins/mousepic_0.png")), pm);
        benchmark::DoNotOptimize(pm);
    }
}
BENCHMARK(BM_LoadPicture)->Unit(benchmark::kMillisecond);

void BM_RefreshAll(benchmark::State& state) {
    F();
    Page p;
    p.page->Init();
    p.wnd.ShowWindow(true);
    const bool paint = state.range(0) != 0;
    ProfileData& profile = *F().store.currentProfile;
    int n = 0;
    for (auto _ : state) {
        // Alternate the set and the texts so that every label really changes.
        profile.buttonMode = n & 1;
        for (int i = 0; i < kSlotCount; ++i)
            profile.buttons[i].shortcutKey = uint8_t(4 + (i + n) % 26);
        ++n;
        p.page->RefreshAll();
        if (paint)
            p.wnd.GetWidget()->repaint();
    }
    state.SetItemsProcessed(state.iterations() * kSlotCount);
}
BENCHMARK(BM_RefreshAll)->ArgName("repaint")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_HoverHighlight(benchmark::State& state) {
    F();
    Page p;
    p.page->Init();
    p.wnd.ShowWindow(true);
    QWidget* label = p.page->SlotLabel(4).widget();
    for (auto _ : state) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(label, &enter);
        p.wnd.GetWidget()->repaint();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(label, &leave);
    }
}
BENCHMARK(BM_HoverHighlight)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
