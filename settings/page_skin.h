#pragma once
// The skin of one main-window page, loaded into the page's container of main.xml: at once, or
// the first time the container is shown, so that start-up does not pay for pages nobody opened.
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>
#include <functional>
#include <memory>

#include "ui/control.h"

namespace pl::ui {
class PaintManager;
}

namespace pl {

class PageSkin {
  public:
    PageSkin(QString container, QString file);
    ~PageSkin();
    PageSkin(const PageSkin&) = delete;
    PageSkin& operator=(const PageSkin&) = delete;

    // Finds the container; with onFirstShow the skin is loaded when it is first shown, or by
    // Build, or idleMs after this call when that comes first (idleMs < 0: never); otherwise
    // now. built runs once, right after the skin is loaded.
    void Attach(ui::PaintManager* pm, bool onFirstShow, std::function<void()> built, int idleMs = -1);
    // Loads the skin now unless it is loaded; false when it cannot be (no container, bad file).
    bool Build();
    bool IsBuilt() const { return !root_.isNull(); }
    // A control of this page's skin (a missing Control before Build).
    ui::Control Find(const QString& name) const;
    QWidget* Root() const { return root_.data(); }
    QWidget* Container() const { return container_w_.data(); }

  private:
    class ShowWatcher;
    QString container_, file_;
    QPointer<QWidget> container_w_;
    QPointer<QWidget> root_;
    std::function<void()> built_;
    std::unique_ptr<ShowWatcher> watcher_;
    bool failed_ = false;
};

} // namespace pl
