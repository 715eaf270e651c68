/*
 * Carries out the library's operations on one flat list of records, in which a folder is no
 * container but a name that its marker and its items share. An operation checks the selection or
 * the name first and returns through Refuse with nothing changed; otherwise it edits the records,
 * brings the folder names, row positions and selection into line, and reports in a LibraryChange
 * what must be saved or redrawn. Load has to run before the view state means anything. Rows and
 * button slots refer to records by index, so a removal has to correct both. The file functions
 * wrap the byte functions with reading or writing.
 */
#pragma once
// Member definitions of Library<Record>; included only by the two files that instantiate it
// (macros/library.cpp for macros, guns/gun_library.cpp for guns).
#include <algorithm>
#include <cstring>

#include "macros/library.h"
#include "storage/file_io.h"
#include "storage/names.h"
#include "storage/record_store.h"

namespace pl {

namespace library_detail {
// Whether some slot of some profile holds the record at index as its function.
template <class Record> bool AnySlotHolds(const ProfileList& profiles, int index) {
    // Both the function code and the index must match, because a slot with another function may
    // still carry an index. Profiles that are not loaded (null) are passed over.
    for (const auto& p : profiles) {
        if (!p)
            continue;
        for (const ButtonData& slot : p->buttons)
            if (slot.actionCode == RecordKind<Record>::kFunction &&
                slot.*RecordKind<Record>::kSlotIndex == index)
                return true;
    }
    return false;
}
// A record's name as the library sees it: read up to its NUL and held to the 49 units a record
// stores, so that a foreign field without a NUL (50 units) matches what the library writes back.
inline std::u16string_view FieldView(const NameField& field) {
    // The scan stops at the field's end, so a field without a NUL is never read past. If all 50
    // units are in use, 49 are kept, or 48 when the 49th is the first half of a surrogate pair.
    // The view points into the record and lasts no longer than the record and its present name.
    std::size_t n = 0;
    while (n < kNameUnits && field[n] != 0)
        ++n;
    if (n > kNameMaxChars)
        n = (field[kNameMaxChars - 1] >= 0xD800 && field[kNameMaxChars - 1] <= 0xDBFF) ? kNameMaxChars - 1
                                                                                       : kNameMaxChars;
    return std::u16string_view(field, n);
}
// A copy, for names that must outlive a rewrite or removal of the record.
inline std::u16string FieldName(const NameField& field) {
    return std::u16string(FieldView(field));
}
// fitted: a name already held to 49 units (FitName).
inline bool FieldIs(const NameField& field, std::u16string_view fitted) {
    return NamesEqualNoCase(FieldView(field), fitted);
}
// Whether some record's folder field is name / some record is folder/name (markers included).
template <class List> bool FolderTaken(const List& list, std::u16string_view name) {
    // Items count as well as markers: a folder name that only items carry is still taken, since a
    // new folder of that name would list those items as its own.
    const std::u16string key = FitName(name);
    return std::any_of(list.begin(), list.end(), [&](const auto& r) { return FieldIs(r->folder, key); });
}
template <class List> bool ItemTaken(const List& list, std::u16string_view folder, std::u16string_view name) {
    // Both names are fitted first, as FieldIs expects; a longer one could never equal a stored
    // name.
    const std::u16string f = FitName(folder), n = FitName(name);
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& r) { return FieldIs(r->folder, f) && FieldIs(r->name, n); });
}
} // namespace library_detail

// Folders come from markers alone, so items whose folder has no marker appear under no folder.
// Selecting at the end also rebuilds the rows and drops any earlier row selection.
template <class Record> void Library<Record>::Load() {
    folders_.clear();
    for (const auto& r : records_)
        if (r && r->isFolder == 1)
            folders_.push_back(library_detail::FieldName(r->folder));
    SelectFolder(folders_.empty() ? -1 : 0);
}

template <class Record> std::u16string Library<Record>::SelectedFolderName() const {
    if (selectedFolder_ < 0 || static_cast<std::size_t>(selectedFolder_) >= folders_.size())
        return {};
    return folders_[static_cast<std::size_t>(selectedFolder_)];
}

template <class Record> int Library<Record>::SelectedItem() const {
    if (selectedRow_ < 0 || static_cast<std::size_t>(selectedRow_) >= positions_.size())
        return -1;
    return positions_[static_cast<std::size_t>(selectedRow_)];
}

