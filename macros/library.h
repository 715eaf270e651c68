#pragma once
// The macro library and the recoil-pattern library: one piece of code for both record kinds.
// A gun library is the macro library with GunData in place of MacroData and other control,
// menu, file and message names (the LibraryNames table of each kind). No Qt here.
//
// How a page uses it:
//  - Make one Library<MacroData> (or Library<GunData>) over the store's record list and profile
//    list, call Load() once after the files are read, then fill the folder combo from
//    FolderNames() and select SelectedFolder(), fill the item list from Positions() (the record
//    of row j is records[Positions()[j]]) and select SelectedRow(); the editor works on Current().
//  - The combo's "itemselect" calls SelectFolder(i), the list's calls SelectRow(j).
//  - The name dialog (mode, folder, initial name) runs CheckName() on OK: Accept closes with 1,
//    Unchanged closes with 0, anything else shows "warning_title_text" / messageKey and stays.
//  - Every operation returns a LibraryChange. When !ok() and messageKey is set the page shows
//    "warning_title_text" / messageKey; NoSelection and Unchanged show nothing. When listChanged
//    it saves the record file, when profilesChanged profile.bin, when currentProfileChanged it
//    posts 1127 (the button page redraws); foldersChanged / itemsChanged say which control to
//    refill from the view state, which the operation has already moved as the library's rules
//    say (the new folder selected, the neighbouring item selected, ...).
//  - Import and export take a path (the file dialog's answer) or bytes; the core never shows
//    anything and never asks anything: confirmations and file dialogs stay with the page.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "storage/macro_gun_records.h"
#include "storage/record_lists.h"

namespace pl {

// The names that differ between the two libraries.
struct LibraryNames {
    const char* cliName;    // "macros" / "guns"
    std::size_t recordSize; // 856 / 576
    // Page controls.
    const char* combo;           // "macro_combo"
    const char* list;            // "macro_list"
    const char* addFolderButton; // "btn_add_macro_floder"
    const char* deleteFolderButton;
    const char* folderMenuButton;
    const char* addItemButton; // "btn_add_macro"
    const char* deleteItemButton;
    const char* itemMenuButton;
    const char* itemNameEdit; // "edit_macro_name"
    // Menus and their item names.
    const char* folderMenu;       // "macrodirmenu.xml"
    const char* itemMenu;         // "macromenu.xml"
    const char* renameFolderItem; // "rename_macro_dir"
    const char* importFolderItem;
    const char* exportFolderItem;
    const char* exportFolderLockedItem;
    const char* renameItemItem; // "rename_macro"
    const char* importItemItem;
    const char* exportItemItem;
    const char* exportItemLockedItem;
    // Confirmations (title "warning_title_text").
    const char* deleteFolderText; // "delete_macro_dir_text"
    const char* deleteItemText;   // "delete_macro_text"
    // Name dialog: window name and, by mode 0..3, title and prompt keys.
    const char* dialogWindowName; // "EditMacroName" / "EditGunName"
    const char* dialogTitleKeys[4];
    const char* dialogPromptKeys[4];
    // File dialogs.
    const char* filterText;      // "Macro Data"
    const char* itemPattern;     // "*.mbin;*.MBIN"
    const char* folderPattern;   // "*.mbins;*.MBINS"
    const char* itemExtension;   // "mbin"
    const char* folderExtension; // "mbins"
    // Import refusals (title "warning_title_text").
    const char* fileTooShortText; // an item file shorter than one record
    const char* fileEmptyText;    // a folder file without one whole record
};

extern const LibraryNames kMacroLibraryNames;
extern const LibraryNames kGunLibraryNames;

// Message keys shared by both kinds.
inline constexpr const char* kNoNameText = "no_name_text";
inline constexpr const char* kSameFolderText = "same_macro_dir_text";
inline constexpr const char* kSameItemText = "same_macro_text";
inline constexpr const char* kNameTooLongText = "name_too_long_text";
inline constexpr const char* kFileReadErrorText = "file_read_error_text";
inline constexpr const char* kFileWriteErrorText = "file_write_error_text";

enum class LibraryStatus {
    Ok,
    Unchanged,       // the name equals the old one (letter case aside): nothing to do, no message
    NoSelection,     // the operation needs a selected folder / item: nothing done, no message
    EmptyName,       // no_name_text
    DuplicateFolder, // same_macro_dir_text
    DuplicateItem,   // same_macro_text
    NameTooLong,     // name_too_long_text (more than 49 UTF-16 units)
    NoSuchFolder,    // (command line) the named folder has no marker
    NoSuchItem,      // (command line) the named item is not in the folder
    FileTooShort,    // fileTooShortText
    FileEmpty,       // fileEmptyText
    ReadFailed,      // file_read_error_text
    WriteFailed,     // file_write_error_text
};

// The message key of a status for the given kind (nullptr when nothing is shown).
const char* LibraryMessageKey(LibraryStatus status, const LibraryNames& names);

// What an operation did.
struct LibraryChange {
    LibraryStatus status = LibraryStatus::Ok;
    const char* messageKey = nullptr;   // shown with "warning_title_text" when set
    bool listChanged = false;           // records changed: save macro.bin / gun.bin
    bool profilesChanged = false;       // button slots changed: save profile.bin
    bool currentProfileChanged = false; // a slot of the current profile changed: post 1127
    bool foldersChanged = false;        // FolderNames() changed: refill the combo
    bool itemsChanged = false;          // Positions() changed: refill the item list
    int folderPosition = -1;            // the folder added, renamed or removed (its position)
    int row = -1;                       // the item row added, renamed or removed
    std::u16string folder;              // the folder worked in (its resulting name)
    std::vector<std::u16string> names;  // names of the items added, in list order
    std::vector<int> added;             // record indices appended
    std::vector<int> removed;           // record indices removed (ascending, before removal)

