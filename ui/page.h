#pragma once
// A page of the main window: a notification pump registered under its virtual-window name,
// given the main window's paint manager and handle before Init. ShowProfile runs whenever the
// current profile changes (start-up, profile switch, reset, import) or is changed from outside
// the page (the mouse's own buttons).
#include <QtCore/QString>
#include <functional>

#include "ui/notify.h"
#include "ui/window.h"

namespace pl::ui {

class Page : public CNotifyPump {
  public:
    explicit Page(QString name) : name_(std::move(name)) {}
    const QString& Name() const { return name_; }
    void SetPaintManager(PaintManager* pm, const PlWindowHandle* wnd) {
        pm_ = pm;
        wnd_ = wnd;
    }
    PaintManager* PaintMgr() const { return pm_; }
    const PlWindowHandle* WindowHandle() const { return wnd_; }

    virtual void Init() {}
    virtual void ShowProfile() {}

  protected:
    Control FindControl(const QString& name) const { return pm_ ? pm_->FindControl(name) : Control(); }
    // Runs a modal dialog with the main window's cover "disable_window_ver" shown around it.
    int WithCover(const std::function<int()>& modal) const {
        Control cover = FindControl(QStringLiteral("disable_window_ver"));
        cover.SetVisible(true);
        const int r = modal();
        cover.SetVisible(false);
        return r;
    }

    PaintManager* pm_ = nullptr;
    const PlWindowHandle* wnd_ = nullptr;

  private:
    QString name_;
};

} // namespace pl::ui