// The list owns the record. The pointer survives additions and the removal of other records, since
// only the owning pointers move, but not the removal of this one.
template <class Record> Record* Library<Record>::Current() const {
    return RecordByIndex(SelectedItem(), records_);
}

// Looks among the marked folders only, so a name that FolderTaken reports as taken may still give
// -1 here.
template <class Record> int Library<Record>::FindFolder(std::u16string_view name) const {
    const std::u16string key = FitName(name);
    for (std::size_t i = 0; i < folders_.size(); ++i)
        if (NamesEqualNoCase(folders_[i], key))
            return static_cast<int>(i);
    return -1;
}

template <class Record> int Library<Record>::FindRow(std::u16string_view name) const {
    const std::u16string key = FitName(name);
    for (std::size_t j = 0; j < positions_.size(); ++j)
        if (library_detail::FieldIs(records_[static_cast<std::size_t>(positions_[j])]->name, key))
            return static_cast<int>(j);
    return -1;
}

// Rows are record indices in ascending order. If records 0 and 2 are the markers of A and B and
// items 1 and 3 belong to A, selecting A gives rows {1, 3}. No row is selected afterwards; callers
// that want one call SelectRow after this.
template <class Record> void Library<Record>::SelectFolder(int position) {
    positions_.clear();
    selectedRow_ = -1;
    if (position < 0 || static_cast<std::size_t>(position) >= folders_.size()) {
        selectedFolder_ = -1;
        return;
    }
    selectedFolder_ = position;
    const std::u16string& name = folders_[static_cast<std::size_t>(position)];
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const Record& r = *records_[i];
        if (r.isFolder == 0 && library_detail::FieldIs(r.folder, name))
            positions_.push_back(static_cast<int>(i));
    }
}

// Callers lean on the range check: DeleteItem passes -1 when the last remaining row has gone.
template <class Record> void Library<Record>::SelectRow(int row) {
    selectedRow_ = (row >= 0 && static_cast<std::size_t>(row) < positions_.size()) ? row : -1;
}

// All change flags stay false, so the page has nothing to save or refill.
template <class Record> LibraryChange Library<Record>::Refuse(LibraryStatus status) const {
    LibraryChange change;
    change.status = status;
    change.messageKey = LibraryMessageKey(status, Names());
    return change;
}

// Records are added only at the end, which keeps existing row positions and slot indices valid.
// The folder names and rows are left to the caller.
template <class Record> void Library<Record>::AppendRecord(std::unique_ptr<Record> r, LibraryChange& change) {
    records_.push_back(std::move(r));
    change.added.push_back(static_cast<int>(records_.size() - 1));
    change.listChanged = true;
}

// indices must be ascending and without repeats, because they are matched in step with the list;
// one out of order would be passed over. The button slots are corrected here, but folder names and
// rows are the caller's task.
template <class Record>
void Library<Record>::RemoveRecords(const std::vector<int>& indices, int currentProfileIndex,
                                    LibraryChange& change) {
    if (indices.empty())
        return;
    std::size_t next = 0, out = 0;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (next < indices.size() && static_cast<std::size_t>(indices[next]) == i) {
            ++next;
            continue;
        }
        // Kept records close the gaps in their old order. Until the first removal this moves a
        // pointer onto itself, which unique_ptr survives with its record.
        records_[out++] = std::move(records_[i]);
    }
    records_.resize(out);
    change.removed = indices;
    change.listChanged = true;
    // RenumberSlots needs the indices as they were before the removal. The flags are combined with
    // the earlier ones because DeleteItem may already have set them.
    const SlotRenumbering r = RenumberSlots(profiles_, Kind::kSlotIndex, indices, currentProfileIndex);
    change.profilesChanged = change.profilesChanged || r.profilesChanged;
    change.currentProfileChanged = change.currentProfileChanged || r.currentProfileChanged;
}

