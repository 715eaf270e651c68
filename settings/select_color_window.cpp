/*
 * Lets the user choose a colour from a palette or by typing its three components, with color_ as
 * the one shared value. Notify() sends a palette change to the edits and an edit change to the
 * palette, and both refresh the preview. Pick() runs the dialog in the required order: set the
 * colour, create, show modally, read the colour.
 */
#include "settings/select_color_window.h"

#include <algorithm>

#include "ui/color_palette.h"

namespace pl {

long long LeadingInteger(const QString& text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    long long v = 0;
    bool any = false;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give
    // nonsense; the test below 128 keeps to ASCII.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
        any = true;
        // Once the value has reached 1000000 further digits are skipped, so it stays below ten
        // million however long the text is: "12345678" gives 1234567.
        if (v < 1000000)
            v = v * 10 + (t[i].unicode() - '0');
    }
    if (!any)
        return 0;
    return negative ? -v : v;
}

// "300" gives 255 and "-5" gives 0, both marked as clamped. An empty text gives 0 without the
// mark, so an edit that was just emptied is not filled again under the user's hands.
int ColorComponentOfText(const QString& text, bool* clamped) {
    const long long v = LeadingInteger(text);
    const long long c = std::clamp<long long>(v, 0, 255);
    if (clamped)
        *clamped = c != v;
    return static_cast<int>(c);
}

void CSelectColorWnd::InitWindow() {
    okBtn_ = FindControl(QStringLiteral("ok_btn"));
    cancelBtn_ = FindControl(QStringLiteral("cancel_btn"));
    exitBtn_ = FindControl(QStringLiteral("exit_btn"));
    current_ = FindControl(QStringLiteral("current_color_control"));
    rEdit_ = FindControl(QStringLiteral("r_edit"));
    gEdit_ = FindControl(QStringLiteral("g_edit"));
    bEdit_ = FindControl(QStringLiteral("b_edit"));
    palette_ = FindControl(QStringLiteral("color_Pallet"));
    for (ui::Control* e : {&rEdit_, &gEdit_, &bEdit_})
        e->SetMaxChar(4);
    palette_.SetSelectColor(color_);
    ShowColor(true);
}

// Pass false when the change came from an edit, so that the text being typed is not rewritten.
void CSelectColorWnd::ShowColor(bool edits) {
    current_.SetBkColor(color_);
    if (!edits)
        return;
    rEdit_.SetText(QString::number((color_ >> 16) & 0xFF));
    gEdit_.SetText(QString::number((color_ >> 8) & 0xFF));
    bEdit_.SetText(QString::number(color_ & 0xFF));
}

// The text is replaced only when it was out of range. Should that raise another text change, the
// second pass finds a value within range and stops there.
void CSelectColorWnd::OnEditChanged(ui::Control edit, int shift) {
    bool clamped = false;
    const int v = ColorComponentOfText(edit.GetText(), &clamped);
    if (clamped)
        edit.SetText(QString::number(v));
    // Clears one byte and puts the new one in: 0xFF102030 with shift 8 and value 255 becomes
    // 0xFF10FF30.
    color_ = (color_ & ~(0xFFu << shift)) | (uint32_t(v) << shift);
    color_ |= 0xFF000000u;
    palette_.SetSelectColor(color_);
    ShowColor(false);
}

void CSelectColorWnd::Notify(ui::TNotify& msg) {
    const QString& s = msg.sender;
    if (msg.type == QLatin1String(ui::notify::kClick)) {
        if (s == QLatin1String("ok_btn"))
            Close(ui::kResultOk);
        else if (s == QLatin1String("cancel_btn") || s == QLatin1String("exit_btn"))
            Close(ui::kResultCancel);
    } else if (msg.type == QLatin1String(ui::notify::kColorChanged) ||
               msg.type == QLatin1String(ui::notify::kColorChangedButtonUp)) {
        if (s == QLatin1String("color_Pallet")) {
            color_ = palette_.GetSelectColor();
            ShowColor(true);
        }
    } else if (msg.type == QLatin1String(ui::notify::kTextChanged)) {
        if (s == QLatin1String("r_edit"))
            OnEditChanged(rEdit_, 16);
        else if (s == QLatin1String("g_edit"))
            OnEditChanged(gEdit_, 8);
        else if (s == QLatin1String("b_edit"))
            OnEditChanged(bEdit_, 0);
    }
}

// With selfDelete the window must have been made with new, and nobody may use it after this call.
// Pick() keeps its dialog on the stack and so leaves the flag false.
void CSelectColorWnd::OnFinalMessage() {
    if (selfDelete_)
        delete this;
}

bool CSelectColorWnd::Pick(ui::WindowImplBase* owner, uint32_t& argb) {
    CSelectColorWnd dlg;
    dlg.SetColor(argb);
    if (!dlg.Create(owner, QStringLiteral("SelectColorWnd"), ui::kWindowTool))
        return false;
    dlg.CenterWindow();
    if (dlg.ShowModal() != ui::kResultOk)
        return false;
    argb = dlg.GetColor();
    return true;
}

} // namespace pl
