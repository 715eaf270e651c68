/*
 * Loads a page's skin into its container at most once. Attach must come first; it either calls
 * Build directly or leaves that to a show event, an idle timer or an outside call, whichever is
 * first. Build then adds the skin to the container's layout and runs the callback.
 */
#include "settings/page_skin.h"

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

#include "ui/toolkit.h"
#include "ui/window.h"

namespace pl {

// Loads the skin when the container receives its first show event (its tab became current).
class PageSkin::ShowWatcher : public QObject {
  public:
    explicit ShowWatcher(PageSkin& skin) : skin_(skin) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == skin_.Container())
            skin_.Build();
        // The event is only observed, so the container still handles it.
        return false;
    }

  private:
    PageSkin& skin_;
};

PageSkin::PageSkin(QString container, QString file)
    : container_(std::move(container)), file_(std::move(file)) {}

PageSkin::~PageSkin() {
    if (watcher_ && container_w_)
        container_w_->removeEventFilter(watcher_.get());
}

void PageSkin::Attach(ui::PaintManager* pm, bool onFirstShow, std::function<void()> built, int idleMs) {
    built_ = std::move(built);
    if (pm)
        container_w_ = pm->FindControl(container_).widget();
    if (!container_w_)
        return;
    // The container's own placeholder content gives way to the page.
    for (QWidget* child : container_w_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
    if (onFirstShow && !container_w_->isVisible()) {
        watcher_ = std::make_unique<ShowWatcher>(*this);
        // The watcher is also the timer's context object, so destroying this PageSkin cancels the
        // pending call.
        container_w_->installEventFilter(watcher_.get());
        // Built ahead once start-up is over, so that the first click does not wait for it.
        if (idleMs >= 0)
            QTimer::singleShot(idleMs, watcher_.get(), [this] { Build(); });
        return;
    }
    Build();
}

bool PageSkin::Build() {
    if (root_)
        return true;
    if (!container_w_ || failed_)
        return false;
    // Only the filter is removed. The watcher itself stays alive, as Build may be running inside
    // its eventFilter.
    if (watcher_)
        container_w_->removeEventFilter(watcher_.get());
    QWidget* root = ui::LoadSkin(file_, container_w_);
    if (!root) {
        // A failed load is remembered, so later calls return false without trying again.
        failed_ = true;
        return false;
    }
    // Set before the callback, which relies on IsBuilt and Find; a nested Build then returns at
    // once.
    root_ = root;
    auto* layout = qobject_cast<QVBoxLayout*>(container_w_->layout());
    if (!layout) {
        layout = new QVBoxLayout(container_w_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    layout->addWidget(root);
    root->show();
    if (built_)
        built_();
    return true;
}

ui::Control PageSkin::Find(const QString& name) const {
    return ui::Control(root_.data()).Find(name);
}

} // namespace pl
