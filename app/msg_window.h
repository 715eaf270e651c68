#pragma once
// The program's message box: a title key and a text key, OK / Cancel, modal.
#include "ui/window.h"
#include <QtCore/QString>

namespace pl {

class CMsgWnd : public ui::WindowImplBase {
  public:
    explicit CMsgWnd(bool selfDelete = false) : selfDelete_(selfDelete) {}

    void SetTitleKey(const QString& key) { titleKey_ = key; }
    void SetTextKey(const QString& key) { textKey_ = key; }
    QString TitleKey() const { return titleKey_; }
    QString TextKey() const { return textKey_; }

    QString GetWindowClassName() const override { return QStringLiteral("MsgWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("msg.xml"); }
    void InitWindow() override;
    void Notify(ui::TNotify& msg) override;
    void OnFinalMessage() override;

  private:
    QString titleKey_, textKey_;
    bool selfDelete_;
    ui::Control okBtn_, cancelBtn_, exitBtn_, labelTitle_, labelString_;
};

// Shows the box owned by owner (may be null), centred and modal. 1 = confirmed (ok_btn);
// anything else (cancel_btn, exit_btn, Escape, the system) is a refusal. Returns 0 when the
// skin cannot be loaded.
int MsgBox(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey);

} // namespace pl
