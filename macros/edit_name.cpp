/*
 * Runs the modal name dialog for macro and gun libraries. SetRecords stores the check for one list
 * type in check_, InitWindow fills the controls, and a click on OK or Enter leads to Check, which
 * closes the dialog or keeps it open. The setters must therefore be called before Run.
 */
#include "macros/edit_name.h"

#include <QtWidgets/QLineEdit>

namespace pl {

// The list is captured by reference, so it must outlive the last check; the check sees its current
// records. A later SetRecords call of either kind replaces this one.
void CEditNameWnd::SetRecords(const MacroList& list) {
    check_ = [&list](NameMode m, std::u16string_view f, std::u16string_view i, std::u16string_view t) {
        return CheckName(list, m, f, i, t);
    };
}

void CEditNameWnd::SetRecords(const GunList& list) {
    check_ = [&list](NameMode m, std::u16string_view f, std::u16string_view i, std::u16string_view t) {
        return CheckName(list, m, f, i, t);
    };
}

QString CEditNameWnd::TitleKey() const {
    // The range test protects the four-entry key lookup from other mode values.
    return mode_ >= 0 && mode_ < 4 ? QString::fromLatin1(names_.dialogTitleKeys[mode_]) : QString();
}

QString CEditNameWnd::PromptKey() const {
    return mode_ >= 0 && mode_ < 4 ? QString::fromLatin1(names_.dialogPromptKeys[mode_]) : QString();
}

void CEditNameWnd::InitWindow() {
    okBtn_ = FindControl(QStringLiteral("ok_btn"));
    cancelBtn_ = FindControl(QStringLiteral("cancel_btn"));
    exitBtn_ = FindControl(QStringLiteral("exit_btn"));
    labelTitle_ = FindControl(QStringLiteral("label_title"));
    labelString_ = FindControl(QStringLiteral("label_string"));
    editName_ = FindControl(QStringLiteral("edit_name"));
    labelTitle_.SetText(TitleKey());
    labelString_.SetText(PromptKey());
    // Only the field takes the proposed text; name_ stays the name that Check compares with.
    editName_.SetText(proposed_ ? *proposed_ : name_);
    editName_.SetMaxChar(49);
    if (auto* e = editName_.as<QLineEdit>()) {
        // Enter in the field is OK.
        QObject::connect(e, &QLineEdit::returnPressed, e, [this] { Check(); });
        e->selectAll();
    }
    editName_.SetFocus();
}

void CEditNameWnd::Notify(ui::TNotify& msg) {
    if (msg.type != QLatin1String(ui::notify::kClick))
        return;
    if (msg.sender == QLatin1String("ok_btn"))
        Check();
    else if (msg.sender == QLatin1String("cancel_btn") || msg.sender == QLatin1String("exit_btn"))
        Close(ui::kResultCancel);
}

void CEditNameWnd::Check() {
    const QString text = editName_.GetText();
    // Modes other than the folder modes check as item names.
    const NameMode mode = mode_ == 0 || mode_ == 2 ? NameMode(mode_) : (mode_ == 1 ? NameMode::AddItem : NameMode::RenameItem);
    NameCheck result{LibraryStatus::Ok, nullptr};
    // Without a record list the result stays Ok and the typed text is accepted unchecked.
    if (check_)
        result = check_(mode, folder_.toStdU16String(), name_.toStdU16String(), text.toStdU16String());
    // An unchanged name leaves name_ as it was and tells the caller there is nothing to rename.
    if (result.status == LibraryStatus::Unchanged) {
        Close(ui::kResultCancel);
        return;
    }
    if (result.status != LibraryStatus::Ok) {
        if (messageBox_ && result.messageKey)
            messageBox_(this, QStringLiteral("warning_title_text"), QString::fromLatin1(result.messageKey));
        editName_.SetFocus();
        return;
    }
    // Stored before closing, so Name() already returns the accepted text when Run comes back.
    name_ = text;
    Close(ui::kResultOk);
}

int CEditNameWnd::Run(ui::WindowImplBase* owner) {
    if (!Create(owner, QString::fromLatin1(names_.dialogWindowName), ui::kWindowTool))
        return ui::kResultCancel;
    CenterWindow();
    return ShowModal();
}

} // namespace pl
