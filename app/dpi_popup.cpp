/*
 * Puts the stored text into the popup's label once the skin's controls exist, lets SetText replace
 * it later, and frees the object after its window is gone.
 */
#include "app/dpi_popup.h"

#include "settings/sensor_tables.h"

namespace pl {

QString DpiPopupText(int sensorId, int level) {
    return QStringLiteral("DPI :") + QString::fromStdString(DpiLabel(sensorId, level));
}

void CDPIMsg::InitWindow() {
    label_ = FindControl(QStringLiteral("dpi_value_label"));
    label_.SetResourceText(false);
    label_.SetText(text_);
    MoveWindow(20, 20, 150, 150);
}

void CDPIMsg::SetText(const QString& text) {
    text_ = text;
    label_.SetText(text_);
}

void CDPIMsg::OnFinalMessage() {
    if (onGone_)
        onGone_();
    delete this;
}

} // namespace pl
