#include "app/msg_window.h"

#include <QtWidgets/QLayout>
#include <algorithm>

namespace pl {

void CMsgWnd::InitWindow() {
    okBtn_ = FindControl(QStringLiteral("ok_btn"));
    cancelBtn_ = FindControl(QStringLiteral("cancel_btn"));
    exitBtn_ = FindControl(QStringLiteral("exit_btn"));
    labelTitle_ = FindControl(QStringLiteral("label_title"));
    labelString_ = FindControl(QStringLiteral("label_string"));
    labelTitle_.SetText(titleKey_);
    labelString_.SetText(textKey_);
    if (notice_)
        cancelBtn_.SetVisible(false);
    if (!detail_.isEmpty()) {
        ui::Control detail = FindControl(QStringLiteral("label_detail"));
        detail.SetResourceText(false);
        detail.SetText(detail_);
        detail.SetVisible(true);
    }
    // Tall enough for the whole text (and wider for a command line).
    if (QWidget* host = GetWidget(); host && host->layout()) {
        const int width = detail_.isEmpty() ? host->width() : std::max(host->width(), 560);
        const int height = host->layout()->hasHeightForWidth() ? host->layout()->totalHeightForWidth(width)
                                                               : host->layout()->totalSizeHint().height();
        host->resize(width, std::max(host->height(), height));
    }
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

namespace {

int Run(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey, bool notice,
        const QString& detail) {
    CMsgWnd box;
    box.SetTitleKey(titleKey);
    box.SetTextKey(textKey);
    box.SetNotice(notice);
    box.SetDetail(detail);
    // The owner is covered while the box is open; a cover already shown by the caller stays.
    ui::Control cover = owner ? owner->FindControl(QStringLiteral("disable_window_ver")) : ui::Control();
    const bool covered = cover.IsVisible();
    if (!box.Create(owner, QStringLiteral("MsgWnd"), ui::kWindowTool))
        return ui::kResultCancel;
    box.CenterWindow();
    cover.SetVisible(true);
    const int r = box.ShowModal();
    cover.SetVisible(covered);
    return r;
}

} // namespace

int MsgBox(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey) {
    return Run(owner, titleKey, textKey, false, QString());
}

void Notice(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey, const QString& detail) {
    Run(owner, titleKey, textKey, true, detail);
}

int MessageFor(ui::WindowImplBase* owner, const QString& titleKey, const QString& textKey) {
    // Texts whose answer nobody uses: errors and notices of the name dialogs, the libraries and
    // the button page. A text not listed keeps both buttons, so no question loses its "no".
    static const char* const kNotices[] = {
        "no_connect_device_text", "no_name_text", "same_macro_text", "same_macro_dir_text",
        "one_left_click_text", "name_too_long_text", "file_read_error_text", "file_write_error_text",
        "macro_file_short_text", "macro_folder_file_empty_text", "gun_file_short_text",
        "gun_folder_file_empty_text", "library_save_failed_text",
    };
    for (const char* key : kNotices) {
        if (textKey == QLatin1String(key)) {
            Notice(owner, titleKey, textKey);
            return ui::kResultOk;
        }
    }
    return MsgBox(owner, titleKey, textKey);
}

} // namespace pl