template <class Record> LibraryChange Library<Record>::AddFolder(std::u16string_view name) {
    const NameCheck check = CheckName(NameMode::AddFolder, {}, {}, name);
    if (check.status != LibraryStatus::Ok)
        return Refuse(check.status);
    LibraryChange change;
    AppendRecord(std::make_unique<Record>(Kind::NewMarker(name)), change);
    // Read back from the stored marker, so the list of names shows exactly what the record holds.
    folders_.push_back(library_detail::FieldName(records_.back()->folder));
    change.folder = folders_.back();
    change.folderPosition = static_cast<int>(folders_.size() - 1);
    change.foldersChanged = change.itemsChanged = true;
    // The new folder starts without rows, since the check refused any name that a record already
    // carries.
    SelectFolder(change.folderPosition);
    return change;
}

template <class Record> LibraryChange Library<Record>::RenameFolder(std::u16string_view newName) {
    if (selectedFolder_ < 0)
        return Refuse(LibraryStatus::NoSelection);
    // A copy, because the old name is still needed for matching while the records are rewritten.
    const std::u16string old = SelectedFolderName();
    const NameCheck check = CheckName(NameMode::RenameFolder, {}, old, newName);
    if (check.status != LibraryStatus::Ok)
        return Refuse(check.status);
    LibraryChange change;
    // Marker and items must change together, or the items would drop out of the folder. No record
    // moves, so the rows and the selected row stay valid.
    for (auto& r : records_)
        if (library_detail::FieldIs(r->folder, old))
            WriteName(r->folder, newName);
    folders_[static_cast<std::size_t>(selectedFolder_)] = std::u16string(newName);
    change.listChanged = change.foldersChanged = true;
    change.folderPosition = selectedFolder_;
    change.folder = std::u16string(newName);
    return change;
}

template <class Record> LibraryChange Library<Record>::DeleteFolder(int currentProfileIndex) {
    if (selectedFolder_ < 0 || folders_.empty())
        return Refuse(LibraryStatus::NoSelection);
    LibraryChange change;
    const int position = selectedFolder_;
    change.folder = SelectedFolderName();
    change.folderPosition = position;
    std::vector<int> indices;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (library_detail::FieldIs(records_[i]->folder, change.folder))
            indices.push_back(static_cast<int>(i));
    // Slots that held one of these items end with index -1 and keep their function; unlike
    // DeleteItem, nothing resets them first.
    RemoveRecords(indices, currentProfileIndex, change);
    change.listChanged = true; // saved even when only a marker-less entry went
    folders_.erase(folders_.begin() + position);
    // The folder that followed moves into the freed position. After deleting the last of three
    // (position 2), position 1 is selected; after deleting the only one, next is -1 and nothing is
    // selected.
    const int next = static_cast<std::size_t>(position) < folders_.size() ? position : position - 1;
    SelectFolder(next);
    change.foldersChanged = change.itemsChanged = true;
    return change;
}

template <class Record> LibraryChange Library<Record>::AddItem(std::u16string_view name) {
    if (selectedFolder_ < 0)
        return Refuse(LibraryStatus::NoSelection);
    const std::u16string folder = SelectedFolderName();
    const NameCheck check = CheckName(NameMode::AddItem, folder, {}, name);
    if (check.status != LibraryStatus::Ok)
        return Refuse(check.status);
    LibraryChange change;
    AppendRecord(std::make_unique<Record>(Kind::NewItem(folder, name)), change);
    // The new record is the last one, so appending its index keeps the rows ascending without a
    // new scan.
    positions_.push_back(change.added.back());
    change.folder = folder;
    change.names.push_back(library_detail::FieldName(records_.back()->name));
    change.row = static_cast<int>(positions_.size() - 1);
    change.itemsChanged = true;
    SelectRow(change.row);
    return change;
}

template <class Record>
LibraryChange Library<Record>::RenameItem(std::u16string_view newName, int currentProfileIndex) {
    Record* r = Current();
    if (!r)
        return Refuse(LibraryStatus::NoSelection);
    // Folder and old name are taken from the record before WriteName overwrites the name.
    const std::u16string folder = library_detail::FieldName(r->folder);
    const NameCheck check =
        CheckName(NameMode::RenameItem, folder, library_detail::FieldName(r->name), newName);
    if (check.status != LibraryStatus::Ok)
        return Refuse(check.status);
    LibraryChange change;
    WriteName(r->name, newName);
    // Saved now, locked or not: the new name must not wait for some later save.
    change.listChanged = true;
    // A rename keeps the record's index, so the slots need no renumbering; UpdateButtons is called
    // without a reset.
    const int index = SelectedItem();
    change.profilesChanged = library_detail::AnySlotHolds<Record>(profiles_, index);
    change.currentProfileChanged =
        Kind::UpdateButtons(profiles_, records_, index, currentProfileIndex, false);
    change.folder = folder;
    change.names.push_back(library_detail::FieldName(r->name));
    change.row = selectedRow_;
    change.itemsChanged = true;
    return change;
}

