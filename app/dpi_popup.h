#pragma once
// The DPI popup: a small borderless window at the top-left of the screen that shows the new DPI
// for a moment after the mouse switched its stage. It deletes itself when its window is gone.
#include <QtCore/QString>
#include <functional>

#include "ui/window.h"

namespace pl {

class CDPIMsg : public ui::WindowImplBase {
  public:
    explicit CDPIMsg(QString text) : text_(std::move(text)) {}

    QString GetWindowClassName() const override { return QStringLiteral("DPIWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("dpi.xml"); }
    void InitWindow() override;
    void OnFinalMessage() override;

    void SetText(const QString& text);
    QString Text() const { return text_; }
    // Called once the window is gone, just before the object deletes itself.
    void SetOnGone(std::function<void()> fn) { onGone_ = std::move(fn); }

  private:
    QString text_;
    ui::Control label_;
    std::function<void()> onGone_;
};

// "DPI :" followed by the DPI figure of the level for the sensor (the level itself where the
// sensor has no figures).
QString DpiPopupText(int sensorId, int level);

} // namespace pl
