// The library core over both record kinds: every case runs for macros and for guns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "guns/gun_record.h"
#include "macros/library.h"
#include "macros/macro_record.h"
#include "storage/names.h"
#include "storage/profile_defaults.h"

using namespace pl;

namespace {

// What the tests need to know of each kind beyond the library itself.
template <class Record> struct KindCase;
// Adapter that lets one typed test put a macro or a gun into a button through the same call. item
// is the base name the numbering test imports under.
template <> struct KindCase<MacroData> {
    static constexpr const char16_t* item = u"Fire";
    static bool Assign(ButtonData& slot, const MacroList& list, int index) {
        return AssignMacroToSlot(slot, list, index, 1);
    }
};
// The gun assignment takes one argument more than the macro one; the fixed values here hide that
// difference from the typed tests.
template <> struct KindCase<GunData> {
    static constexpr const char16_t* item = u"Ak";
    static bool Assign(ButtonData& slot, const GunList& list, int index) {
        return AssignGunToSlot(slot, list, index, 1, 255);
    }
};

// Takes the record's memory image as it stands. The import tests use it as a whole file, and the
// export tests expect to read exactly these bytes back, so a record file has no header or padding
// around its records.
template <class Record> std::vector<uint8_t> Bytes(const Record& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof r);
}

// A directory of its own for one test. mkdtemp fills in the X's in place, so the template has to
// be a writable array and not a string literal. The destructor removes the directory with
// everything the test wrote into it.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/pl_library_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string File(const std::string& name) const { return (path / name).string(); }
};

// Reads the whole file in binary mode, so no byte is translated. A file that cannot be opened
// gives an empty vector, which then fails the size or content check of the caller.
std::vector<uint8_t> ReadBytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// Holds the record list, the profiles and a library working on those same lists. A test fills the
// lists directly, calls Load so that the library builds its folder view, and then checks both the
// library's answers and the raw records.
template <class Record> class LibraryTest : public ::testing::Test {
  protected:
    using Lib = Library<Record>;
    using Kind = RecordKind<Record>;
    using List = typename Lib::List;

    // An item with a recognisable body (count 1 so that it can be assigned to a button).
    Record Item(std::u16string_view folder, std::u16string_view name, uint8_t fill = 0x5A) {
        // NewItem sets the first 216 bytes, which hold the names and the locked and isFolder
        // flags; the rest gets the fill value, so a test can recognise the body. The count is set
        // after the fill so that the fill cannot replace it.
        Record r = Kind::NewItem(folder, name);
        auto* body = reinterpret_cast<uint8_t*>(&r) + 216;
        std::memset(body, fill, sizeof(Record) - 216);
        if constexpr (std::is_same_v<Record, MacroData>)
            r.actionCount = 1;
        else
            r.bulletCount = 1;
        return r;
    }
    // The record is copied into its own heap block, so its address stays the same when the list
    // grows; tests compare such addresses with Current(). The library is not told, so Load must
    // follow before its folders and rows include the new record.
    void Push(const Record& r) { records.push_back(std::make_unique<Record>(r)); }
    void Marker(std::u16string_view folder) { Push(Kind::NewMarker(folder)); }

    // Reads the raw list and not the library's view, so it also finds items whose folder has no
    // marker. Markers are left out, and the names come in list order.
    std::vector<std::u16string> NamesIn(std::u16string_view folder) const {
        std::vector<std::u16string> out;
        for (const auto& r : records)
            if (!r->isFolder && NamesEqualNoCase(ReadName(r->folder), folder))
                out.push_back(ReadName(r->name));
        return out;
    }
    // One entry for each record, markers included, so a test can see at once which records a
    // rename or an import rewrote.
    std::vector<std::u16string> FoldersOfAll() const {
        std::vector<std::u16string> out;
        for (const auto& r : records)
            out.push_back(ReadName(r->folder));
        return out;
    }
    // The memory is zeroed first so that a byte the defaults do not set still has a known value.
    // After the defaults the slots name no record: their index is -1.
    std::unique_ptr<ProfileData> Profile() {
        auto p = std::make_unique<ProfileData>();
        std::memset(p.get(), 0, sizeof *p);
        ApplyProfileDefaults(*p, 3325);
        return p;
    }

    // Both lists must stay declared above lib, because members are initialised in declaration
    // order and lib is built from them.
    List records;
    ProfileList profiles;
    Lib lib{records, profiles};
};

using Kinds = ::testing::Types<MacroData, GunData>;
// Each typed test below is built once per kind. The fixture is a dependent base class there, which
// is why its members are reached through this->.
TYPED_TEST_SUITE(LibraryTest, Kinds);

