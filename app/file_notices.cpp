/*
 * Turns storage failures into warning boxes. A save result crosses from the store's handler to the
 * window as a posted message and comes back through OnSaveResult, so the failing_ flags and the
 * boxes stay with the window. Unreadable files are told from the store's own list.
 */
#include "app/file_notices.h"

#include "app/main_window.h"
#include "app/msg_window.h"
#include "platform/window_handle.h"

namespace pl {

const char* FileNotices::UnreadableTextKey(DataFile file) {
    switch (file) {
    case DataFile::State:
        return "state_file_unreadable_text";
    case DataFile::Profiles:
        return "profile_file_unreadable_text";
    case DataFile::Macros:
        return "macro_file_unreadable_text";
    case DataFile::Guns:
        return "gun_file_unreadable_text";
    }
    return "";
}

const char* FileNotices::SaveFailedTextKey(DataFile file) {
    switch (file) {
    case DataFile::State:
        return "state_file_save_failed_text";
    case DataFile::Profiles:
        return "profile_file_save_failed_text";
    case DataFile::Macros:
        return "macro_file_save_failed_text";
    case DataFile::Guns:
        return "gun_file_save_failed_text";
    }
    return "";
}

void FileNotices::Attach(RecordStore& store, const PlWindowHandle* handle) {
    // Captures the window handle alone, so the handler touches neither the window object nor its
    // flags.
    store.SetSaveResultHandler([handle](DataFile file, bool ok, int) {
        PlPostMessage(handle, kMsgSaveResult, static_cast<uintptr_t>(file), ok ? 1 : 0);
    });
}

void FileNotices::Tell(const char* textKey) {
    ui::Control cover = wnd_.FindControl(QStringLiteral("disable_window_ver"));
    cover.SetVisible(true);
    MsgBox(&wnd_, QStringLiteral("warning_title_text"), QString::fromLatin1(textKey));
    cover.SetVisible(false);
}

void FileNotices::TellUnreadable(const RecordStore& store) {
    if (unreadableTold_)
        return;
    // Set before the first box opens, so a call made while one is showing returns at once.
    unreadableTold_ = true;
    for (DataFile f : store.UnreadableFiles())
        Tell(UnreadableTextKey(f));
}

void FileNotices::OnSaveResult(uintptr_t file, intptr_t ok) {
    // The number comes from a message parameter and is checked before it indexes failing_.
    if (file >= static_cast<uintptr_t>(kDataFileCount))
        return;
    bool& failing = failing_[file];
    if (ok) {
        failing = false;
        return;
    }
    if (failing)
        return; // told already; the next success clears it
    failing = true;
    Tell(SaveFailedTextKey(static_cast<DataFile>(file)));
}

} // namespace pl
