#pragma once
// The colour picker dialog: a palette and red / green / blue edits.
#include "ui/window.h"
#include <QtCore/QString>
#include <cstdint>

namespace pl {

// A colour component typed into an edit: the text read as a decimal integer (0 when it does not
// start with a number), limited to 0..255; clamped tells whether the limit changed it (the edit
// then shows the limited value).
int ColorComponentOfText(const QString& text, bool* clamped);

class CSelectColorWnd : public ui::WindowImplBase {
  public:
    explicit CSelectColorWnd(bool selfDelete = false) : selfDelete_(selfDelete) {}

    // 0xAARRGGBB. Set before Create; read after ShowModal returned 1. Colours made by the
    // edits are opaque; a colour taken from the palette keeps the palette's value.
    void SetColor(uint32_t argb) { color_ = argb; }
    uint32_t GetColor() const { return color_; }

    QString GetWindowClassName() const override { return QStringLiteral("SelectColorWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("selectcolor.xml"); }
    void InitWindow() override;
    void Notify(ui::TNotify& msg) override;
    void OnFinalMessage() override;

    // Picks a colour modally; true and colour updated on OK, colour untouched otherwise.
    static bool Pick(ui::WindowImplBase* owner, uint32_t& argb);

  private:
    void ShowColor(bool edits);
    void OnEditChanged(ui::Control edit, int shift);

    uint32_t color_ = 0xFF000000;
    bool selfDelete_;
    ui::Control okBtn_, cancelBtn_, exitBtn_, current_, rEdit_, gEdit_, bEdit_, palette_;
};

// The text read as a decimal integer: optional sign and leading digits; 0 when it does not start
// with a number. Saturates instead of overflowing. (The edits of this dialog and others.)
long long LeadingInteger(const QString& text);

} // namespace pl
