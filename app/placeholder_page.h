#pragma once
// A page of the main window that is not built yet: it holds its place in the skin and is
// registered under its virtual-window name, so its controls' notifications already reach it.
#include <QtCore/QString>

#include "ui/notify.h"
#include "ui/window.h"

namespace pl {

class CPlaceholderPage : public ui::CNotifyPump {
  public:
    explicit CPlaceholderPage(QString name) : name_(std::move(name)) {}
    const QString& Name() const { return name_; }
    void SetPaintManager(ui::PaintManager* pm, const PlWindowHandle* wnd) {
        pm_ = pm;
        wnd_ = wnd;
    }
    void Init() {}

  private:
    QString name_;
    ui::PaintManager* pm_ = nullptr;
    const PlWindowHandle* wnd_ = nullptr;
};

} // namespace pl
