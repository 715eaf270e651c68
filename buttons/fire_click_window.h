#pragma once
// The fire-click dialog: the time (0..255) and the delay (1..255) of a fire-click button.
#include <QtCore/QString>

#include "ui/window.h"

namespace pl {

class CFireClickWnd : public ui::WindowImplBase {
  public:
    void SetTime(int v) { time_ = v; }
    void SetDelay(int v) { delay_ = v; }
    int Time() const { return time_; }
    int Delay() const { return delay_; }

    QString GetWindowClassName() const override { return QStringLiteral("FireClickWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("fireclick.xml"); }
    void InitWindow() override;
    void Notify(ui::TNotify& msg) override;
    void OnClick(ui::TNotify& msg) override;

  private:
    // Reads a field into its value within [low, 255], rewriting the text when it was outside.
    void TakeTime();
    void TakeDelay();

    int time_ = 0;
    int delay_ = 2;
    ui::Control okBtn_, cancelBtn_, exitBtn_, editTime_, editDelay_;
};

} // namespace pl
