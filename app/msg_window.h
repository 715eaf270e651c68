#pragma once
// The program's message box: a title key and a text key, modal. A question offers OK and Cancel;
// a notice (an error, something to know) only OK.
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
    // Only informs: the Cancel button is not shown.
    void SetNotice(bool notice) { notice_ = notice; }
    // A line shown as it stands under the text, selectable (a command to copy); empty: none.
    void SetDetail(const QString& text) { detail_ = text; }

    QString GetWindowClassName() const override { return QStringLiteral("MsgWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("msg.xml"); }
    void InitWindow() override;
    void Notify(ui::TNotify& msg) override;
    void OnFinalMessage() override;

  private:
    QString titleKey_, textKey_, detail_;
    bool selfDelete_;
    bool notice_ = false;
    ui::Control okBtn_, cancelBtn_, exitBtn_, labelTitle_, labelString_;
};

// Asks a question in a box owned by owner (may be null), centred and modal. 1 = confirmed
// (ok_btn); anything else (cancel_btn, exit_btn, Escape, the system) is a refusal. Returns 0 when
// the skin cannot be loaded. While it is open the owner's cover "disable_window_ver", when it has
// one, is shown.
int MsgBox(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey);
// Tells something (an error, a notice): the same box with OK only.
void Notice(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey,
            const QString& detail = QString());

// For callers that hand every message to one function (the pages' hosts): the messages known
// only to tell something get one button (returns 1), everything else asks as MsgBox does.
int MessageFor(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey);

} // namespace pl