template <class Record> LibraryChange Library<Record>::DeleteItem(int currentProfileIndex) {
    const int index = SelectedItem();
    if (index < 0)
        return Refuse(LibraryStatus::NoSelection);
    LibraryChange change;
    const int row = selectedRow_;
    change.folder = SelectedFolderName();
    // The order matters here: AnySlotHolds must look before UpdateButtons resets the slots it
    // would find, and both need the index that RemoveRecords then makes invalid.
    change.row = row;
    // Slots holding the item get their default function back (their copies stay), then every
    // stored index follows the shortened list.
    change.profilesChanged = library_detail::AnySlotHolds<Record>(profiles_, index);
    change.currentProfileChanged = Kind::UpdateButtons(profiles_, records_, index, currentProfileIndex, true);
    RemoveRecords({index}, currentProfileIndex, change);
    // Rows after the deleted one refer to later records, which have all moved down by one. With
    // rows {3, 4, 7} and row 1 deleted, {3, 7} remains and becomes {3, 6}.
    positions_.erase(positions_.begin() + row);
    for (std::size_t j = static_cast<std::size_t>(row); j < positions_.size(); ++j)
        --positions_[j];
    // The next item takes over the selection, or the previous one when the last row was deleted.
    SelectRow(static_cast<std::size_t>(row) < positions_.size() ? row : row - 1);
    change.itemsChanged = true;
    return change;
}

template <class Record>
LibraryChange Library<Record>::ImportItem(const uint8_t* data, std::size_t size,
                                          std::u16string_view baseName) {
    if (size < sizeof(Record))
        return Refuse(LibraryStatus::FileTooShort);
    auto r = std::make_unique<Record>();
    // The size check above makes this copy fit; bytes beyond the first record are ignored.
    std::memcpy(r.get(), data, sizeof(Record));
    // A one-item file holds an item: a foreign marker flag would list it as a second folder
    // after the next start and never as the item it was imported as.
    r->isFolder = 0;
    LibraryChange change;
    // With a folder selected, the item joins it under a free form of baseName: "aim" becomes
    // "aim_1" if the folder already has "aim". Without one, the record's own folder name, made
    // free, gives a new folder; the item keeps its name and baseName is not used.
    if (selectedFolder_ >= 0) {
        const std::u16string folder = SelectedFolderName();
        const std::u16string name = FreeName(
            baseName, [&](std::u16string_view n) { return library_detail::ItemTaken(records_, folder, n); });
        WriteName(r->folder, folder);
        WriteName(r->name, name);
        change.folder = folder;
        change.names.push_back(name);
        AppendRecord(std::move(r), change);
        positions_.push_back(change.added.back());
        change.row = static_cast<int>(positions_.size() - 1);
        SelectRow(change.row);
    } else {
        const std::u16string folder =
            FreeName(library_detail::FieldName(r->folder),
                     [&](std::u16string_view n) { return library_detail::FolderTaken(records_, n); });
        // The item needs a marker, or its folder would be gone after the next Load.
        AppendRecord(std::make_unique<Record>(Kind::NewMarker(folder)), change);
        folders_.push_back(folder);
        WriteName(r->folder, folder);
        change.folder = folder;
        change.names.push_back(library_detail::FieldName(r->name));
        AppendRecord(std::move(r), change);
        change.folderPosition = static_cast<int>(folders_.size() - 1);
        change.foldersChanged = true;
        // The folder name was free, so the imported item is its only row and row 0 is the right
        // one.
        SelectFolder(change.folderPosition);
        SelectRow(0);
        change.row = selectedRow_;
    }
    change.itemsChanged = true;
    return change;
}

