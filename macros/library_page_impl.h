/*
 * Builds the page on first show, or at once when its container is already visible, and then keeps
 * three things in step: the library's folders and selection, the widgets that display them, and
 * the optional editor. Notifications go through Dispatch, which offers each one to the library
 * half first and passes on to the editor what is left. An operation that changes data asks the
 * user if needed, calls the library, hands the returned LibraryChange to Apply for saving and
 * messages, and only then updates the widgets. List rows and library positions share the same
 * numbering, so both must change together. Init has to run before anything else, because it loads
 * the folders that Build displays.
 */
#pragma once
// Member definitions of LibraryPage<Record>; included only where a kind is instantiated
// (macros/macro_page.cpp, guns/gun_page.cpp).
#include <QtCore/QEvent>
#include <QtCore/QFile>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <type_traits>

#include "macros/library_page.h"
#include "storage/names.h"
#include "storage/record_store.h"
#include "ui/file_dialogs.h"
#include "ui/menu.h"
#include "ui/toolkit.h"

namespace pl {

namespace library_page_detail {
// For the char constants (widget names, text keys, menu files); the overload below takes the
// UTF-16 names read from records.
inline QString Q(const char* s) {
    return QString::fromLatin1(s);
}
inline QString Q(const std::u16string& s) {
    return QString::fromStdU16String(s);
}
inline bool Is(const QString& sender, const char* name) {
    return sender == QLatin1String(name);
}
} // namespace library_page_detail

// The record and profile lists are held by reference, so both must outlive the page.
template <class Record>
LibraryPage<Record>::LibraryPage(QString name, QString container, QString skin, LibraryHost host,
                                 List& records, ProfileList& profiles)
    : ui::Page(std::move(name)), container_(std::move(container)), skin_(std::move(skin)),
      host_(std::move(host)), records_(records), profiles_(profiles), library_(records, profiles) {
    namespace n = ui::notify;
    // One handler serves these types, and a notification type missing from this list reaches
    // neither the library nor the editor. An editor that needs a further type therefore needs it
    // added here.
    for (const char* type : {n::kClick, n::kSelectChanged, n::kItemSelect, n::kValueChanged,
                             n::kMoveValueChanged, n::kCheckClick, n::kTextChanged, n::kSetFocus,
                             n::kKillFocus, n::kReturn, n::kMouseEnter, n::kMouseLeave, n::kTimer})
        On(QString::fromLatin1(type), [this](ui::TNotify& msg) { Dispatch(msg); });
}

// Members are destroyed in reverse order of declaration, so the editor goes while library_, the
// record references and host_ still exist.
template <class Record> LibraryPage<Record>::~LibraryPage() = default;

namespace library_page_detail {
// Runs a function once, when the watched widget is first shown.
class FirstShow : public QObject {
  public:
    // The filter has no parent; its owner is firstShow_. Qt drops an event filter when the filter
    // object is destroyed, so resetting firstShow_ also cancels a pending call.
    FirstShow(QWidget* w, std::function<void()> fn) : fn_(std::move(fn)) { w->installEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && fn_) {
            o->removeEventFilter(this);
            // The function is moved to a local because calling it can destroy this object: Build
            // resets firstShow_, which owns it. After fn() no member may be touched.
            auto fn = std::move(fn_);
            fn_ = {};
            fn();
        }
        // False lets the widget handle its own show event as usual.
        return false;
    }

  private:
    std::function<void()> fn_;
};
} // namespace library_page_detail

// isVisible() is also false when only a parent of the container is hidden, so a page in a hidden
// tab waits too. Without a container widget there is nothing to wait for, and Build runs at once.
template <class Record> void LibraryPage<Record>::Init() {
    // Load: folders from the markers, the first one selected. The page's widgets are built when
    // it is first shown, so that start-up does not pay for them.
    library_.Load();
    QWidget* box = FindControl(container_).widget();
    if (box && !box->isVisible()) {
        firstShow_ = std::make_unique<library_page_detail::FirstShow>(box, [this] { Build(); });
        return;
    }
    Build();
}