// Three kinds of index meet here: a folder index, a row within the folder, and a position in the
// record list. Folder A has its items at positions 1 and 4, so row 1 is record 4. Load selects the
// first folder but no row, hence no current record.
TYPED_TEST(LibraryTest, LoadListsFoldersFromMarkersAndItemsOfTheSelectedFolder) {
    this->Marker(u"A");
    this->Push(this->Item(u"a", u"one")); // case-insensitive folder match
    this->Marker(u"B");
    this->Push(this->Item(u"Orphan", u"x")); // no marker: never listed
    this->Push(this->Item(u"A", u"two"));
    this->lib.Load();
    EXPECT_EQ(this->lib.FolderNames(), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(this->lib.SelectedFolder(), 0);
    EXPECT_EQ(this->lib.Positions(), (std::vector<int>{1, 4}));
    EXPECT_EQ(this->lib.Current(), nullptr);
    this->lib.SelectRow(1);
    EXPECT_EQ(this->lib.Current(), this->records[4].get());
    this->lib.SelectFolder(1);
    EXPECT_TRUE(this->lib.Positions().empty());
    EXPECT_EQ(this->lib.SelectedRow(), -1);
}

// All units of both folder fields are filled, leaving no terminator. Reading stops at
// kNameMaxChars units, so the marker and the item still agree on one folder name.
TYPED_TEST(LibraryTest, ForeignNamesWithoutANulAreTheFortyNineUnitsALibraryWrites) {
    TypeParam marker = RecordKind<TypeParam>::NewMarker(u"");
    TypeParam item = this->Item(u"", u"old");
    for (std::size_t i = 0; i < kNameUnits; ++i)
        marker.folder[i] = item.folder[i] = u'x';
    this->Push(marker);
    this->Push(item);
    this->lib.Load();
    const std::u16string fitted(kNameMaxChars, u'x');
    EXPECT_EQ(this->lib.FolderNames(), std::vector<std::u16string>{fitted});
    EXPECT_EQ(this->lib.Positions(), std::vector<int>{1});
    // An import into it stays in it after the next load, and its name is not taken twice.
    const auto file = Bytes(this->Item(u"y", u"z"));
    ASSERT_TRUE(this->lib.ImportItem(file.data(), file.size(), u"new").ok());
    EXPECT_EQ(this->lib.AddFolder(fitted).status, LibraryStatus::DuplicateFolder);
    this->lib.Load();
    EXPECT_EQ(this->lib.Positions(), (std::vector<int>{1, 2}));
}

// With a folder selected, the selected folder replaces the one stored in the file, and the name
// passed in replaces the stored name. The first import keeps the base name, the next two get _1
// and _2.
TYPED_TEST(LibraryTest, ImportingOneFileThreeTimesIntoAFolderNumbersTheNames) {
    using K = KindCase<TypeParam>;
    this->Marker(u"A");
    this->lib.Load();
    const TypeParam src = this->Item(u"Elsewhere", u"stored name");
    const std::vector<uint8_t> file = Bytes(src);
    for (int i = 0; i < 3; ++i) {
        LibraryChange c = this->lib.ImportItem(file.data(), file.size(), K::item);
        ASSERT_TRUE(c.ok());
        EXPECT_TRUE(c.listChanged);
        EXPECT_EQ(c.folder, u"A");
        EXPECT_EQ(this->lib.Current(), this->records.back().get());
        // Each new item goes to the end of the list and becomes the selected row, so the row
        // follows the loop counter.
        EXPECT_EQ(this->lib.SelectedRow(), i);
    }
    const std::u16string base = K::item;
    EXPECT_EQ(this->NamesIn(u"A"), (std::vector<std::u16string>{base, base + u"_1", base + u"_2"}));
    // Every other byte is the file's.
    EXPECT_EQ(std::memcmp(reinterpret_cast<uint8_t*>(this->records.back().get()) + 200,
                          reinterpret_cast<const uint8_t*>(&src) + 200, sizeof(TypeParam) - 200),
              0);
}

// Without a selected folder, both the folder and the item name come from the record, and the name
// passed in is not used. The marker is added before the item, so one import makes two records.
TYPED_TEST(LibraryTest, ImportingWithNoFolderMakesTheRecordsOwnFolder) {
    TypeParam src = this->Item(u"Clicks", u"Double");
    const std::vector<uint8_t> file = Bytes(src);
    this->lib.Load();
    ASSERT_EQ(this->lib.SelectedFolder(), -1);
    LibraryChange c = this->lib.ImportItem(file.data(), file.size(), u"ignored");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.folder, u"Clicks");
    EXPECT_EQ(c.names, std::vector<std::u16string>{u"Double"});
    EXPECT_TRUE(c.foldersChanged);
    ASSERT_EQ(this->records.size(), 2u);
    EXPECT_EQ(this->records[0]->isFolder, 1);
    EXPECT_EQ(this->lib.FolderNames(), std::vector<std::u16string>{u"Clicks"});
    EXPECT_EQ(this->lib.Current(), this->records[1].get());

    // A second import with nothing selected: the name Clicks is in use, so Clicks_1.
    this->lib.SelectFolder(-1);
    // The new folder Clicks_1 has no items yet, so the item keeps the name Double without a
    // suffix.
    c = this->lib.ImportItem(file.data(), file.size(), u"ignored");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.folder, u"Clicks_1");
    EXPECT_EQ(this->NamesIn(u"Clicks_1"), std::vector<std::u16string>{u"Double"});
    EXPECT_EQ(this->lib.SelectedFolder(), 1);
}