    bool ok() const { return status == LibraryStatus::Ok; }
};

// Name dialog modes.
enum class NameMode { AddFolder = 0, AddItem = 1, RenameFolder = 2, RenameItem = 3 };

struct NameCheck {
    LibraryStatus status;   // Ok (accept), Unchanged (cancel), or a refusal
    const char* messageKey; // for refusals
};
// The name dialog's check on OK: text against the initial name and the list; folder is the
// folder an item name must be unique in (item modes).
NameCheck CheckName(const MacroList& list, NameMode mode, std::u16string_view folder,
                    std::u16string_view initial, std::u16string_view text);
NameCheck CheckName(const GunList& list, NameMode mode, std::u16string_view folder,
                    std::u16string_view initial, std::u16string_view text);

// base when free, else base_1, base_2, ... ("%s_%d"), each candidate shortened so that its
// suffix fits the 49 units of a record name (never splitting a surrogate pair); always ends.
template <class Taken> std::u16string FreeName(std::u16string_view base, Taken&& taken);
// name shortened to at most maxUnits units without splitting a surrogate pair.
std::u16string ShortenName(std::u16string_view name, std::size_t maxUnits);
// The file name of path without directory and extension (UTF-8 path, UTF-16 result).
std::u16string FileBaseName(std::string_view path);
// Whether the file name of path ends in "." + extension, letter case aside.
bool HasExtension(std::string_view path, std::string_view extension);

// After records were removed from a list (removed: their indices before the removal), makes
// the button slots of every profile follow: a slot whose index field named a removed record
// names none (-1) and keeps its function and copies; one naming a later record is renumbered
// to that record's new index. indexField is &ButtonData::macroIndex or &ButtonData::gunIndex.
struct SlotRenumbering {
    bool profilesChanged = false;
    bool currentProfileChanged = false;
};
SlotRenumbering RenumberSlots(ProfileList& profiles, int32_t ButtonData::*indexField,
                              std::span<const int> removed, int currentProfileIndex);

// What differs between the record kinds (defined beside each kind's records).
template <class Record> struct RecordKind;
template <> struct RecordKind<MacroData> {
    static const LibraryNames& Names() { return kMacroLibraryNames; }
    static MacroData NewItem(std::u16string_view folder, std::u16string_view name);
    static MacroData NewMarker(std::u16string_view folder);
    static int Count(const MacroData& r) { return r.actionCount; }
    static bool UpdateButtons(ProfileList& profiles, const MacroList& list, int index, int current,
                              bool reset);
    static constexpr uint8_t kFunction = 22; // "select_macro"
    static constexpr int32_t ButtonData::*kSlotIndex = &ButtonData::macroIndex;
};
template <> struct RecordKind<GunData> {
    static const LibraryNames& Names() { return kGunLibraryNames; }
    static GunData NewItem(std::u16string_view folder, std::u16string_view name);
    static GunData NewMarker(std::u16string_view folder);
    static int Count(const GunData& r) { return r.bulletCount; }
    static bool UpdateButtons(ProfileList& profiles, const GunList& list, int index, int current, bool reset);
    static constexpr uint8_t kFunction = 121; // "select_gun"
    static constexpr int32_t ButtonData::*kSlotIndex = &ButtonData::gunIndex;
};

template <class Record> class Library {
  public:
    using List = std::vector<std::unique_ptr<Record>>;
    using Kind = RecordKind<Record>;

    // Works on the store's record list and profile list; both outlive the library.
    Library(List& records, ProfileList& profiles) : records_(records), profiles_(profiles) {}

    static const LibraryNames& Names() { return Kind::Names(); }
    List& Records() const { return records_; }

    // Rebuilds the folder names from the markers (list order) and selects folder 0 when there
    // is one (no folder selected otherwise).
    void Load();

    // View state.
    const std::vector<std::u16string>& FolderNames() const { return folders_; }
    int SelectedFolder() const { return selectedFolder_; }           // position in FolderNames(), -1 none
    std::u16string SelectedFolderName() const;                       // empty when none
    const std::vector<int>& Positions() const { return positions_; } // record index per row
    int SelectedRow() const { return selectedRow_; }                 // row in Positions(), -1 none
    int SelectedItem() const;                                        // record index, -1 none
    Record* Current() const;                                         // the editor's record, or none

    int FindFolder(std::u16string_view name) const; // position, -1 when no such folder
    int FindRow(std::u16string_view name) const;    // row in the selected folder, -1 when none

    // Selects folder position (out of range: none), lists its items and clears the editor.
    void SelectFolder(int position);
    // Selects item row (out of range: none).
    void SelectRow(int row);

    NameCheck CheckName(NameMode mode, std::u16string_view folder, std::u16string_view initial,
                        std::u16string_view text) const {
        return pl::CheckName(records_, mode, folder, initial, text);
    }

    // The operations; each checks its names as the name dialog does.
    LibraryChange AddFolder(std::u16string_view name);
    LibraryChange RenameFolder(std::u16string_view newName);
    LibraryChange DeleteFolder(int currentProfileIndex);
    LibraryChange AddItem(std::u16string_view name);
    LibraryChange RenameItem(std::u16string_view newName, int currentProfileIndex);
    LibraryChange DeleteItem(int currentProfileIndex);

    // Import of one item (first record of data, named after baseName) and of one folder (all
    // whole records of data, in a folder named after baseName), by the selection's rules.
    LibraryChange ImportItem(const uint8_t* data, std::size_t size, std::u16string_view baseName);
    LibraryChange ImportFolder(const uint8_t* data, std::size_t size, std::u16string_view baseName);
    LibraryChange ImportItemFile(const std::string& path);
    LibraryChange ImportFolderFile(const std::string& path);
    // Either of the two by the file's extension (case-insensitive; anything but the folder
    // extension is taken as one item).
    LibraryChange ImportFile(const std::string& path);

    // Export bytes of the current record / the selected folder (marker and items, list order);
    // locked writes locked = 1 into every exported record, the list keeps its own values.
    // Empty when there is nothing to export.
    std::vector<uint8_t> ExportItemBytes(bool locked) const;
    std::vector<uint8_t> ExportFolderBytes(bool locked) const;
    // The same written atomically to path.
    LibraryChange ExportItemFile(const std::string& path, bool locked) const;
    LibraryChange ExportFolderFile(const std::string& path, bool locked) const;

  private:
    LibraryChange Refuse(LibraryStatus status) const;
    void AppendRecord(std::unique_ptr<Record> r, LibraryChange& change);
    void RemoveRecords(const std::vector<int>& indices, int currentProfileIndex, LibraryChange& change);

    List& records_;
    ProfileList& profiles_;
    std::vector<std::u16string> folders_;
    int selectedFolder_ = -1;
    std::vector<int> positions_;
    int selectedRow_ = -1;
};

extern template class Library<MacroData>;
extern template class Library<GunData>;
using MacroLibrary = Library<MacroData>;
using GunLibrary = Library<GunData>;

// ---- inline template -----------------------------------------------------------------------

template <class Taken> std::u16string FreeName(std::u16string_view base, Taken&& taken) {
    std::u16string name = ShortenName(base, 49);
    if (!taken(std::u16string_view(name)))
        return name;
    // Suffixes are distinct for distinct n (the digits after the last '_'), so at most one more
    // candidate than the list has names is ever tried.
    for (unsigned long long n = 1;; ++n) {
        std::u16string suffix;
        for (char c : "_" + std::to_string(n))
            suffix.push_back(static_cast<char16_t>(c));
        std::u16string candidate = ShortenName(base, 49 - suffix.size()) + suffix;
        if (!taken(std::u16string_view(candidate)))
            return candidate;
    }
}

} // namespace pl