// Runs its body once; later calls return at the first check, so operations can call it freely. The
// order matters: the skin first, since the controls looked up next are inside it, then the lists,
// then the editor.
template <class Record> void LibraryPage<Record>::Build() {
    using library_page_detail::Q;
    if (initialised_)
        return;
    // Drops the waiting filter when an operation got here before the page was shown, so the show
    // event does not call Build again.
    firstShow_.reset();
    LoadSkinIntoContainer();
    const LibraryNames& names = library_.Names();
    combo_ = FindControl(Q(names.combo));
    list_ = FindControl(Q(names.list));
    nameEdit_ = FindControl(Q(names.itemNameEdit));
    addFolderBtn_ = FindControl(Q(names.addFolderButton));
    deleteFolderBtn_ = FindControl(Q(names.deleteFolderButton));
    folderMenuBtn_ = FindControl(Q(names.folderMenuButton));
    addItemBtn_ = FindControl(Q(names.addItemButton));
    deleteItemBtn_ = FindControl(Q(names.deleteItemButton));
    itemMenuBtn_ = FindControl(Q(names.itemMenuButton));
    nameEdit_.SetMaxChar(49);
    FillCombo();
    FillList();
    // Set before the editor's Init, so that an editor asking Built() there gets true and a nested
    // Build() returns at once.
    initialised_ = true;
    if (editor_)
        editor_->Init();
    // Comes after Init because ShowRecord may only reach an editor whose controls exist.
    ShowCurrent();
}

// A profile change before the page is built is not passed on later, so an editor must read the
// current profile itself when it is initialised.
template <class Record> void LibraryPage<Record>::ShowProfile() {
    if (editor_ && initialised_)
        editor_->ShowProfile();
}

// Destroys the editor set before, if there is one; a null pointer leaves the page without an
// editor. When the page is not built yet, Build makes the same two calls later, so each editor
// gets Init before its first ShowRecord.
template <class Record> void LibraryPage<Record>::SetEditor(std::unique_ptr<ILibraryEditor> editor) {
    editor_ = std::move(editor);
    if (editor_ && initialised_) {
        editor_->Init();
        ShowCurrent();
    }
}

// Does nothing for an empty skin name, so the container keeps whatever it already holds.
template <class Record> void LibraryPage<Record>::LoadSkinIntoContainer() {
    QWidget* box = FindControl(container_).widget();
    if (!box || skin_.isEmpty())
        return;
    QString error;
    QWidget* root = ui::LoadSkin(skin_, box, &error);
    if (!root)
        return;
    // The layout makes the skin's root fill the container and follow its size. The container owns
    // the layout and becomes the parent of the root.
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    root->show();
}

template <class Record> void LibraryPage<Record>::Dispatch(ui::TNotify& msg) {
    if (!HandleLibrary(msg) && editor_)
        editor_->Notify(msg);
}

// Returns true when the notification belongs to the library, even if the operation was cancelled
// or had nothing to do; the editor then never sees it.
template <class Record> bool LibraryPage<Record>::HandleLibrary(ui::TNotify& msg) {
    using library_page_detail::Is;
    const LibraryNames& names = library_.Names();
    const QString& s = msg.sender;
    if (msg.type == QLatin1String(ui::notify::kClick)) {
        if (Is(s, names.addFolderButton))
            AddFolder();
        else if (Is(s, names.deleteFolderButton))
            DeleteFolder();
        else if (Is(s, names.folderMenuButton))
            PopupFolderMenu();
        else if (Is(s, names.addItemButton))
            AddItem();
        else if (Is(s, names.deleteItemButton))
            DeleteItem();
        else if (Is(s, names.itemMenuButton))
            PopupItemMenu();
        else
            return false;
        return true;
    }
    if (msg.type == QLatin1String(ui::notify::kItemSelect)) {
        if (Is(s, names.combo)) {
            // Must come before the selection moves, so that the editor finishes on the old record
            // and not on the new one.
            BeforeChange();
            library_.SelectFolder(static_cast<int>(msg.wParam));
            // A new folder means other items, so the list is refilled; selecting a row below only
            // needs ShowCurrent.
            FillList();
            ShowCurrent();
            return true;
        }
        if (Is(s, names.list)) {
            BeforeChange();
            library_.SelectRow(static_cast<int>(msg.wParam));
            ShowCurrent();
            return true;
        }
        return false;
    }
    if ((msg.type == QLatin1String(ui::notify::kKillFocus) ||
         msg.type == QLatin1String(ui::notify::kReturn)) &&
        Is(s, names.itemNameEdit)) {
        // Leaving the name edit (or Enter in it) with another name typed in renames the item
        // (through the name dialog, which proposes the typed name); unchanged, nothing happens.
        const QString typed = nameEdit_.GetText();
        // For a locked record shownName_ is empty, so leaving the empty edit does nothing. With
        // "Alpha" shown and "Beta" typed, RenameItem("Beta") opens the dialog; on cancel it puts
        // "Alpha" back.
        if (library_.Current() && typed != shownName_)
            RenameItem(typed);
        return true;
    }
    return false;
}