// The file's own marker says Set and one item says Other, yet all three records must end up in
// Set_1. Otherwise the item from Other would have no marker and would not be listed.
TYPED_TEST(LibraryTest, FolderImportBesideAFolderOfTheSameNameRenamesEveryRecord) {
    this->Marker(u"Set");
    this->lib.Load();
    std::vector<uint8_t> file;
    for (const TypeParam& r : {TypeParam(RecordKind<TypeParam>::NewMarker(u"Set")), this->Item(u"Set", u"x"),
                               this->Item(u"Other", u"y")}) {
        const auto b = Bytes(r);
        file.insert(file.end(), b.begin(), b.end());
    }
    // Only whole records count: the 100 extra bytes are fewer than one record, so three records
    // are imported.
    file.resize(file.size() + 100, 0x11); // a partial record at the end is dropped
    LibraryChange c = this->lib.ImportFolder(file.data(), file.size(), u"Set");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.folder, u"Set_1");
    EXPECT_EQ(c.names, (std::vector<std::u16string>{u"x", u"y"}));
    // added holds list positions and includes the marker at 1, while names lists just the two
    // items.
    EXPECT_EQ(c.added, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(this->FoldersOfAll(), (std::vector<std::u16string>{u"Set", u"Set_1", u"Set_1", u"Set_1"}));
    EXPECT_EQ(this->records[1]->isFolder, 1);
    EXPECT_EQ(this->lib.FolderNames(), (std::vector<std::u16string>{u"Set", u"Set_1"}));
    EXPECT_EQ(this->lib.SelectedFolder(), 1);
    EXPECT_EQ(this->lib.Positions(), (std::vector<int>{2, 3}));
}

// The import adds the folder to the current view although the file brought no marker. Load builds
// the folder list from markers alone, so the folder disappears from it while the item itself stays
// in the record list.
TYPED_TEST(LibraryTest, MarkerlessFolderFileListsItsFolderUntilTheNextLoad) {
    this->Marker(u"Keep");
    const auto file = Bytes(this->Item(u"Whatever", u"m"));
    this->lib.Load();
    ASSERT_TRUE(this->lib.ImportFolder(file.data(), file.size(), u"Loose").ok());
    EXPECT_EQ(this->lib.FolderNames(), (std::vector<std::u16string>{u"Keep", u"Loose"}));
    EXPECT_EQ(this->lib.Positions(), std::vector<int>{1});
    this->lib.Load(); // as after the next start
    EXPECT_EQ(this->lib.FolderNames(), std::vector<std::u16string>{u"Keep"});
    EXPECT_EQ(this->NamesIn(u"Loose"), std::vector<std::u16string>{u"m"});
}

// Item and folder files differ in what they refuse. A short item file gives FileTooShort, a folder
// file without one whole record gives FileEmpty, and neither may touch the list.
TYPED_TEST(LibraryTest, ImportSizeRules) {
    this->Marker(u"A");
    this->lib.Load();
    const auto one = Bytes(this->Item(u"A", u"m", 0x22));
    // An item file one byte short is refused and changes nothing.
    LibraryChange c = this->lib.ImportItem(one.data(), one.size() - 1, u"short");
    EXPECT_EQ(c.status, LibraryStatus::FileTooShort);
    EXPECT_STREQ(c.messageKey, RecordKind<TypeParam>::Names().fileTooShortText);
    EXPECT_FALSE(c.listChanged);
    EXPECT_EQ(this->records.size(), 1u);
    // A foreign marker flag in an item file: imported as an item all the same.
    TypeParam marked = this->Item(u"A", u"m", 0x22);
    // If the flag were kept, the record would count as a marker: a second folder would appear and
    // the item would be missing from its rows. The import therefore clears it.
    marked.isFolder = 1;
    const auto markedBytes = Bytes(marked);
    ASSERT_TRUE(this->lib.ImportItem(markedBytes.data(), markedBytes.size(), u"flag").ok());
    EXPECT_EQ(this->records.back()->isFolder, 0);
    this->lib.Load();
    EXPECT_EQ(this->lib.FolderNames().size(), 1u);
    EXPECT_EQ(this->lib.Positions().size(), 1u);
    // The record is taken out behind the library's back, so Load must run again before anything
    // uses the positions, which still include the removed one.
    this->records.pop_back();
    this->lib.Load();
    // A longer one uses its first record.
    std::vector<uint8_t> longer = one;
    // The tail is filled with 0x99, so the body check for 0x22 below shows that the bytes came
    // from the first record and not from a later one.
    longer.resize(one.size() * 2 + 7, 0x99);
    ASSERT_TRUE(this->lib.ImportItem(longer.data(), longer.size(), u"long").ok());
    EXPECT_EQ(this->records.size(), 2u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(this->records[1].get())[216], 0x22);
    // A folder file without one whole record is refused.
    c = this->lib.ImportFolder(one.data(), one.size() - 1, u"F");
    EXPECT_EQ(c.status, LibraryStatus::FileEmpty);
    EXPECT_STREQ(c.messageKey, RecordKind<TypeParam>::Names().fileEmptyText);
    // A null pointer with size 0 is accepted input and is reported like any other file without a
    // whole record.
    EXPECT_EQ(this->lib.ImportFolder(nullptr, 0, u"F").status, LibraryStatus::FileEmpty);
    EXPECT_EQ(this->records.size(), 2u);
    EXPECT_EQ(this->lib.FolderNames().size(), 1u);
}

