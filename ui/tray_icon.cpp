/*
 * Shows a notification-area icon and turns its activations into messages posted to an owner
 * window. Create makes the icon and Delete ends it; while there is none, the setters and simulated
 * clicks do nothing. Real and simulated clicks share one path: the activated signal, the lambda
 * connected in Create, then Post.
 */
#include "ui/tray_icon.h"

#include <QtGui/QIcon>
#include <QtWidgets/QSystemTrayIcon>

#include "ui/messages.h"
#include "ui/window.h"

namespace pl::ui {

struct TrayIcon::Impl {
    QSystemTrayIcon* icon = nullptr;
    WindowImplBase* owner = nullptr;
    unsigned msg = kMsgTrayIcon;

    void Post(intptr_t mouseMsg) const {
        if (owner)
            owner->PostMessage(msg, 1, mouseMsg);
    }
};

TrayIcon::TrayIcon() : d_(std::make_unique<Impl>()) {}

TrayIcon::~TrayIcon() {
    Delete();
}

namespace {
// Shared by all tray icons. It changes the answer of IsAvailable, not whether Create makes an
// icon.
std::optional<bool> g_availableOverride;
}

bool TrayIcon::IsAvailable() {
    if (g_availableOverride)
        return *g_availableOverride;
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::OverrideAvailable(std::optional<bool> available) {
    g_availableOverride = available;
}

bool TrayIcon::Create(WindowImplBase* owner, const QIcon& icon, const QString& tooltip,
                      unsigned callbackMsg) {
    // A second Create replaces the icon; the old one takes its connection with it.
    Delete();
    d_->owner = owner;
    d_->msg = callbackMsg;
    d_->icon = new QSystemTrayIcon(icon);
    d_->icon->setToolTip(tooltip);
    // The lambda holds this, so the icon must not outlive the TrayIcon; the destructor deletes it.
    // A double click counts as a left release, and other reasons, such as a middle click, post
    // nothing.
    QObject::connect(d_->icon, &QSystemTrayIcon::activated, d_->icon,
                     [this](QSystemTrayIcon::ActivationReason r) {
                         if (r == QSystemTrayIcon::Trigger || r == QSystemTrayIcon::DoubleClick)
                             d_->Post(kTrayLeftButtonUp);
                         else if (r == QSystemTrayIcon::Context)
                             d_->Post(kTrayRightButtonUp);
                     });
    // Shown even without a notification area: Qt puts a visible icon there once one appears.
    d_->icon->show();
    return IsAvailable();
}

void TrayIcon::Delete() {
    if (!d_->icon)
        return;
    d_->icon->hide();
    delete d_->icon;
    d_->icon = nullptr;
}

bool TrayIcon::IsCreated() const {
    return d_->icon != nullptr;
}

void TrayIcon::SetTooltip(const QString& text) {
    if (d_->icon)
        d_->icon->setToolTip(text);
}

void TrayIcon::SetIcon(const QIcon& icon) {
    if (d_->icon)
        d_->icon->setIcon(icon);
}

QSystemTrayIcon* TrayIcon::GetTrayIcon() const {
    return d_->icon;
}

void TrayIcon::SimulateLeftClick() {
    if (d_->icon)
        emit d_->icon->activated(QSystemTrayIcon::Trigger);
}

void TrayIcon::SimulateRightClick() {
    if (d_->icon)
        emit d_->icon->activated(QSystemTrayIcon::Context);
}

} // namespace pl::ui