// A menu command may arrive before the page was ever shown, and the operations write to its
// widgets, hence the Build() first. The name is lowered before comparing, so the names in
// LibraryNames match only when they are lower case.
template <class Record> void LibraryPage<Record>::MenuCommand(const QString& name) {
    Build();
    const LibraryNames& names = library_.Names();
    const QString n = name.toLower();
    auto is = [&n](const char* item) { return n == QLatin1String(item); };
    if (is(names.renameFolderItem))
        RenameFolder();
    else if (is(names.importFolderItem))
        ImportFolder();
    else if (is(names.exportFolderItem))
        ExportFolder(false);
    else if (is(names.exportFolderLockedItem))
        ExportFolder(true);
    else if (is(names.renameItemItem))
        RenameItem();
    else if (is(names.importItemItem))
        ImportItem();
    else if (is(names.exportItemItem))
        ExportItem(false);
    else if (is(names.exportItemLockedItem))
        ExportItem(true);
}

// ---- view ----------------------------------------------------------------------------------

template <class Record> void LibraryPage<Record>::FillCombo() {
    // Combo rows must keep the order of FolderNames(), because the row the user picks goes
    // straight to SelectFolder as a folder position.
    combo_.RemoveAll();
    for (const std::u16string& folder : library_.FolderNames())
        combo_.AddItem(library_page_detail::Q(folder), kFolderItemHeight);
    combo_.SelectItem(library_.SelectedFolder(), false);
}

// Turns a list row into a record index through Positions(): with positions {4, 6, 7}, row 1 is
// record 6. The row is not checked, so it must be a valid one. An unlocked record gets an empty
// image string.
template <class Record> void LibraryPage<Record>::ShowItemRow(int row) {
    const int index = library_.Positions()[static_cast<std::size_t>(row)];
    const Record& r = *records_[static_cast<std::size_t>(index)];
    list_.SetItemBkImage(row, r.locked != 0 ? QString::fromLatin1(kLockImage) : QString());
}

template <class Record> void LibraryPage<Record>::FillList() {
    list_.RemoveAll();
    const std::vector<int>& positions = library_.Positions();
    // Row j shows the record at positions[j]; skipping or sorting rows here would make SelectRow
    // pick the wrong record.
    for (std::size_t j = 0; j < positions.size(); ++j) {
        const Record& r = *records_[static_cast<std::size_t>(positions[j])];
        list_.AddItem(library_page_detail::Q(ReadName(r.name)), kLibraryItemHeight);
        if (r.locked != 0)
            list_.SetItemBkImage(static_cast<int>(j), QString::fromLatin1(kLockImage));
    }
    list_.SelectItem(library_.SelectedRow(), false);
}

// Sets shownName_ and the edit's text together, since HandleLibrary compares the two to detect a
// typed name. Call it after the library's selection has changed, as it reads everything from
// there.
template <class Record> void LibraryPage<Record>::ShowCurrent() {
    const Record* r = library_.Current();
    // A locked record shows no name (nor contents): it can be renamed, deleted and exported.
    shownName_ = r && r->locked == 0 ? library_page_detail::Q(ReadName(r->name)) : QString();
    nameEdit_.SetText(shownName_);
    if (editor_)
        editor_->ShowRecord(library_.SelectedItem());
}