// Record 2 belongs to another folder and stands between the items of A. Row 1 is therefore record
// 3, and the folder file must hold records 0, 1 and 3 only.
TYPED_TEST(LibraryTest, LockedExportsLockTheFileNotTheList) {
    TempDir dir;
    this->Marker(u"A");
    this->Push(this->Item(u"A", u"one"));
    this->Push(this->Item(u"B", u"other"));
    this->Push(this->Item(u"A", u"two"));
    this->lib.Load();
    this->lib.SelectRow(1);
    const std::string item = dir.File("x.bin"), folder = dir.File("x.bins");
    ASSERT_TRUE(this->lib.ExportItemFile(item, true).ok());
    ASSERT_TRUE(this->lib.ExportFolderFile(folder, true).ok());

    const auto itemBytes = ReadBytes(item);
    ASSERT_EQ(itemBytes.size(), sizeof(TypeParam));
    // The expected bytes are a copy of the record with just the flag changed, so any other
    // difference in the file fails the test.
    TypeParam expected = *this->records[3];
    expected.locked = 1;
    EXPECT_EQ(itemBytes, Bytes(expected));

    const auto folderBytes = ReadBytes(folder);
    ASSERT_EQ(folderBytes.size(), 3 * sizeof(TypeParam)); // marker, one, two
    for (int i = 0; i < 3; ++i) {
        TypeParam r;
        // The bytes are copied into a real record because the buffer gives no promise that a
        // record inside it is aligned.
        std::memcpy(&r, folderBytes.data() + i * sizeof r, sizeof r);
        EXPECT_EQ(r.locked, 1);
    }
    // The flag is set on what is written out. The records in the list stay unlocked, so the user
    // can go on editing them after a locked export.
    for (const auto& r : this->records)
        EXPECT_EQ(r->locked, 0);
    // Unlocked: the records as they stand, in list order.
    ASSERT_TRUE(this->lib.ExportFolderFile(folder, false).ok());
    std::vector<uint8_t> plain;
    for (int i : {0, 1, 3}) {
        const auto b = Bytes(*this->records[i]);
        plain.insert(plain.end(), b.begin(), b.end());
    }
    EXPECT_EQ(ReadBytes(folder), plain);
}

// The parent directories do not exist, so opening the file for writing fails. Failures of the file
// system carry a message key, whereas a missing selection does not.
TYPED_TEST(LibraryTest, FileErrorsAreReported) {
    TempDir dir;
    this->Marker(u"A");
    this->Push(this->Item(u"A", u"one"));
    this->lib.Load();
    this->lib.SelectRow(0);
    LibraryChange c = this->lib.ExportItemFile(dir.File("missing/dir/x"), false);
    EXPECT_EQ(c.status, LibraryStatus::WriteFailed);
    EXPECT_STREQ(c.messageKey, kFileWriteErrorText);
    EXPECT_EQ(this->lib.ExportFolderFile(dir.File("missing/dir/y"), false).status,
              LibraryStatus::WriteFailed);
    c = this->lib.ImportFile(dir.File("none.mbin"));
    EXPECT_EQ(c.status, LibraryStatus::ReadFailed);
    EXPECT_STREQ(c.messageKey, kFileReadErrorText);
    EXPECT_EQ(this->records.size(), 2u);
    // Nothing selected: nothing to export, nothing written, no message.
    this->lib.SelectFolder(-1);
    c = this->lib.ExportFolderFile(dir.File("z"), false);
    EXPECT_EQ(c.status, LibraryStatus::NoSelection);
    EXPECT_EQ(c.messageKey, nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir.File("z")));
}

