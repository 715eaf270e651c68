/*
 * Turns the strip's controls into operations on the record store's profile list. A combo row's
 * position is the index of its record, so list, combo and current index have to change together.
 * Add, Delete and Import change the list first, then the combo, and end in Select, which moves the
 * store's index, shows the name and refreshes the pages. Reset and Apply pass the current record
 * on to the upload worker. LookUpControls has to run before the methods that touch a control.
 */
#include "app/profile_strip.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QWidget>
#include <cstring>
#include <vector>

#include "app/main_window.h"
#include "app/msg_window.h"
#include "device/upload_worker.h"
#include "storage/file_io.h"
#include "storage/names.h"
#include "storage/paths.h"
#include "storage/profile_manager.h"
#include "storage/record_store.h"
#include "ui/file_dialogs.h"
#include "ui/language.h"
#include "ui/menu.h"

namespace pl {
namespace {

constexpr int kComboItemHeight = 25;

QString ToQ(const std::u16string& s) {
    return QString::fromStdU16String(s);
}
std::u16string FromQ(const QString& s) {
    return s.toStdU16String();
}
QString NameOf(const ProfileData& p) {
    return ToQ(ReadName(p.profileName));
}

ui::FileDialogRequest ProfileFileRequest(const std::string& exeDir, const char* titleKey) {
    ui::FileDialogRequest r;
    r.title = ui::GetText(QString::fromLatin1(titleKey));
    r.filter = QStringLiteral("Profile Data (*.pbin *.PBIN)");
    r.startDir = QString::fromStdString(DataDirectory(exeDir));
    return r;
}

} // namespace

void ProfileStrip::LookUpControls() {
    combo_ = wnd_.FindControl(QStringLiteral("profile_combo"));
    edit_ = wnd_.FindControl(QStringLiteral("edit_profile_name"));
    addBtn_ = wnd_.FindControl(QStringLiteral("btn_add_profile"));
    deleteBtn_ = wnd_.FindControl(QStringLiteral("btn_delete_profile"));
    menuBtn_ = wnd_.FindControl(QStringLiteral("btn_menu_profile"));
    applyBtn_ = wnd_.FindControl(QStringLiteral("btn_apply"));
    resetBtn_ = wnd_.FindControl(QStringLiteral("btn_reset_profile"));
    edit_.SetMaxChar(static_cast<int>(kNameMaxChars));
}

// The callbacks run directly inside the loop, so one of them must not call AddPageRefresh: a
// growing vector would invalidate the iteration.
void ProfileStrip::RefreshPages() {
    for (const auto& refresh : refreshes_)
        refresh();
}

void ProfileStrip::Fill() {
    RecordStore& store = wnd_.store();
    combo_.RemoveAll();
    for (const auto& p : store.profileList)
        combo_.AddItem(NameOf(*p), kComboItemHeight);
    // Has to come first: the lines below use the index and dereference currentProfile without a
    // check.
    store.ValidateCurrentProfile();
    combo_.SelectItem(store.appState.currentIndex, false);
    std::memcpy(&store.appliedCopy, store.currentProfile, sizeof(ProfileData));
    edit_.SetText(NameOf(*store.currentProfile));
}

void ProfileStrip::Select(int index) {
    RecordStore& store = wnd_.store();
    // Choosing the current row again does nothing, unless forceReselect says that the same index
    // now stands for another record.
    if (index == store.appState.currentIndex && !forceReselect)
        return;
    // A refused index leaves combo, name and pages as they were, and forceReselect stays set for
    // the next call.
    if (!store.SetCurrentIndex(index))
        return;
    forceReselect = false;
    combo_.SelectItem(index, false); // in step with the store when called from code
    edit_.SetText(NameOf(*store.currentProfile));
    RefreshPages();
}

void ProfileStrip::Add() {
    RecordStore& store = wnd_.store();
    const int index =
        AddProfileRecord(store.profileList, store.defaultTemplate, FromQ(ui::GetText(u"profile_text")));
    store.SaveProfiles();
    combo_.AddItem(NameOf(*store.profileList[index]), kComboItemHeight);
    combo_.SelectItem(index, false);
    Select(index);
}

// Callers go on only with 1. A box that cannot be created counts as a refusal, so nothing is
// deleted or reset then.
int ProfileStrip::ConfirmOverWindow(const char* textKey) {
    return MsgBox(&wnd_, QStringLiteral("warning_title_text"), QString::fromLatin1(textKey)); // covers the window
}

// Import and Export take an empty result as nothing chosen and return without a message.
std::optional<QString> ProfileStrip::AskFile(const ui::FileDialogRequest& request, bool save) {
    ui::Control cover = wnd_.FindControl(QStringLiteral("disable_window_ver"));
    cover.SetVisible(true);
    auto path = save ? ui::FileDialogs().SaveFile(wnd_.GetWidget(), request)
                     : ui::FileDialogs().OpenFile(wnd_.GetWidget(), request);
    cover.SetVisible(false);
    return path;
}

void ProfileStrip::Delete() {
    RecordStore& store = wnd_.store();
    // The last profile cannot be deleted, and the user is not even asked.
    if (store.profileList.size() <= 1)
        return;
    if (ConfirmOverWindow("delete_profile_text") != 1)
        return;
    const int current = store.appState.currentIndex;
    // The current record goes away: nothing may use currentProfile until the selection below.
    store.currentProfile = nullptr;
    const int next = DeleteProfileRecord(store.profileList, current);
    // currentProfile is null at this point, and Rename, Reset, Apply and Export dereference it
    // unchecked, so it must be validated before returning.
    if (next < 0) {
        store.ValidateCurrentProfile();
        return;
    }
    store.SaveProfiles();
    // next can equal the stored index while meaning another record. Without the flag Select would
    // then return early and leave currentProfile null.
    forceReselect = true;
    // next counts in the shortened list, so the old row goes first: with A, B, C and current 1, a
    // next of 1 means C.
    combo_.RemoveItem(current);
    combo_.SelectItem(next, false);
    Select(next);
}

void ProfileStrip::Rename() {
    RecordStore& store = wnd_.store();
    const int current = store.appState.currentIndex;
    switch (RenameProfileRecord(store.profileList, current, FromQ(edit_.GetText()))) {
    case RenameOutcome::Unchanged:
        break;
    case RenameOutcome::Refused:
        edit_.SetText(NameOf(*store.currentProfile));
        break;
    case RenameOutcome::Renamed: {
        // Read back from the record, so that edit and combo show what was stored, not what was
        // typed.
        const QString name = NameOf(*store.currentProfile);
        edit_.SetText(name);
        combo_.SetItemText(current, name);
        store.SaveProfiles();
        break;
    }
    }
}

void ProfileStrip::Reset() {
    if (ConfirmOverWindow("reset_profile_text") != 1)
        return;
    RecordStore& store = wnd_.store();
    // Overwrites the record in place: pointer and index stay valid and only the pages need a
    // refresh. Apply copies the record, so it must follow the reset or the old values would be
    // uploaded.
    ResetProfileRecord(*store.currentProfile, store.defaultTemplate);
    RefreshPages();
    Apply();
}

void ProfileStrip::Apply() {
    // The worker gets its own copy, taken here: later edits cannot mix into this upload.
    wnd_.worker().RequestUpload(*wnd_.store().currentProfile);
    // Only turns the ring on; the end of the uploads reaches the window later as kMsgUploadDone.
    SetBusy(true);
}

void ProfileStrip::SetBusy(bool busy) {
    wnd_.FindControl(QStringLiteral("ring_ver")).SetVisible(busy);
}

void ProfileStrip::OpenMenu() {
    ui::MenuWnd& menu = wnd_.NewMenu(QStringLiteral("profilemenu.xml"));
    QPoint at;
    // The menu opens at the button's lower left corner in screen coordinates: a button 24 high at
    // (300, 40) gives (300, 64). Without a widget the point stays (0, 0).
    if (QWidget* b = menuBtn_.widget())
        at = b->mapToGlobal(QPoint(0, b->height()));
    menu.Popup(at);
}

void ProfileStrip::Import() {
    RecordStore& store = wnd_.store();
    ui::FileDialogRequest request = ProfileFileRequest(store.ExeDir(), "import_profile_text");
    const auto path = AskFile(request, false);
    if (!path)
        return;
    // Only a file of exactly one record is a profile; a bigger one is not even read. A file that
    // is not there or cannot be read is told as such, not as a wrong size.
    std::vector<uint8_t> bytes;
    const QFileInfo info(*path);
    // Text key of the first check that failed; null means that the file was read in full.
    const char* fault = nullptr;
    if (!info.isFile() || !info.isReadable())
        fault = "import_profile_unreadable_text";
    else if (info.size() != static_cast<qint64>(sizeof(ProfileData)))
        fault = "import_profile_size_text";
    else if (!ReadWholeFile(path->toStdString(), bytes))
        fault = "import_profile_unreadable_text";
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!fault && ImportProfileRecord(store.profileList, view) != ImportOutcome::Added)
        fault = "import_profile_size_text"; // changed size between the check and the read
    if (fault) {
        Notice(&wnd_, QStringLiteral("warning_title_text"), QString::fromLatin1(fault));
        return;
    }
    // An imported record is appended, so it is the last one.
    const int index = static_cast<int>(store.profileList.size()) - 1;
    combo_.AddItem(NameOf(*store.profileList[index]), kComboItemHeight);
    combo_.SelectItem(index, false);
    Select(index);
}

void ProfileStrip::Export() {
    RecordStore& store = wnd_.store();
    ui::FileDialogRequest request = ProfileFileRequest(store.ExeDir(), "export_profile_text");
    request.defaultSuffix = QStringLiteral("pbin");
    request.defaultName = NameOf(*store.currentProfile) + QStringLiteral(".pbin");
    const auto path = AskFile(request, true);
    if (!path)
        return;
    // Writes the bare record, exactly the size that Import asks for.
    if (!WriteFileAtomically(path->toStdString(), store.currentProfile, sizeof(ProfileData)))
        Notice(&wnd_, QStringLiteral("warning_title_text"), QStringLiteral("export_profile_failed_text"));
}

} // namespace pl
