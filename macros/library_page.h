#pragma once
// The library half of the macro page and of the gun page, written once for both record kinds:
// the page's skin loaded into its container of the main window, the folder combo, the item
// list with the lock image on locked items, the add / delete / menu buttons, the two popup
// menus and their eight commands, the name dialog, the confirmations, and import and export
// through the file dialogs. The rules are the core's (macros/library.h); this class shows them.
//
// The editor half (the seam for the editor issues):
//  - The page's skin lays the editor out as named, empty containers (see res/macropage.xml and
//    res/gunpage.xml); the editor's controls go inside them.
//  - The page's widgets (its skin, and so the editor's containers) are built when the page is
//    first shown; the editor's Init runs then (or at SetEditor when the page is built already).
//  - An editor is an ILibraryEditor given to the page with SetEditor (the page owns it). The
//    page calls ShowRecord(index) whenever the record the editor works on changes: an item was
//    selected, added or imported (its record index), or the folder changed, the last item went,
//    no folder is left (-1: clear the editor). Library().Current() is that record.
//  - RecordRenamed() runs after the selected item was renamed (the editor's commit step).
//  - BeforeLibraryChange() runs before an operation that may change the records, their
//    positions or the selection (select, add, delete, import of items and folders), so that an
//    editor can finish its work on the record it has (a recording stops there).
//  - Every notification of the page that the library does not handle reaches the editor's
//    Notify: its own controls' clicks, edits, focus changes, timers.
//  - The item name edit (edit_macro_name / edit_gun_name) belongs to the library: the page
//    shows the record's name there (empty for none and for a locked record) and renames the item
//    when the user leaves it with another name typed in.
//  - Saving: SaveRecords() writes macro.bin / gun.bin; ButtonsChanged() makes the button page
//    redraw (message 1127), as the editor's write-back needs after UpdateMacroButtons /
//    UpdateGunButtons returned true.
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>

#include "macros/edit_name.h"
#include "macros/library.h"
#include "ui/page.h"

namespace pl {

class RecordStore;
namespace ui {
class MenuWnd;
}

// What a library page gets from the main window.
struct LibraryHost {
    ui::WindowImplBase* window = nullptr; // owner of the dialogs and menus; receives 1127
    RecordStore* store = nullptr;
    MessageBoxFn messageBox;                                  // the program's message box
    std::function<ui::MenuWnd&(const QString& file)> newMenu; // the window's one popup menu
};

class ILibraryEditor {
  public:
    virtual ~ILibraryEditor() = default;
    // After the page's controls exist (the page's Init), or at once when set later.
    virtual void Init() {}
    // The record the editor works on: an index into the record list, -1 for none.
    virtual void ShowRecord(int index) = 0;
    // The selected item was renamed (the name is written and saved).
    virtual void RecordRenamed() {}
    // An operation of the library is about to change the records or the selection.
    virtual void BeforeLibraryChange() {}
    // A notification the library did not handle.
    virtual void Notify(ui::TNotify&) {}
    // The current profile changed (the page's ShowProfile).
    virtual void ShowProfile() {}
};

template <class Record> class LibraryPage : public ui::Page {
  public:
    using List = typename Library<Record>::List;

    // name: the virtual-window name ("MacroPage"); container: the page's widget in main.xml
    // ("macro_page"); skin: the page's skin file ("macropage.xml").
    LibraryPage(QString name, QString container, QString skin, LibraryHost host, List& records,
                ProfileList& profiles);
    ~LibraryPage() override;

    void Init() override;
    void ShowProfile() override;
    // Builds the page's widgets now (done when the page is first shown, or by the first
    // operation); nothing happens when they exist.
    void Build();
    bool Built() const { return initialised_; }

    // The editor half (see above). The page owns it.
    void SetEditor(std::unique_ptr<ILibraryEditor> editor);
    ILibraryEditor* Editor() const { return editor_.get(); }

    Library<Record>& GetLibrary() { return library_; }
    const LibraryHost& Host() const { return host_; }
    ui::Control Find(const QString& name) const { return FindControl(name); }

    // One of the eight menu item names of this library (the main window routes them here,
    // already in lower case); other names are ignored.
    void MenuCommand(const QString& name);

    // The operations, as the buttons and menus start them.
    void AddFolder();
    void RenameFolder();
    void DeleteFolder();
    void AddItem();
    void RenameItem(const QString& proposed = QString());
    void DeleteItem();
    void ImportItem();
    void ImportFolder();
    void ExportItem(bool locked);
    void ExportFolder(bool locked);
    void PopupFolderMenu();
    void PopupItemMenu();

    // Writes the record file; false when it could not be written.
    bool SaveRecords();
    void ButtonsChanged();

  protected:
    int Modal(const std::function<int()>& run) const { return WithCover(run); }

  private:
    void Dispatch(ui::TNotify& msg);
    bool HandleLibrary(ui::TNotify& msg);
    void LoadSkinIntoContainer();
    void FillCombo();
    void FillList();
    void ShowItemRow(int row);
    void ShowCurrent();
    int CurrentProfileIndex() const;
    // Saves, posts and tells what the change needs; false (after the message) when it failed.
    bool Apply(const LibraryChange& change);
    void Tell(const char* textKey);
    int Ask(const char* textKey);
    int RunNameDialog(int mode, const QString& folder, const QString& name, QString* accepted);
    std::optional<QString> AskFile(bool save, bool folder, const QString& proposedName);
    void Popup(const ui::Control& button, const char* menuFile);
    void BeforeChange();

    QString container_, skin_;
    LibraryHost host_;
    List& records_;
    ProfileList& profiles_;
    Library<Record> library_;
    std::unique_ptr<ILibraryEditor> editor_;
    bool initialised_ = false;
    std::unique_ptr<QObject> firstShow_;
    QString shownName_; // what the page put into the item name edit
    ui::Control combo_, list_, nameEdit_;
    ui::Control addFolderBtn_, deleteFolderBtn_, folderMenuBtn_, addItemBtn_, deleteItemBtn_, itemMenuBtn_;
};

// The lock image of a locked item, drawn into its list row.
inline constexpr char kLockImage[] = "res='skins/lock.png' dest='250,0,280,30'";
inline constexpr int kFolderItemHeight = 25;
inline constexpr int kLibraryItemHeight = 30;

extern template class LibraryPage<MacroData>;
extern template class LibraryPage<GunData>;

} // namespace pl