// Extension matching ignores case, and a folder extension alone decides that the file is read as a
// folder.
TYPED_TEST(LibraryTest, ImportFileChoosesByExtensionAndNamesAfterTheFile) {
    TempDir dir;
    const auto rec = Bytes(this->Item(u"Src", u"r"));
    const std::string folderExt = RecordKind<TypeParam>::Names().folderExtension;
    std::string upper = folderExt;
    // std::toupper is defined only for unsigned char values and EOF, hence the cast before the
    // call.
    for (char& ch : upper)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string folderFile = dir.File("Pack.v2." + upper);
    // Writes 200 bytes, less than one record. The stream is a temporary that closes at the end of
    // the statement, so the data is on disk before the import reads it.
    std::ofstream(folderFile, std::ios::binary).write(reinterpret_cast<const char*>(rec.data()), 2 * 100 + 0);
    // Too short for a whole record: refused as a folder file, not read as an item.
    EXPECT_EQ(this->lib.ImportFile(folderFile).status, LibraryStatus::FileEmpty);
    // Opening the file again truncates it, so it now holds exactly one record.
    std::ofstream(folderFile, std::ios::binary)
        .write(reinterpret_cast<const char*>(rec.data()), static_cast<std::streamsize>(rec.size()));
    LibraryChange c = this->lib.ImportFile(folderFile);
    ASSERT_TRUE(c.ok());
    // Only the last extension is removed, so the dot inside Pack.v2 stays. The folder is named
    // after the file and not after Src, the folder stored in the record.
    EXPECT_EQ(c.folder, u"Pack.v2");
}

// Load selects folder A, so that is the one renamed. The item stored under a lower-case a belongs
// to it as well and must be rewritten; the records of C stay as they are.
TYPED_TEST(LibraryTest, RenamingAFolderRewritesTheMarkerAndEveryItem) {
    this->Marker(u"A");
    this->Push(this->Item(u"A", u"one"));
    this->Marker(u"C");
    this->Push(this->Item(u"a", u"two"));
    this->Push(this->Item(u"C", u"three"));
    this->lib.Load();
    LibraryChange c = this->lib.RenameFolder(u"B");
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.listChanged && c.foldersChanged);
    EXPECT_EQ(this->FoldersOfAll(), (std::vector<std::u16string>{u"B", u"B", u"C", u"B", u"C"}));
    EXPECT_EQ(this->lib.FolderNames(), (std::vector<std::u16string>{u"B", u"C"}));
    EXPECT_EQ(this->lib.Positions(), (std::vector<int>{1, 3}));
    // Refusals change nothing.
    EXPECT_EQ(this->lib.RenameFolder(u"c").status, LibraryStatus::DuplicateFolder);
    EXPECT_EQ(this->lib.RenameFolder(u"b").status, LibraryStatus::Unchanged);
    EXPECT_EQ(this->lib.RenameFolder(u"").status, LibraryStatus::EmptyName);
    EXPECT_EQ(this->FoldersOfAll(), (std::vector<std::u16string>{u"B", u"B", u"C", u"B", u"C"}));
}

// Load is not called here: the checks read the record list itself, which is why the folder Orphan
// is found without a marker. The same message keys are expected for macros and for guns.
TYPED_TEST(LibraryTest, NameChecksOfTheDialog) {
    this->Marker(u"A");
    this->Push(this->Item(u"A", u"Fire"));
    this->Push(this->Item(u"Orphan", u"x")); // a folder field without a marker still counts
    // The longest name that fits and one unit more. The table keeps pointers into these strings,
    // so they must outlive it.
    const std::u16string n49(49, u'n'), n50(50, u'n');
    struct Case {
        NameMode mode;
        const char16_t* folder;
        const char16_t* initial;
        const char16_t* text;
        LibraryStatus status;
        const char* key;
    } cases[] = {
        {NameMode::AddFolder, u"", u"", u"", LibraryStatus::Unchanged, nullptr}, // empty add = cancel
        {NameMode::AddFolder, u"", u"", u"New", LibraryStatus::Ok, nullptr},
        {NameMode::AddFolder, u"", u"", u"a", LibraryStatus::DuplicateFolder, "same_macro_dir_text"},
        {NameMode::AddFolder, u"", u"", u"ORPHAN", LibraryStatus::DuplicateFolder, "same_macro_dir_text"},
        {NameMode::RenameFolder, u"", u"A", u"a", LibraryStatus::Unchanged, nullptr},
        {NameMode::RenameFolder, u"", u"A", u"", LibraryStatus::EmptyName, "no_name_text"},
        {NameMode::AddItem, u"A", u"", u"fire", LibraryStatus::DuplicateItem, "same_macro_text"},
        {NameMode::AddItem, u"Other", u"", u"Fire", LibraryStatus::Ok, nullptr}, // other folder
        {NameMode::AddItem, u"A", u"", u"A", LibraryStatus::Ok, nullptr},        // folder names are no items
        {NameMode::RenameItem, u"A", u"Fire", u"FIRE", LibraryStatus::Unchanged, nullptr},
        {NameMode::AddItem, u"A", u"", n49.c_str(), LibraryStatus::Ok, nullptr},
        {NameMode::AddItem, u"A", u"", n50.c_str(), LibraryStatus::NameTooLong, "name_too_long_text"},
    };
    for (const Case& k : cases) {
        // The folder limits the duplicate search for items, and initial is the present name in the
        // two rename modes. Comparing with initial has to win over the duplicate search, or a name
        // would collide with itself.
        const NameCheck r = this->lib.CheckName(k.mode, k.folder, k.initial, k.text);
        EXPECT_EQ(r.status, k.status) << static_cast<int>(k.mode) << " " << Utf16ToUtf8(k.text);
        if (k.key)
            EXPECT_STREQ(r.messageKey, k.key);
        else
            EXPECT_EQ(r.messageKey, nullptr);
    }
}

