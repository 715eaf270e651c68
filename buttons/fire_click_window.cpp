/*
 * Lets the user edit two numbers in a dialog: InitWindow copies the stored time and delay into the
 * fields, so the setters must be called before it runs. A field is read back and clamped when it
 * loses focus, and both are read again on OK. Cancel closes without reading, but values taken
 * earlier stay in the members, so the caller must check for the OK result.
 */
#include "buttons/fire_click_window.h"

#include "settings/select_color_window.h"

namespace pl {
namespace {

constexpr int kMax = 255;

// With low 1, "0" becomes 1 and "300" becomes 255, and the field is rewritten to match; "42"
// returns 42 and leaves the text alone.
int Limit(ui::Control& edit, int low) {
    const long long v = LeadingInteger(edit.GetText());
    if (v <= low) {
        edit.SetText(QString::number(low));
        return low;
    }
    if (v >= kMax) {
        edit.SetText(QString::number(kMax));
        return kMax;
    }
    return static_cast<int>(v);
}

} // namespace

void CFireClickWnd::InitWindow() {
    okBtn_ = FindControl(QStringLiteral("ok_btn"));
    cancelBtn_ = FindControl(QStringLiteral("cancel_btn"));
    exitBtn_ = FindControl(QStringLiteral("exit_btn"));
    editTime_ = FindControl(QStringLiteral("edit_time"));
    editDelay_ = FindControl(QStringLiteral("edit_delay"));
    editTime_.SetMaxChar(6);
    editDelay_.SetMaxChar(6);
    editTime_.SetText(QString::number(time_));
    editDelay_.SetText(QString::number(delay_));
}

void CFireClickWnd::TakeTime() {
    time_ = Limit(editTime_, 0);
}

void CFireClickWnd::TakeDelay() {
    delay_ = Limit(editDelay_, 1);
}

void CFireClickWnd::Notify(ui::TNotify& msg) {
    if (msg.type == QLatin1String(ui::notify::kClick)) {
        OnClick(msg);
    } else if (msg.type == QLatin1String(ui::notify::kKillFocus)) {
        if (msg.sender == QLatin1String("edit_time"))
            TakeTime();
        else if (msg.sender == QLatin1String("edit_delay"))
            TakeDelay();
    }
}

void CFireClickWnd::OnClick(ui::TNotify& msg) {
    if (msg.sender == QLatin1String("ok_btn")) {
        // A value typed and confirmed without leaving its field counts as well.
        TakeTime();
        TakeDelay();
        Close(ui::kResultOk);
    } else if (msg.sender == QLatin1String("cancel_btn") || msg.sender == QLatin1String("exit_btn")) {
        Close(ui::kResultCancel);
    }
}

} // namespace pl
