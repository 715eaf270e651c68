/*
 * Builds Qt file dialogs from a request and routes the program's open and save questions through
 * one replaceable pointer. The Qt implementation configures a dialog with MakeFileDialog and
 * blocks in Run until it closes, while the scripted one records the request and takes the next
 * prepared answer. Both report a cancel as nullopt.
 */
#include "ui/file_dialogs.h"

#include <QtWidgets/QFileDialog>
#include <memory>

namespace pl::ui {
namespace {

std::optional<QString> Run(QWidget* parent, const FileDialogRequest& r, bool save) {
    std::unique_ptr<QFileDialog> dialog = MakeFileDialog(parent, r, save);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    // Accepting without a usable path counts as a cancel, so callers get no empty path from here.
    if (files.isEmpty() || files.front().isEmpty())
        return std::nullopt;
    return files.front();
}

QtFileDialogs g_qtDialogs;
IFileDialogs* g_dialogs = &g_qtDialogs;

} // namespace

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget* parent, const FileDialogRequest& r, bool save) {
    auto dialog = std::make_unique<QFileDialog>(parent, r.title, r.startDir, r.filter);
    // The desktop's own dialog where the platform has one; Qt's (themed) one otherwise.
    dialog->setOption(QFileDialog::DontUseNativeDialog, false);
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving may name a file that does not exist yet; opening may not.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!r.defaultSuffix.isEmpty())
        dialog->setDefaultSuffix(r.defaultSuffix);
    if (!r.defaultName.isEmpty())
        dialog->selectFile(r.defaultName);
    return dialog;
}

std::optional<QString> QtFileDialogs::OpenFile(QWidget* parent, const FileDialogRequest& request) {
    return Run(parent, request, false);
}

std::optional<QString> QtFileDialogs::SaveFile(QWidget* parent, const FileDialogRequest& request) {
    return Run(parent, request, true);
}

std::optional<QString> ScriptedFileDialogs::Next() {
    if (answers_.empty())
        return std::nullopt;
    // The answer is copied out first, because pop_front destroys it. A queued nullopt is used up
    // like a path and cancels one request.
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
    // The pointer is not owned, so a replacement must stay alive until another one is set.
    g_dialogs = dialogs ? dialogs : &g_qtDialogs;
    return old;
}

} // namespace pl::ui