// Follows the selection through a series of additions and deletions. Adding selects the new folder
// or item; deleting selects what moved into its place, or the one before if it was the last.
TYPED_TEST(LibraryTest, AddAndDeleteFoldersAndItemsMoveTheSelection) {
    this->lib.Load();
    EXPECT_EQ(this->lib.AddItem(u"x").status, LibraryStatus::NoSelection);
    for (const char16_t* f : {u"A", u"B", u"C"})
        ASSERT_TRUE(this->lib.AddFolder(f).ok());
    EXPECT_EQ(this->lib.SelectedFolder(), 2);
    EXPECT_EQ(this->lib.AddFolder(u"b").status, LibraryStatus::DuplicateFolder);
    this->lib.SelectFolder(1);
    LibraryChange c = this->lib.AddItem(u"one");
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.row, 0);
    EXPECT_EQ(this->lib.Current(), this->records.back().get());
    EXPECT_EQ(ReadName(this->records.back()->folder), u"B");
    EXPECT_EQ(this->lib.AddItem(u"ONE").status, LibraryStatus::DuplicateItem);
    ASSERT_TRUE(this->lib.AddItem(u"two").ok());
    ASSERT_EQ(this->lib.SelectedRow(), 1);

    // Deleting the last row selects the one before it.
    c = this->lib.DeleteItem(0);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.removed, std::vector<int>{4});
    EXPECT_EQ(this->lib.SelectedRow(), 0);
    EXPECT_EQ(ReadName(this->lib.Current()->name), u"one");
    // Deleting the only item leaves no current record.
    ASSERT_TRUE(this->lib.DeleteItem(0).ok());
    EXPECT_TRUE(this->lib.Positions().empty());
    EXPECT_EQ(this->lib.Current(), nullptr);
    EXPECT_EQ(this->lib.DeleteItem(0).status, LibraryStatus::NoSelection);

    // Deleting a middle folder selects the next, the last one the one before.
    this->lib.SelectFolder(1);
    // Folder B had index 1 and C moves up into that index, so C becomes selected. Deleting C then
    // leaves no folder at index 1, and the selection falls back to A.
    ASSERT_TRUE(this->lib.DeleteFolder(0).ok());
    EXPECT_EQ(this->lib.FolderNames(), (std::vector<std::u16string>{u"A", u"C"}));
    EXPECT_EQ(this->lib.SelectedFolderName(), u"C");
    ASSERT_TRUE(this->lib.DeleteFolder(0).ok());
    EXPECT_EQ(this->lib.SelectedFolderName(), u"A");
    ASSERT_TRUE(this->lib.DeleteFolder(0).ok());
    EXPECT_EQ(this->lib.SelectedFolder(), -1);
    EXPECT_TRUE(this->records.empty());
    EXPECT_EQ(this->lib.DeleteFolder(0).status, LibraryStatus::NoSelection);
}

// Twelve imports give the plain name and the suffixes _1 to _11, so the suffix grows from two
// units to three and the base has to shrink again.
TYPED_TEST(LibraryTest, LongNamesAreShortenedSoTheSuffixFitsAndTheLoopEnds) {
    this->Marker(u"A");
    this->lib.Load();
    const auto file = Bytes(this->Item(u"A", u"x"));
    // A 60-unit base whose 48th and 49th units are a surrogate pair.
    std::u16string base(47, u'b');
    base += u"\U0001F600";
    base += std::u16string(11, u'c');
    std::vector<std::u16string> got;
    for (int i = 0; i < 12; ++i) {
        LibraryChange c = this->lib.ImportItem(file.data(), file.size(), base);
        ASSERT_TRUE(c.ok());
        got.push_back(c.names[0]);
    }
    // 47 letters and the two units of the pair make 49, the limit. With _1 only 47 units are left
    // for the base, which drops the whole pair, and with _11 only 46.
    EXPECT_EQ(got[0], base.substr(0, 49));               // the pair fits whole
    EXPECT_EQ(got[1], std::u16string(47, u'b') + u"_1"); // the pair is not split
    EXPECT_EQ(got[11], std::u16string(46, u'b') + u"_11");
    for (const auto& n : got)
        EXPECT_LE(n.size(), kNameMaxChars);
    // Every name is distinct and stored as given.
    auto names = this->NamesIn(u"A");
    // The names in the records are the ones the imports reported, in the same order, so no later
    // import replaced or renamed an earlier item.
    EXPECT_EQ(names, got);
}