template <class Record>
LibraryChange Library<Record>::ImportFolder(const uint8_t* data, std::size_t size,
                                            std::u16string_view baseName) {
    // A trailing part of a record is dropped: with 856-byte records, a file of 1500 bytes gives
    // one record and 644 bytes are ignored.
    const std::size_t count = size / sizeof(Record);
    if (count == 0)
        return Refuse(LibraryStatus::FileEmpty);
    LibraryChange change;
    // Chosen once, before the loop: after the first append the name counts as taken, and asking
    // again would scatter the records over several folders.
    const std::u16string folder =
        FreeName(baseName, [&](std::u16string_view n) { return library_detail::FolderTaken(records_, n); });
    records_.reserve(records_.size() + count);
    for (std::size_t i = 0; i < count; ++i) {
        auto r = std::make_unique<Record>();
        std::memcpy(r.get(), data + i * sizeof(Record), sizeof(Record));
        WriteName(r->folder, folder);
        // Markers in the file are appended too, but only items are reported by name.
        if (r->isFolder == 0)
            change.names.push_back(library_detail::FieldName(r->name));
        AppendRecord(std::move(r), change);
    }
    folders_.push_back(folder);
    change.folder = folder;
    change.folderPosition = static_cast<int>(folders_.size() - 1);
    change.foldersChanged = change.itemsChanged = true;
    SelectFolder(change.folderPosition);
    return change;
}

template <class Record> LibraryChange Library<Record>::ImportItemFile(const std::string& path) {
    Record r;
    std::size_t got = 0;
    if (!ReadFilePrefix(path, &r, sizeof r, &got))
        return Refuse(LibraryStatus::ReadFailed);
    // The number of bytes read is passed on, not the size of r, so that ImportItem can refuse a
    // file shorter than one record.
    return ImportItem(reinterpret_cast<const uint8_t*>(&r), got, FileBaseName(path));
}

template <class Record> LibraryChange Library<Record>::ImportFolderFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return Refuse(LibraryStatus::ReadFailed);
    return ImportFolder(bytes.data(), bytes.size(), FileBaseName(path));
}

template <class Record> LibraryChange Library<Record>::ImportFile(const std::string& path) {
    if (HasExtension(path, Names().folderExtension))
        return ImportFolderFile(path);
    return ImportItemFile(path);
}

template <class Record> std::vector<uint8_t> Library<Record>::ExportItemBytes(bool locked) const {
    const Record* current = Current();
    if (!current)
        return {};
    // The lock is set on a copy; the record in the list keeps its own value.
    Record r = *current;
    if (locked)
        r.locked = 1;
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof r);
}

template <class Record> std::vector<uint8_t> Library<Record>::ExportFolderBytes(bool locked) const {
    if (selectedFolder_ < 0)
        return {};
    const std::u16string folder = SelectedFolderName();
    std::vector<uint8_t> out;
    // The marker matches by its folder field like the items and is exported at its place in the
    // list, in the layout ImportFolder reads.
    for (const auto& rec : records_) {
        if (!library_detail::FieldIs(rec->folder, folder))
            continue;
        Record r = *rec;
        if (locked)
            r.locked = 1;
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        out.insert(out.end(), p, p + sizeof r);
    }
    return out;
}

template <class Record>
LibraryChange Library<Record>::ExportItemFile(const std::string& path, bool locked) const {
    const std::vector<uint8_t> bytes = ExportItemBytes(locked);
    // The bytes are empty only when no item is selected, since an exported item is always one
    // whole record.
    if (bytes.empty())
        return Refuse(LibraryStatus::NoSelection);
    if (!WriteFileAtomically(path, bytes.data(), bytes.size()))
        return Refuse(LibraryStatus::WriteFailed);
    LibraryChange change;
    change.folder = SelectedFolderName();
    return change;
}

template <class Record>
LibraryChange Library<Record>::ExportFolderFile(const std::string& path, bool locked) const {
    if (selectedFolder_ < 0)
        return Refuse(LibraryStatus::NoSelection);
    const std::vector<uint8_t> bytes = ExportFolderBytes(locked);
    if (!WriteFileAtomically(path, bytes.data(), bytes.size()))
        return Refuse(LibraryStatus::WriteFailed);
    // The change flags stay false: an export alters neither records nor slots.
    LibraryChange change;
    change.folder = SelectedFolderName();
    return change;
}

} // namespace pl