// Read anew for each operation, as the current profile can change between them; without a store it
// is 0.
template <class Record> int LibraryPage<Record>::CurrentProfileIndex() const {
    return host_.store ? static_cast<int>(host_.store->appState.currentIndex) : 0;
}

template <class Record> bool LibraryPage<Record>::SaveRecords() {
    if (!host_.store)
        return false;
    // The store has a separate function for each record kind. With if constexpr the branch not
    // chosen is not instantiated, so it need not compile for this Record.
    if constexpr (std::is_same_v<Record, MacroData>)
        return host_.store->SaveMacros(records_);
    else
        return host_.store->SaveGuns(records_);
}

template <class Record> void LibraryPage<Record>::ButtonsChanged() {
    if (host_.window)
        host_.window->PostMessage(ui::kMsgRefreshButtons);
}

// The result tells whether the library made the change, not whether it reached the disk. After a
// failed save it still returns true, because the change stands in memory and the caller must
// update the widgets to match. A refused change without a message key ends silently.
template <class Record> bool LibraryPage<Record>::Apply(const LibraryChange& change) {
    if (!change.ok()) {
        if (change.messageKey)
            Tell(change.messageKey);
        return false;
    }
    bool saved = true;
    if (change.listChanged)
        saved = SaveRecords() && saved;
    // The save call stands before "&& saved" so that it runs even when the records could not be
    // written. If SaveRecords gave false and SaveProfiles gives true, saved stays false and one
    // message covers both.
    if (change.profilesChanged && host_.store)
        saved = host_.store->SaveProfiles() && saved;
    if (change.currentProfileChanged)
        ButtonsChanged();
    if (!saved)
        Tell("library_save_failed_text");
    return true;
}

template <class Record> void LibraryPage<Record>::Tell(const char* textKey) {
    if (!host_.messageBox)
        return;
    Modal([&] {
        return host_.messageBox(host_.window, QStringLiteral("warning_title_text"),
                                QString::fromLatin1(textKey));
    });
}

// Without a message box the answer is cancel, so nothing is deleted unconfirmed.
template <class Record> int LibraryPage<Record>::Ask(const char* textKey) {
    if (!host_.messageBox)
        return ui::kResultCancel;
    return Modal([&] {
        return host_.messageBox(host_.window, QStringLiteral("warning_title_text"),
                                QString::fromLatin1(textKey));
    });
}

// Mode is 0 for a new folder, 1 for a new item, 2 to rename a folder and 3 to rename an item.
// accepted works both ways: a non-null string going in is the proposed name, and after OK it holds
// the name from the dialog. On any other result it is left as it was.
template <class Record>
int LibraryPage<Record>::RunNameDialog(int mode, const QString& folder, const QString& name,
                                       QString* accepted) {
    using Dialog = std::conditional_t<std::is_same_v<Record, MacroData>, CEditMacroName, CEditGunName>;
    Dialog dialog;
    dialog.SetMode(mode);
    dialog.SetRecords(records_);
    dialog.SetFolder(folder);
    dialog.SetName(name);
    dialog.SetMessageBox(host_.messageBox);
    // Tests isNull and not isEmpty, so an empty but non-null string still counts as a proposal.
    if (accepted && !accepted->isNull())
        dialog.SetProposed(*accepted);
    const int result = Modal([&] { return dialog.Run(host_.window); });
    if (result == ui::kResultOk && accepted)
        *accepted = dialog.Name();
    return result;
}