// A button keeps its own copy of the item name, so a rename has to reach the slots too. The slot
// is in profile 1 while the call names profile 0 as current, so the profiles changed but the
// current one did not.
TYPED_TEST(LibraryTest, RenamingAnItemRefreshesTheButtonCopies) {
    this->Marker(u"A");
    this->Push(this->Item(u"A", u"one"));
    this->profiles.push_back(this->Profile());
    this->profiles.push_back(this->Profile());
    ASSERT_TRUE(KindCase<TypeParam>::Assign(this->profiles[1]->buttons[4], this->records, 1));
    this->lib.Load();
    this->lib.SelectRow(0);
    LibraryChange c = this->lib.RenameItem(u"uno", 0);
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.listChanged);
    EXPECT_TRUE(c.profilesChanged);
    EXPECT_FALSE(c.currentProfileChanged);
    EXPECT_EQ(ReadName(this->profiles[1]->buttons[4].itemName), u"uno");
    EXPECT_EQ(this->lib.RenameItem(u"UNO", 0).status, LibraryStatus::Unchanged);
}

// A locked item keeps its contents but can be renamed, and the new name is saved at once.
TYPED_TEST(LibraryTest, RenamingALockedItem) {
    this->Marker(u"A");
    this->Push(this->Item(u"A", u"one"));
    this->lib.Load();
    this->lib.SelectRow(0);
    // Set after Load and directly in the record: the library works on the same record, so it sees
    // the flag without loading again.
    this->records[1]->locked = 1;
    LibraryChange c = this->lib.RenameItem(u"uno", 0);
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.listChanged);
    EXPECT_EQ(ReadName(this->records[1]->name), u"uno");
    EXPECT_EQ(this->records[1]->locked, 1);
}

// Profiles 0 and 1; records: [A] a0 a1 [B] b0 b1. Slots hold a1 (profile 1), b1 (profile 0)
// and a0 (profile 0).
TYPED_TEST(LibraryTest, RemovingRecordsRenumbersTheSlotsOfEveryProfile) {
    this->Marker(u"A");
    this->Push(this->Item(u"A", u"a0", 0x10));
    this->Push(this->Item(u"A", u"a1", 0x11));
    this->Marker(u"B");
    this->Push(this->Item(u"B", u"b0", 0x20));
    this->Push(this->Item(u"B", u"b1", 0x21));
    this->profiles.push_back(this->Profile());
    this->profiles.push_back(this->Profile());
    // Pointer to the index field this kind uses in a slot, so the same checks read the macro index
    // or the gun index.
    constexpr int32_t ButtonData::*index = RecordKind<TypeParam>::kSlotIndex;
    ButtonData& holdsA1 = this->profiles[1]->buttons[7];
    ButtonData& holdsB1 = this->profiles[0]->buttons[3];
    ButtonData& holdsA0 = this->profiles[0]->buttons[9];
    ASSERT_TRUE(KindCase<TypeParam>::Assign(holdsA1, this->records, 2));
    ASSERT_TRUE(KindCase<TypeParam>::Assign(holdsB1, this->records, 5));
    ASSERT_TRUE(KindCase<TypeParam>::Assign(holdsA0, this->records, 1));
    // Copies taken before any deletion, since the three references show the slots as they are now.
    const ButtonData a1Before = holdsA1, a0Before = holdsA0;
    // Looks up the name through the slot's present index, so it shows whether the slot still
    // points at the right record. Not to be used on a slot whose index is -1.
    const auto names = [&](const ButtonData& s) { return ReadName(this->records[s.*index]->name); };

    // Delete item a1: its slot gets its default function and names nothing, its copy stays; the
    // slot of b1 still names b1.
    this->lib.Load();
    this->lib.SelectRow(1);
    LibraryChange c = this->lib.DeleteItem(0);
    ASSERT_TRUE(c.ok());
    EXPECT_TRUE(c.profilesChanged);
    EXPECT_TRUE(c.currentProfileChanged); // b1's slot in profile 0 was renumbered
    EXPECT_EQ(holdsA1.*index, -1);
    EXPECT_EQ(holdsA1.actionCode, DefaultFunctions[7]);
    EXPECT_EQ(std::memcmp(holdsA1.gunBullets, a1Before.gunBullets, sizeof holdsA1.gunBullets), 0);
    EXPECT_EQ(std::memcmp(holdsA1.macroActions, a1Before.macroActions, sizeof holdsA1.macroActions), 0);
    // Record 2 was removed, so b1 moves from 5 to 4, while a0 at 1 lies before the gap and keeps
    // its index.
    EXPECT_EQ(holdsB1.*index, 4);
    EXPECT_EQ(names(holdsB1), u"b1");
    EXPECT_EQ(holdsA0.*index, 1);

    // Delete folder A: a0's slot names nothing but keeps its function and copy (the mouse keeps
    // what it had); b1 follows again.
    this->lib.SelectFolder(0);
    // The marker and a0 now stand at 0 and 1, and b1 at 4. Removing two records below it gives 4 -
    // 2 = 2.
    c = this->lib.DeleteFolder(1);
    ASSERT_TRUE(c.ok());
    EXPECT_EQ(c.removed, (std::vector<int>{0, 1}));
    EXPECT_TRUE(c.profilesChanged);
    EXPECT_FALSE(c.currentProfileChanged); // profile 1 is current here and none of its slots moved
    EXPECT_EQ(holdsA0.*index, -1);
    EXPECT_EQ(holdsA0.actionCode, RecordKind<TypeParam>::kFunction);
    // Compares the slot up to its index fields, then the two stored copies separately, because the
    // index itself is meant to change.
    EXPECT_EQ(std::memcmp(&holdsA0, &a0Before, offsetof(ButtonData, gunIndex)), 0);
    EXPECT_EQ(std::memcmp(holdsA0.gunBullets, a0Before.gunBullets, sizeof holdsA0.gunBullets), 0);
    EXPECT_EQ(std::memcmp(holdsA0.macroActions, a0Before.macroActions, sizeof holdsA0.macroActions), 0);
    EXPECT_EQ(holdsB1.*index, 2);
    EXPECT_EQ(names(holdsB1), u"b1");
}

