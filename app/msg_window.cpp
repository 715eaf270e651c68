#include "app/msg_window.h"

namespace pl {

void CMsgWnd::InitWindow() {
    okBtn_ = FindControl(QStringLiteral("ok_btn"));
    cancelBtn_ = FindControl(QStringLiteral("cancel_btn"));
    exitBtn_ = FindControl(QStringLiteral("exit_btn"));
    labelTitle_ = FindControl(QStringLiteral("label_title"));
    labelString_ = FindControl(QStringLiteral("label_string"));
    labelTitle_.SetText(titleKey_);
    labelString_.SetText(textKey_);
    if (okBtn_)
        okBtn_.SetFocus(); // Enter confirms, Escape refuses
}

void CMsgWnd::Notify(ui::TNotify& msg) {
    if (msg.type != QLatin1String(ui::notify::kClick))
        return;
    if (msg.sender == QLatin1String("ok_btn"))
        Close(ui::kResultOk);
    else if (msg.sender == QLatin1String("cancel_btn") || msg.sender == QLatin1String("exit_btn"))
        Close(ui::kResultCancel);
}

void CMsgWnd::OnFinalMessage() {
    if (selfDelete_)
        delete this;
}

int MsgBox(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey) {
    CMsgWnd box;
    box.SetTitleKey(titleKey);
    box.SetTextKey(textKey);
    if (!box.Create(owner, QStringLiteral("MsgWnd"), ui::kWindowTool))
        return ui::kResultCancel;
    box.CenterWindow();
    return box.ShowModal();
}

} // namespace pl
