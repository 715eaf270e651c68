#include "ui/file_dialogs.h"

#include <QtWidgets/QFileDialog>

namespace pl::ui {
namespace {

std::optional<QString> Run(QWidget* parent, const FileDialogRequest& r, bool save) {
    QFileDialog dialog(parent, r.title, r.startDir, r.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true); // follows the program's theme
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(r.defaultSuffix);
    if (!r.defaultName.isEmpty())
        dialog.selectFile(r.defaultName);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.front().isEmpty())
        return std::nullopt;
    return files.front();
}

QtFileDialogs g_qtDialogs;
IFileDialogs* g_dialogs = &g_qtDialogs;

} // namespace

std::optional<QString> QtFileDialogs::OpenFile(QWidget* parent, const FileDialogRequest& request) {
    return Run(parent, request, false);
}

std::optional<QString> QtFileDialogs::SaveFile(QWidget* parent, const FileDialogRequest& request) {
    return Run(parent, request, true);
}

std::optional<QString> ScriptedFileDialogs::Next() {
    if (answers_.empty())
        return std::nullopt;
    const bool chosen = answers_.front().has_value();
    const QString path = chosen ? *answers_.front() : QString();
    answers_.pop_front();
    if (!chosen)
        return std::nullopt;
    return path;
}

std::optional<QString> ScriptedFileDialogs::OpenFile(QWidget*, const FileDialogRequest& request) {
    asked_.push_back({false, request});
    return Next();
}

std::optional<QString> ScriptedFileDialogs::SaveFile(QWidget*, const FileDialogRequest& request) {
    asked_.push_back({true, request});
    return Next();
}

IFileDialogs& FileDialogs() {
    return *g_dialogs;
}

IFileDialogs* SetFileDialogs(IFileDialogs* dialogs) {
    IFileDialogs* old = g_dialogs;
    g_dialogs = dialogs ? dialogs : &g_qtDialogs;
    return old;
}

} // namespace pl::ui