// A slot that named a removed record gets -1. Other indices drop by the number of different
// removed positions below them, and -1 stays -1.
TEST(RenumberSlots, TableOfIndices) {
    ProfileList profiles;
    for (int p = 0; p < 2; ++p) {
        auto prof = std::make_unique<ProfileData>();
        std::memset(prof.get(), 0, sizeof *prof);
        ApplyProfileDefaults(*prof, 3325);
        profiles.push_back(std::move(prof));
    }
    // With 2 and 5 removed, 3 has one removed position below it and becomes 2; 6 and 9 have two
    // and become 4 and 7. The repeated 5 must not be counted twice.
    const int before[] = {-1, 0, 2, 3, 5, 6, 9};
    const int after[] = {-1, 0, -1, 2, -1, 4, 7};
    for (int i = 0; i < 7; ++i)
        profiles[1]->buttons[i].macroIndex = before[i];
    profiles[1]->buttons[20].gunIndex = 6; // the other kind's field is not touched
    const int removed[] = {5, 2, 5};       // any order, repeats allowed
    // Profile 0 is the current one and its slots name no record, so only the general flag may be
    // set.
    SlotRenumbering r = RenumberSlots(profiles, &ButtonData::macroIndex, removed, 0);
    EXPECT_TRUE(r.profilesChanged);
    EXPECT_FALSE(r.currentProfileChanged);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(profiles[1]->buttons[i].macroIndex, after[i]) << before[i];
    EXPECT_EQ(profiles[1]->buttons[20].gunIndex, 6);
    for (const ButtonData& b : profiles[0]->buttons)
        EXPECT_EQ(b.macroIndex, -1);
    // Removing a record no slot names past: nothing changes.
    r = RenumberSlots(profiles, &ButtonData::macroIndex, std::vector<int>{40}, 1);
    EXPECT_FALSE(r.profilesChanged);
}

// The base already fills the whole limit, so each suffix has to replace letters. If it were cut
// off instead, all candidates would be equal and the search would not end.
TEST(FreeName, EndsWhenManyNamesAreTaken) {
    std::vector<std::u16string> taken;
    const std::u16string base(49, u'z');
    for (int i = 0; i < 150; ++i) {
        std::u16string n = FreeName(base, [&](std::u16string_view c) {
            return std::find(taken.begin(), taken.end(), c) != taken.end();
        });
        ASSERT_LE(n.size(), kNameMaxChars);
        taken.push_back(n);
    }
    // Entry 0 is the base itself, so entry 100 has the suffix _100: four units, leaving 45 for the
    // base.
    EXPECT_EQ(taken[100], std::u16string(45, u'z') + u"_100");
}

// Only the last dot of the last path part starts an extension. A dot in a directory name does not
// count, the comparison ignores case, and the wanted extension is given without its dot.
TEST(FileNames, BaseNameAndExtension) {
    EXPECT_EQ(FileBaseName("/a/b.c/Fire.mbin"), u"Fire");
    EXPECT_EQ(FileBaseName("Set.v1.MBINS"), u"Set.v1");
    EXPECT_EQ(FileBaseName("/x/noext"), u"noext");
    EXPECT_TRUE(HasExtension("/a/Set.MbInS", "mbins"));
    EXPECT_FALSE(HasExtension("/a.mbins/Set", "mbins"));
    EXPECT_FALSE(HasExtension("Set.mbins.bak", "mbins"));
    EXPECT_FALSE(HasExtension("Set.mbin", "mbins"));
}

} // namespace
