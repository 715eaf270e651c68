/*
 * Runs RecordStore against real files in temporary directories: first start, files of odd sizes,
 * lookups, removal, failed saves, permissions and several writers. Tests either write raw bytes
 * and load them, or fill the lists and save, and then compare files and records byte for byte. The
 * state has to be loaded before the profiles, because the index it holds can be checked and turned
 * into currentProfile only once the profile list is there. The last test covers the directory
 * functions on their own.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "storage/file_io.h"
#include "storage/paths.h"
#include "storage/profile_defaults.h"
#include "storage/record_store.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pltest::FakeText;
using pltest::ReadBytes;
using pltest::TempDir;
using pltest::WriteBytes;

namespace {

// Gives the record exactly as it lies in memory, which is also how it is stored, so the result can
// be compared directly with the content of a file.
template <class T>
std::vector<uint8_t> Bytes(const T& r) {
    const auto* p = reinterpret_cast<const uint8_t*>(&r);
    return std::vector<uint8_t>(p, p + sizeof(T));
}

// The same size and seed give the same bytes, so a failure can be repeated. For seed 3 the first
// byte is (3 * 7919) >> 3 = 2969, cut to 153. The records made from it are not meaningful, which
// shows that loading and saving do not alter their content.
std::vector<uint8_t> Pattern(std::size_t size, unsigned seed) {
    std::vector<uint8_t> v(size);
    for (std::size_t i = 0; i < size; ++i) v[i] = static_cast<uint8_t>((i * 131 + seed * 7919) >> 3);
    return v;
}

// Works for macros and guns alike, since both have a folder and a name field. The rest of the
// record is zero.
template <class T>
std::unique_ptr<T> Named(const char16_t* folder, const char16_t* name) {
    auto r = std::make_unique<T>();
    pl::WriteName(r->folder, folder);
    pl::WriteName(r->name, name);
    return r;
}

std::unique_ptr<pl::ProfileData> Profile(const char16_t* name) {
    auto r = std::make_unique<pl::ProfileData>();
    pl::ApplyProfileDefaults(*r, 3335);
    pl::WriteName(r->profileName, name);
    return r;
}

} // namespace

TEST(RecordStore, FirstStartCreatesStateAndOneDefaultProfile) {
    TempDir dir;
    FakeText text;
    pl::RecordStore store(dir.path.string());  // trailing '/' added
    EXPECT_EQ(store.FilePath("profile.bin"), dir.Exe() + "Data/profile.bin");
    store.LoadDefaultTemplate();
    store.LoadState();
    store.LoadProfiles(3050, text);
    store.LoadMacros();
    store.LoadGuns();

    // LoadState alone creates this file when it is missing: eight zero bytes, which is index 0 and
    // a zero reserved word.
    EXPECT_EQ(ReadBytes(dir.Data("Data.bin")), std::vector<uint8_t>(8, 0));
    ASSERT_EQ(store.profileList.size(), 1u);
    EXPECT_EQ(ReadBytes(dir.Data("profile.bin")), Bytes(*store.profileList[0]));
    EXPECT_EQ(pl::ReadName(store.profileList[0]->profileName), u"Profile1");
    // 12 is the last stage for sensor 3050. The common table would give 80, so this shows that the
    // sensor number passed to LoadProfiles is used.
    EXPECT_EQ(store.profileList[0]->dpiLevel[7], 12);  // the sensor's defaults
    EXPECT_EQ(store.currentProfile, store.profileList[0].get());
    // Missing macro and gun files simply mean empty lists. Unlike the state and the profiles, they
    // are not created by loading.
    EXPECT_FALSE(fs::exists(dir.Data("macro.bin")));
    EXPECT_FALSE(fs::exists(dir.Data("gun.bin")));
    EXPECT_TRUE(store.macroList.empty() && store.gunList.empty());
    EXPECT_EQ(Bytes(store.defaultTemplate), std::vector<uint8_t>(sizeof(pl::ProfileData), 0));
    // Nothing but the two files: no temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "Data"), {}), 2);
}

TEST(RecordStore, DefaultProfileNames) {
    // The number tried first is the count of profiles plus one. With only Profile2 present that is
    // 2, which is taken, so _1 is added; with Profile3 and Profile3_1 present the next free name
    // is Profile3_2. Case does not matter, so PROFILE2 blocks Profile2 as well.
    struct Case { std::vector<std::u16string> existing; std::string base; std::u16string want; };
    const Case cases[] = {
        {{}, "Profile", u"Profile1"},
        {{u"Profile2"}, "Profile", u"Profile2_1"},
        {{u"PROFILE2"}, "Profile", u"Profile2_1"},
        {{u"Profile3", u"Profile3_1"}, "Profile", u"Profile3_2"},
        {{u"a", u"b", u"Profil\u00e94", u"Profil\u00e94_1"}, "Profil\xC3\xA9", u"Profil\u00e95"},
        {{}, "", u"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        pl::ProfileList list;
        for (const auto& n : c.existing) list.push_back(Profile(n.c_str()));
        EXPECT_EQ(pl::DefaultProfileName(c.base, list), c.want);
    }
}

TEST(RecordStore, LongDefaultNamesStayDistinctAndFit) {
    TempDir dir;
    FakeText text;
    text.texts["profile_text"] = std::string(60, 'x');
    pl::RecordStore store(dir.Exe());
    std::vector<std::u16string> names;
    // Twelve rounds reach numbers of two digits. If the base were always cut to 48 letters, number
    // 10 would lose its last digit in the field and equal the first name, so the base has to give
    // way to the whole number.
    for (int i = 0; i < 12; ++i) {
        pl::ProfileData* p = store.MakeDefaultProfile(3335, text);
        ASSERT_NE(p, nullptr);
        names.push_back(pl::ReadName(p->profileName));
    }
    EXPECT_EQ(names[0], std::u16string(48, u'x') + u"1");
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_LE(names[i].size(), 49u);
        for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(pl::NamesEqualNoCase(names[i], names[j])) << i << " " << j;
    }
    // Every MakeDefaultProfile saved the list.
    EXPECT_EQ(ReadBytes(dir.Data("profile.bin")).size(), 12 * sizeof(pl::ProfileData));
}

TEST(RecordStore, RecordFilesRoundTripAndDropPartialRecords) {
    // extra is the count of bytes behind the second whole record. 575 is the largest rest a gun
    // file can have, one byte short of a third record.
    struct Case { const char* file; std::size_t recordSize; std::size_t extra; };
    const Case cases[] = {{"macro.bin", 856, 0}, {"macro.bin", 856, 100}, {"gun.bin", 576, 0}, {"gun.bin", 576, 575}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " +" + std::to_string(c.extra));
        TempDir dir;
        const auto bytes = Pattern(2 * c.recordSize + c.extra, 3);
        WriteBytes(dir.Data(c.file), bytes);
        pl::RecordStore store(dir.Exe());
        // Both loads run in each case; the file that does not exist leaves its list empty.
        store.LoadMacros();
        store.LoadGuns();
        const bool macro = c.recordSize == 856;
        ASSERT_EQ(macro ? store.macroList.size() : store.gunList.size(), 2u);
        EXPECT_EQ(ReadBytes(dir.Data(c.file)).size(), bytes.size());  // loads never write
        ASSERT_TRUE(macro ? store.SaveMacros() : store.SaveGuns());
        // The save writes whole records only, so the rest is dropped: a macro file of 1812 bytes
        // shrinks to 1712.
        EXPECT_EQ(ReadBytes(dir.Data(c.file)), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2 * c.recordSize));
    }
}

TEST(RecordStore, EmptyListsSaveEmptyFiles) {
    TempDir dir;
    pl::RecordStore store(dir.Exe());
    ASSERT_TRUE(store.SaveMacros());
    ASSERT_TRUE(store.SaveGuns());
    EXPECT_EQ(fs::file_size(dir.Data("macro.bin")), 0u);
    EXPECT_EQ(fs::file_size(dir.Data("gun.bin")), 0u);
    // The list gets a record first, so that the load has something to clear. Without it an ignored
    // empty file would pass as well.
    store.macroList.push_back(std::make_unique<pl::MacroData>());
    store.LoadMacros();
    EXPECT_TRUE(store.macroList.empty());
}

TEST(RecordStore, ProfileFileWithoutWholeRecord) {
    FakeText text;
    // Neither size holds one whole record, so the file counts as having no profiles. A default is
    // then made and saved over it.
    for (std::size_t size : {std::size_t{0}, std::size_t{100}}) {
        SCOPED_TRACE(size);
        TempDir dir;
        WriteBytes(dir.Data("profile.bin"), Pattern(size, 1));
        pl::RecordStore store(dir.Exe());
        store.LoadProfiles(3335, text);
        ASSERT_EQ(store.profileList.size(), 1u);
        EXPECT_EQ(pl::ReadName(store.profileList[0]->profileName), u"Profile1");
        EXPECT_EQ(ReadBytes(dir.Data("profile.bin")), Bytes(*store.profileList[0]));
    }
    // Two whole records and a partial one: the two load, the file stays as it was.
    TempDir dir;
    const auto bytes = Pattern(2 * sizeof(pl::ProfileData) + 10, 2);
    WriteBytes(dir.Data("profile.bin"), bytes);
    pl::RecordStore store(dir.Exe());
    store.LoadProfiles(3335, text);
    ASSERT_EQ(store.profileList.size(), 2u);
    // The second record starts one record size into the file and ends where the ten spare bytes
    // begin.
    EXPECT_EQ(Bytes(*store.profileList[1]),
              std::vector<uint8_t>(bytes.begin() + sizeof(pl::ProfileData), bytes.end() - 10));
    EXPECT_EQ(ReadBytes(dir.Data("profile.bin")), bytes);
}

TEST(RecordStore, UnreadableProfileFileIsNotReplacedAtStart) {
    TempDir dir;
    FakeText text;
    fs::create_directories(dir.path / "Data" / "profile.bin");  // exists, but cannot be read as a file
    pl::RecordStore store(dir.Exe());
    store.LoadProfiles(3335, text);
    // The program still needs a current profile, so a default one exists in memory while the disk
    // is left alone.
    ASSERT_EQ(store.profileList.size(), 1u);
    EXPECT_EQ(store.currentProfile, store.profileList[0].get());
    EXPECT_TRUE(fs::is_directory(dir.Data("profile.bin")));
}

TEST(RecordStore, StateFileAndCurrentIndex) {
    FakeText text;
    // The index and the reserved word are little-endian, so four bytes of 0xFF are -1. The two
    // last cases fall back to index 0, and the file keeps the bad value until the next save.
    struct Case { std::vector<uint8_t> state; int32_t wantIndex; int32_t wantReserved; };
    const Case cases[] = {
        {{1, 0, 0, 0, 9, 0, 0, 0}, 1, 9},
        {{1, 0, 0, 0}, 1, 77},                       // short file: the reserved word keeps its value
        {{1, 0, 0, 0, 2, 0, 0, 0, 5, 5, 5, 5}, 1, 2}, // longer file: first 8 bytes
        {{2, 0, 0, 0, 0, 0, 0, 0}, 0, 0},            // not below the profile count
        {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, 0, 0}, // negative
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteBytes(dir.Data("Data.bin"), c.state);
        pl::ProfileList two;
        two.push_back(Profile(u"A"));
        two.push_back(Profile(u"B"));
        pl::RecordStore store(dir.Exe());
        // The two profiles are saved from a separate list, so the store's own list is still empty
        // when the state is loaded. The index can therefore be judged only in LoadProfiles.
        ASSERT_TRUE(store.SaveProfiles(two));
        // This has to be set before LoadState: the short file must leave 77 in place, while the
        // longer ones replace it.
        store.appState.reserved = 77;
        store.LoadState();
        store.LoadProfiles(3335, text);
        EXPECT_EQ(store.appState.currentIndex, c.wantIndex);
        EXPECT_EQ(store.appState.reserved, c.wantReserved);
        EXPECT_EQ(store.currentProfile, store.profileList[c.wantIndex].get());
        EXPECT_EQ(ReadBytes(dir.Data("Data.bin")), c.state);  // the fallback reaches disk only with a save
    }
}

TEST(RecordStore, CurrentIndexSelection) {
    TempDir dir;
    pl::RecordStore store(dir.Exe());
    store.profileList.push_back(Profile(u"A"));
    store.profileList.push_back(Profile(u"B"));
    // One call changes both the stored index and the currentProfile pointer, so the two stay in
    // step.
    EXPECT_TRUE(store.SetCurrentIndex(1));
    EXPECT_EQ(store.currentProfile, store.profileList[1].get());
    // These are the values just outside the valid range of 0 to 1. A refused index must leave the
    // old choice as it was.
    for (int bad : {-1, 2}) {
        EXPECT_FALSE(store.SetCurrentIndex(bad));
        EXPECT_EQ(store.appState.currentIndex, 1);
    }
    ASSERT_TRUE(store.SaveState());
    EXPECT_EQ(ReadBytes(dir.Data("Data.bin")), (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(RecordStore, Lookups) {
    pl::MacroList macros;
    macros.push_back(Named<pl::MacroData>(u"Work", u""));
    macros.push_back(Named<pl::MacroData>(u"Work", u"Copy"));
    pl::GunList guns;
    guns.push_back(Named<pl::GunData>(u"\u00c9t\u00e9", u"AK"));
    pl::ProfileList profiles;
    profiles.push_back(Profile(std::u16string(49, u'p').c_str()));

    EXPECT_TRUE(pl::NameExists(u"work", macros));
    EXPECT_FALSE(pl::NameExists(u"wor", macros));
    // NameExists compares folders only. Copy is the name of an item, so it is not found here,
    // while ItemExists needs folder and name to match in one record.
    EXPECT_FALSE(pl::NameExists(u"Copy", macros));
    EXPECT_TRUE(pl::ItemExists(u"WORK", u"copy", macros));
    EXPECT_FALSE(pl::ItemExists(u"Work", u"Paste", macros));
    EXPECT_TRUE(pl::NameExists(u"\u00e9t\u00c9", guns));
    EXPECT_TRUE(pl::ItemExists(u"\u00e9t\u00e9", u"ak", guns));
    EXPECT_FALSE(pl::NameExists(u"Work", guns));
    // A name too long for a record is compared as it would be stored.
    EXPECT_TRUE(pl::ProfileNameExists(std::u16string(60, u'P'), profiles));
    // 48 letters fit the field uncut and are one shorter than the stored 49, so a mere prefix does
    // not match.
    EXPECT_FALSE(pl::ProfileNameExists(std::u16string(48, u'P'), profiles));

    // An index outside the list gives a null pointer instead of an access, so callers can pass a
    // stored index such as -1 but must check the result.
    EXPECT_EQ(pl::RecordByIndex(-1, macros), nullptr);
    EXPECT_EQ(pl::RecordByIndex(2, macros), nullptr);
    EXPECT_EQ(pl::RecordByIndex(1, macros), macros[1].get());
    EXPECT_EQ(pl::RecordByIndex(0, pl::GunList{}), nullptr);
}

TEST(RecordStore, RemoveByFolderKeepsOrderAndSaves) {
    TempDir dir;
    pl::RecordStore store(dir.Exe());
    // Removing A takes the first, third and last rows, because case is ignored. AB stays, since
    // the whole folder name has to match, and three rows remain in their old order.
    const char16_t* rows[][2] = {{u"A", u""}, {u"B", u""}, {u"a", u"x"}, {u"B", u"y"}, {u"AB", u"z"}, {u"A", u"w"}};
    for (auto& r : rows) {
        store.macroList.push_back(Named<pl::MacroData>(r[0], r[1]));
        store.gunList.push_back(Named<pl::GunData>(r[0], r[1]));
    }
    ASSERT_TRUE(store.RemoveByFolder(u"A", store.macroList));
    ASSERT_TRUE(store.RemoveByFolder(u"A", store.gunList));
    std::vector<std::u16string> names;
    for (auto& m : store.macroList) names.push_back(pl::ReadName(m->folder) + u"/" + pl::ReadName(m->name));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"B/", u"B/y", u"AB/z"}));
    EXPECT_EQ(store.gunList.size(), 3u);

    // Nothing was saved explicitly, so a second store finds the shorter lists only if
    // RemoveByFolder wrote them. Both files are checked, because the list passed in decides which
    // one is saved.
    pl::RecordStore again(dir.Exe());
    again.LoadMacros();
    again.LoadGuns();
    ASSERT_EQ(again.macroList.size(), 3u);
    ASSERT_EQ(again.gunList.size(), 3u);
    EXPECT_EQ(Bytes(*again.macroList[2]), Bytes(*store.macroList[2]));
    EXPECT_EQ(Bytes(*again.gunList[1]), Bytes(*store.gunList[1]));
}

TEST(RecordStore, DefaultTemplate) {
    struct Case { std::size_t size; std::size_t wantCovered; };
    for (Case c : {Case{0, 0}, Case{100, 100}, Case{sizeof(pl::ProfileData) + 50, sizeof(pl::ProfileData)}}) {
        SCOPED_TRACE(c.size);
        TempDir dir;
        // Size 0 writes no file at all, so that case covers a missing template.
        if (c.size) WriteBytes(dir.Data("Default.pbin"), std::vector<uint8_t>(c.size, 0x11));
        pl::RecordStore store(dir.Exe());
        // The filling makes leftovers visible: a load that copied 100 bytes without clearing the
        // rest would leave 0xEE behind them.
        std::memset(&store.defaultTemplate, 0xEE, sizeof store.defaultTemplate);
        store.LoadDefaultTemplate();
        auto b = Bytes(store.defaultTemplate);
        std::vector<uint8_t> want(sizeof(pl::ProfileData), 0);
        // A short file covers only the start of the record and zeros follow. A long one is cut at
        // the record size, so its last 50 bytes have no effect.
        std::fill(want.begin(), want.begin() + c.wantCovered, 0x11);
        EXPECT_EQ(b, want);
    }
}

TEST(RecordStore, SavesReportFailureAndKeepTheOldFile) {
    FakeText text;
    TempDir dir;
    // "Data" is a regular file: the directory cannot be made.
    WriteBytes((dir.path / "Data").string(), {1, 2, 3});
    pl::RecordStore store(dir.Exe());
    store.LoadState();  // cannot be opened: 0/0, and the save fails quietly
    EXPECT_EQ(store.appState.currentIndex, 0);
    store.profileList.push_back(Profile(u"A"));
    EXPECT_FALSE(store.SaveProfiles());
    EXPECT_FALSE(store.SaveState());
    EXPECT_FALSE(store.SaveMacros());
    EXPECT_EQ(ReadBytes((dir.path / "Data").string()), (std::vector<uint8_t>{1, 2, 3}));

    // A read-only directory: the save fails and the old file stays whole.
    TempDir dir2;
    pl::RecordStore store2(dir2.Exe());
    store2.macroList.push_back(Named<pl::MacroData>(u"Old", u"one"));
    ASSERT_TRUE(store2.SaveMacros());
    // This content is compared again at the end of the test, so the list has to be back to its
    // single record by then.
    const auto old = ReadBytes(dir2.Data("macro.bin"));
    // The rename cannot replace what is there (a non-empty directory holds the name), even for
    // root: the save fails and leaves no temporary file.
    const std::string blocked = dir2.Data("gun.bin");
    fs::create_directories(fs::path(blocked) / "x");
    EXPECT_FALSE(store2.SaveGuns());
    EXPECT_TRUE(fs::is_directory(fs::path(blocked) / "x"));
    fs::remove_all(blocked);
    // The only entry left is macro.bin, so the failed save has cleaned up after itself.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir2.path / "Data"), {}), 1);
    // A failed save of one file must not stop the store from saving another.
    store2.macroList.push_back(Named<pl::MacroData>(u"New", u"two"));
    EXPECT_TRUE(store2.SaveMacros());
    EXPECT_EQ(ReadBytes(dir2.Data("macro.bin")).size(), 2 * sizeof(pl::MacroData));
    // Dropping the added record and saving once more brings the file back to the content held in
    // old.
    store2.macroList.pop_back();
    ASSERT_TRUE(store2.SaveMacros());
    if (geteuid() != 0) {  // root writes anywhere
        // With no write permission on the directory no entry can be added or replaced in it,
        // although macro.bin itself is still writable.
        fs::permissions(dir2.path / "Data", fs::perms::owner_read | fs::perms::owner_exec);
        store2.macroList.push_back(Named<pl::MacroData>(u"New", u"two"));
        EXPECT_FALSE(store2.SaveMacros());
        // The permission has to be given back, since files cannot be deleted from a directory
        // without it.
        fs::permissions(dir2.path / "Data", fs::perms::owner_all);
        EXPECT_EQ(ReadBytes(dir2.Data("macro.bin")), old);
    }
}

TEST(RecordStore, SavingKeepsFilePermissions) {
    TempDir dir;
    pl::RecordStore store(dir.Exe());
    ASSERT_TRUE(store.SaveGuns());
    EXPECT_EQ(fs::status(dir.Data("gun.bin")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    // A save puts a new file in the old one's place, so the mode has to be carried over. Otherwise
    // a file narrowed to its owner would be readable by everyone again after the next save.
    fs::permissions(dir.Data("gun.bin"), fs::perms::owner_read | fs::perms::owner_write);
    store.gunList.push_back(std::make_unique<pl::GunData>());
    ASSERT_TRUE(store.SaveGuns());
    EXPECT_EQ(fs::status(dir.Data("gun.bin")).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The size of one gun record shows that the second save really wrote, so the mode was not kept
    // merely because nothing happened.
    EXPECT_EQ(fs::file_size(dir.Data("gun.bin")), 576u);
}

// Saves of one file from several threads, each from its own snapshot, while another thread reads:
// every read sees one whole version.
TEST(RecordStore, ConcurrentSavesOfOneFileNeverMix) {
    TempDir dir;
    pl::RecordStore store(dir.Exe());
    // The lists end up with 600 and 599 records, or 513600 and 512744 bytes. A mixed file would
    // then differ in content, in length or in both.
    pl::MacroList a, b;
    for (int i = 0; i < 600; ++i) {
        a.push_back(Named<pl::MacroData>(u"A", u"a"));
        b.push_back(Named<pl::MacroData>(u"B", u"b"));
    }
    b.pop_back();  // a different length too
    ASSERT_TRUE(store.SaveMacros(a));
    // The two valid versions are taken from saves made before any thread starts, so the reader can
    // compare whole files.
    const auto bytesA = ReadBytes(dir.Data("macro.bin"));
    ASSERT_TRUE(store.SaveMacros(b));
    const auto bytesB = ReadBytes(dir.Data("macro.bin"));

    std::atomic<bool> done{false};
    std::atomic<int> failures{0}, mixed{0}, reads{0};
    // The second writer names the same file another way.
    pl::RecordStore sameDir(dir.Exe() + "./");
    auto writer = [&](const pl::RecordStore& s, const pl::MacroList& list) {
        for (int i = 0; i < 40; ++i)
            if (!s.SaveMacros(list)) ++failures;
    };
    std::thread reader([&] {
        std::vector<uint8_t> got;
        while (!done) {
            // Only reads that succeed are counted and compared; a failed read is not an error
            // here.
            if (pl::ReadWholeFile(dir.Data("macro.bin"), got)) {
                ++reads;
                if (got != bytesA && got != bytesB) ++mixed;
            }
        }
    });
    // std::thread copies its arguments, and lists of unique_ptr cannot be copied, so they are
    // passed by reference. The stores and lists must therefore outlive both threads, which the
    // joins ensure.
    std::thread w1(writer, std::cref(store), std::cref(a)), w2(writer, std::cref(sameDir), std::cref(b));
    w1.join();
    w2.join();
    // This comes after both writers have ended, so the reader covers their whole run, and before
    // its join, which would otherwise wait for ever.
    done = true;
    reader.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(mixed, 0);
    // Without one successful read the check for mixed files would pass without having looked at
    // anything.
    EXPECT_GT(reads, 0);
    const auto last = ReadBytes(dir.Data("macro.bin"));
    EXPECT_TRUE(last == bytesA || last == bytesB);
}

TEST(Paths, ExeDirectoryAndOverride) {
    // The real directory is kept before the override hides it, for the comparison at the end.
    const std::string exe = pl::ExeDirectory();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
    // equivalent compares the directories themselves and not their spelling, so the trailing slash
    // does not matter.
    EXPECT_TRUE(fs::equivalent(exe, fs::read_symlink("/proc/self/exe").parent_path()));
    pl::SetExeDirectoryOverride("/tmp/somewhere");
    // The override is given without a trailing slash and gets one, because callers append file
    // names directly. DataDirectory, in contrast, returns its path without one.
    EXPECT_EQ(pl::ExeDirectory(), "/tmp/somewhere/");
    EXPECT_EQ(pl::DataDirectory(), "/tmp/somewhere/Data");
    pl::SetExeDirectoryOverride("");
    EXPECT_EQ(pl::ExeDirectory(), exe);
}
