/*
 * Drives the library's import with arbitrary bytes and aborts as soon as its state contradicts
 * itself. The entry point splits the input into control bytes, records already held and the
 * imported file, then picks the record kind. Run loads the held records, imports, exports the
 * result and imports that again, while Check compares the view state with the record list after
 * each load or import.
 */
#include "macros/library_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "macros/library.h"
#include "storage/names.h"
#include "storage/record_store.h"

namespace pl {

namespace {

[[noreturn]] void BrokenAt(int line) {
    std::fprintf(stderr, "library invariant broken (library_fuzz.cpp:%d)\n", line);
    std::abort();
}
// A macro, so that __LINE__ is the line of the failed check and not that of a shared helper.
#define Broken() BrokenAt(__LINE__)

template <class Record> void Check(const Library<Record>& lib) {
    const auto& records = lib.Records();
    // Names read from foreign records are held to what a record stores.
    for (const auto& name : lib.FolderNames())
        if (name.size() > kNameMaxChars)
            Broken();
    if (lib.SelectedFolder() >= static_cast<int>(lib.FolderNames().size()) || lib.SelectedFolder() < -1)
        Broken();
    const std::u16string folder = lib.SelectedFolderName();
    for (int index : lib.Positions()) {
        const Record* r = RecordByIndex(index, records);
        if (!r || r->isFolder != 0 || !NamesEqualNoCase(FitName(ReadName(r->folder)), folder))
            Broken();
    }
    if (lib.SelectedRow() >= static_cast<int>(lib.Positions().size()) || lib.SelectedRow() < -1)
        Broken();
    // The editor has a record exactly when a row is selected.
    if ((lib.Current() != nullptr) != (lib.SelectedRow() >= 0))
        Broken();
}

template <class Record> void Run(uint8_t mode, std::size_t held, const uint8_t* file, std::size_t size) {
    typename Library<Record>::List records = RecordsFromBytes<Record>(file, held * sizeof(Record));
    ProfileList profiles;
    Library<Record> lib(records, profiles);
    lib.Load();
    Check(lib);
    // Load has already selected folder 0 if the held records contain a marker, so a set bit only
    // keeps that selection and cannot create one.
    if (!(mode & 4))
        lib.SelectFolder(-1);
    file += held * sizeof(Record);
    size -= held * sizeof(Record);
    const std::size_t before = records.size();
    const bool intoFolder = lib.SelectedFolder() >= 0;
    const std::size_t foldersBefore = lib.FolderNames().size();
    const bool folderFile = (mode & 2) != 0;
    LibraryChange c = folderFile ? lib.ImportFolder(file, size, u"fuzz") : lib.ImportItem(file, size, u"fuzz");
    Check(lib);
    const std::size_t whole = size / sizeof(Record);
    if (!c.ok()) {
        // A refusal must leave the list untouched and is right only for a file without one whole
        // record.
        if (records.size() != before || (folderFile ? whole != 0 : size >= sizeof(Record)))
            Broken();
        return;
    }
    // Only an item imported into a selected folder adds no folder; the other imports add exactly
    // one.
    if (lib.FolderNames().size() != foldersBefore + ((intoFolder && !folderFile) ? 0 : 1))
        Broken();
    // The folder and the names of an import fit a record.
    if (c.folder.size() > kNameMaxChars)
        Broken();
    if (!c.names.empty() && c.names.at(0).size() > kNameMaxChars)
        Broken();
    // The imported records are the file's, but for the names the import gives them.
    if (folderFile && records.size() != before + whole)
        Broken();
    for (int index : c.added)
        if (!RecordByIndex(index, records))
            Broken();
    // What was imported exports and imports again.
    const std::vector<uint8_t> out = folderFile ? lib.ExportFolderBytes(true) : lib.ExportItemBytes(true);
    if (out.size() % sizeof(Record) != 0 || (!folderFile && !out.empty() && out.size() != sizeof(Record)))
        Broken();
    // With nothing selected, the second item import takes the path that makes a new folder, named
    // after the record's own folder field.
    lib.SelectFolder(-1);
    c = folderFile ? lib.ImportFolder(out.data(), out.size(), c.folder) : lib.ImportItem(out.data(), out.size(), u"");
    Check(lib);
}

} // namespace

int FuzzLibraryImport(const uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    const std::size_t rest = size - 2;
    const std::size_t record = (mode & 1) ? sizeof(GunData) : sizeof(MacroData);
    // Capped at what the input can hold. For guns (576 bytes) with 1198 bytes left and 5 asked
    // for, 2 are held and the remaining 46 bytes are the file, too short for an item.
    const std::size_t held = std::min<std::size_t>(data[1], rest / record);
    if (mode & 1)
        Run<GunData>(mode, held, data + 2, rest);
    else
        Run<MacroData>(mode, held, data + 2, rest);
    return 0;
}

} // namespace pl