// Gives no value when the user cancels. A proposed name is used only for saving: "Alpha" with the
// suffix "abc" is offered as "Alpha.abc".
template <class Record>
std::optional<QString> LibraryPage<Record>::AskFile(bool save, bool folder, const QString& proposedName) {
    const LibraryNames& names = library_.Names();
    ui::FileDialogRequest request;
    QString pattern = QString::fromLatin1(folder ? names.folderPattern : names.itemPattern);
    // Qt file filters separate patterns by spaces inside the brackets, so "*.a;*.b" becomes "*.a
    // *.b".
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    request.filter = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(names.filterText), pattern);
    if (host_.store)
        request.startDir = QString::fromStdString(host_.store->DataDir());
    request.defaultSuffix = QString::fromLatin1(folder ? names.folderExtension : names.itemExtension);
    if (save && !proposedName.isEmpty())
        request.defaultName = proposedName + QLatin1Char('.') + request.defaultSuffix;
    QWidget* parent = host_.window ? host_.window->GetWidget() : nullptr;
    std::optional<QString> path;
    // Modal only carries an int, so the path leaves the lambda through the captured variable and
    // the returned 0 is unused.
    Modal([&] {
        path =
            save ? ui::FileDialogs().SaveFile(parent, request) : ui::FileDialogs().OpenFile(parent, request);
        return 0;
    });
    // An empty path is treated as a cancel, so callers only test for a value.
    if (path && path->isEmpty())
        path.reset();
    return path;
}

// Opens the menu at the button's lower left corner in screen coordinates: for a button at (100,
// 200) that is 24 high, at (100, 224). Without a button widget it opens at (0, 0).
template <class Record> void LibraryPage<Record>::Popup(const ui::Control& button, const char* menuFile) {
    if (!host_.newMenu)
        return;
    ui::MenuWnd& menu = host_.newMenu(QString::fromLatin1(menuFile));
    QPoint at;
    if (QWidget* b = button.widget())
        at = b->mapToGlobal(QPoint(0, b->height()));
    menu.Popup(at);
}

// ---- operations ----------------------------------------------------------------------------

template <class Record> void LibraryPage<Record>::BeforeChange() {
    if (editor_)
        editor_->BeforeLibraryChange();
}

template <class Record> void LibraryPage<Record>::PopupFolderMenu() {
    Popup(folderMenuBtn_, library_.Names().folderMenu);
}

template <class Record> void LibraryPage<Record>::PopupItemMenu() {
    Popup(itemMenuBtn_, library_.Names().itemMenu);
}

template <class Record> void LibraryPage<Record>::AddFolder() {
    // Runs before the dialog, so the editor has finished its work even if the user then cancels.
    BeforeChange();
    QString name;
    if (RunNameDialog(0, QString(), QString(), &name) != ui::kResultOk)
        return;
    if (!Apply(library_.AddFolder(name.toStdU16String())))
        return;
    FillCombo();
    FillList();
    ShowCurrent();
}

// The records and the selection stay where they are, so the editor is not warned and only one
// combo text changes.
template <class Record> void LibraryPage<Record>::RenameFolder() {
    const int position = library_.SelectedFolder();
    if (position < 0)
        return;
    QString name;
    if (RunNameDialog(2, QString(), library_page_detail::Q(library_.SelectedFolderName()), &name) !=
        ui::kResultOk)
        return;
    if (!Apply(library_.RenameFolder(name.toStdU16String())))
        return;
    combo_.SetItemText(position, name);
}

template <class Record> void LibraryPage<Record>::DeleteFolder() {
    BeforeChange();
    if (library_.SelectedFolder() < 0 || library_.FolderNames().empty())
        return;
    // Both the confirmation and the library call come before any widget is touched, so a cancel or
    // a refusal leaves the view as it was.
    if (Ask(library_.Names().deleteFolderText) != ui::kResultOk)
        return;
    if (!Apply(library_.DeleteFolder(CurrentProfileIndex())))
        return;
    FillCombo();
    FillList();
    ShowCurrent();
}

template <class Record> void LibraryPage<Record>::AddItem() {
    BeforeChange();
    if (library_.SelectedFolder() < 0)
        return;
    QString name;
    if (RunNameDialog(1, library_page_detail::Q(library_.SelectedFolderName()), QString(), &name) !=
        ui::kResultOk)
        return;
    const LibraryChange change = library_.AddItem(name.toStdU16String());
    if (!Apply(change))
        return;
    // Appends one row instead of refilling the list. Rows stay in line with Positions() only as
    // long as the library puts a new item last in its folder. The text comes from the change's own
    // names, not from the dialog.
    list_.AddItem(library_page_detail::Q(change.names.back()), kLibraryItemHeight);
    list_.SelectItem(change.row, false);
    ShowCurrent();
}

template <class Record> void LibraryPage<Record>::RenameItem(const QString& proposed) {
    const Record* r = library_.Current();
    if (!r)
        return;
    // Carries the proposal into the dialog and the accepted name out. A menu rename passes a null
    // string, so nothing is proposed.
    QString name = proposed;
    const int result = RunNameDialog(3, library_page_detail::Q(ReadName(r->folder)),
                                     library_page_detail::Q(ReadName(r->name)), &name);
    if (result != ui::kResultOk ||
        !Apply(library_.RenameItem(name.toStdU16String(), CurrentProfileIndex()))) {
        nameEdit_.SetText(shownName_); // a typed name that was not taken goes back
        return;
    }
    list_.SetItemText(library_.SelectedRow(), name);
    ShowItemRow(library_.SelectedRow());
    if (r->locked == 0) {
        shownName_ = name;
        nameEdit_.SetText(name);
    }
    if (editor_)
        editor_->RecordRenamed();
}

template <class Record> void LibraryPage<Record>::DeleteItem() {
    BeforeChange();
    // Taken before the deletion, because the library's selection moves on to another item and the
    // old row is still needed for RemoveItem.
    const int row = list_.GetCurSel();
    if (row < 0 || library_.SelectedItem() < 0)
        return;
    if (Ask(library_.Names().deleteItemText) != ui::kResultOk)
        return;
    if (!Apply(library_.DeleteItem(CurrentProfileIndex())))
        return;
    list_.RemoveItem(row);
    // SelectedRow() now counts without the deleted item, so it fits the list only after the row is
    // removed.
    list_.SelectItem(library_.SelectedRow(), false);
    ShowCurrent();
}

template <class Record> void LibraryPage<Record>::ImportItem() {
    BeforeChange();
    const std::optional<QString> path = AskFile(false, false, QString());
    if (!path)
        return;
    // encodeName turns the path into the 8-bit form that the platform's file functions expect, so
    // names with non-ASCII characters can be opened.
    const LibraryChange change = library_.ImportItemFile(QFile::encodeName(*path).toStdString());
    if (!Apply(change))
        return;
    // Refilling the combo is needed only when the import altered the folders; the list is refilled
    // in either case.
    if (change.foldersChanged)
        FillCombo();
    FillList();
    ShowCurrent();
}

template <class Record> void LibraryPage<Record>::ImportFolder() {
    BeforeChange();
    const std::optional<QString> path = AskFile(false, true, QString());
    if (!path)
        return;
    if (!Apply(library_.ImportFolderFile(QFile::encodeName(*path).toStdString())))
        return;
    FillCombo();
    FillList();
    ShowCurrent();
}

// Leaves the records and selection alone, so the editor is not warned and no widget is updated.
// Apply is used for its error message, and its result is not needed.
template <class Record> void LibraryPage<Record>::ExportItem(bool locked) {
    const Record* r = library_.Current();
    if (!r)
        return;
    const std::optional<QString> path = AskFile(true, false, library_page_detail::Q(ReadName(r->name)));
    if (!path)
        return;
    Apply(library_.ExportItemFile(QFile::encodeName(*path).toStdString(), locked));
}

template <class Record> void LibraryPage<Record>::ExportFolder(bool locked) {
    if (library_.SelectedFolder() < 0)
        return;
    // The folder's name is the proposed file name, with the folder extension added by AskFile.
    const std::optional<QString> path =
        AskFile(true, true, library_page_detail::Q(library_.SelectedFolderName()));
    if (!path)
        return;
    Apply(library_.ExportFolderFile(QFile::encodeName(*path).toStdString(), locked));
}

} // namespace pl
