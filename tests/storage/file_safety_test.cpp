// Record files under hostile conditions: files that cannot be read, FIFOs and endless sources in
// their place, frozen files, links, and several writers at once.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/file_io.h"
#include "storage/record_store.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pltest::FakeText;
using pltest::ReadBytes;
using pltest::TempDir;
using pltest::WriteBytes;

namespace {

// Loads every file of the store the way start-up does.
void LoadAll(pl::RecordStore& store) {
    FakeText text;
    store.LoadDefaultTemplate();
    store.LoadState();
    store.LoadProfiles(3335, text);
    store.LoadMacros();
    store.LoadGuns();
}

// Runs fn on a thread and reports whether it ended within the time (a hung open never does).
bool EndsWithin(std::chrono::seconds limit, std::function<void()> fn) {
    auto done = std::async(std::launch::async, std::move(fn));
    return done.wait_for(limit) == std::future_status::ready;
}

bool SaveOf(pl::RecordStore& store, pl::DataFile f) {
    switch (f) {
    case pl::DataFile::State:
        return store.SaveState();
    case pl::DataFile::Profiles:
        return store.SaveProfiles();
    case pl::DataFile::Macros:
        return store.SaveMacros();
    case pl::DataFile::Guns:
        return store.SaveGuns();
    }
    return false;
}

} // namespace

// A file that exists but cannot be read is remembered and never replaced by a save: the first
// automatic save used to replace the user's profiles with the one default profile.
TEST(FileSafety, UnreadableFileIsReportedAndNeverOverwritten) {
    using pl::DataFile;
    for (DataFile f : {DataFile::State, DataFile::Profiles, DataFile::Macros, DataFile::Guns}) {
        // Larger than any data file may be (sparse: nothing is really written; Data.bin is read
        // only as far as its 8 bytes), a FIFO, and for a user other than root no read permission.
        for (const char* how : {"oversized", "fifo", "no read permission"}) {
            const bool oversized = how[0] == 'o', fifo = how[0] == 'f', noPermission = how[0] == 'n';
            if ((noPermission && geteuid() == 0) || (oversized && f == DataFile::State))
                continue;
            SCOPED_TRACE(std::string(pl::DataFileName(f)) + " " + how);
            TempDir dir;
            const std::string path = dir.Data(pl::DataFileName(f));
            WriteBytes(path, std::vector<uint8_t>(sizeof(pl::ProfileData) * 2, 0x5A));
            if (noPermission)
                fs::permissions(path, fs::perms::owner_write);
            if (oversized)
                fs::resize_file(path, pl::kMaxDataFileSize + sizeof(pl::ProfileData));
            if (fifo) {
                fs::remove(path);
                ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
            }
            const auto sizeBefore = fifo ? 0 : fs::file_size(path);

            pl::RecordStore store(dir.Exe());
            LoadAll(store);
            ASSERT_EQ(store.UnreadableFiles(), std::vector<DataFile>{f});
            EXPECT_NE(store.ReadError(f), 0);
            ASSERT_FALSE(store.profileList.empty()); // the program still has a profile to show
            store.macroList.push_back(std::make_unique<pl::MacroData>());
            store.gunList.push_back(std::make_unique<pl::GunData>());
            store.appState.currentIndex = 0;
            for (DataFile g : {DataFile::State, DataFile::Profiles, DataFile::Macros, DataFile::Guns})
                EXPECT_EQ(SaveOf(store, g), g != f) << pl::DataFileName(g);
            if (fifo) {
                EXPECT_TRUE(fs::is_fifo(path));
                continue;
            }
            EXPECT_EQ(fs::file_size(path), sizeBefore);
            if (oversized) {
                fs::resize_file(path, sizeof(pl::ProfileData) * 2);
                EXPECT_EQ(ReadBytes(path), std::vector<uint8_t>(sizeof(pl::ProfileData) * 2, 0x5A));
            }
        }
    }
}

// A FIFO in place of a data file used to hang start-up in open(); an endless source such as
// /dev/zero was read until memory ran out. Both are refused now, promptly.
TEST(FileSafety, FifoOrDeviceInPlaceOfDataFileIsRefusedWithoutBlocking) {
    TempDir dir;
    fs::create_directories(dir.path / "Data");
    ASSERT_EQ(::mkfifo(dir.Data("profile.bin").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(dir.Data("Data.bin").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.Data("macro.bin"));
    fs::create_symlink("/dev/urandom", dir.Data("gun.bin"));
    pl::RecordStore store(dir.Exe());
    const bool ended = EndsWithin(std::chrono::seconds(10), [&] { LoadAll(store); });
    if (!ended) {
        // Release the hung open so the test can end.
        for (const char* name : {"profile.bin", "Data.bin"})
            ::close(::open(dir.Data(name).c_str(), O_WRONLY | O_NONBLOCK));
        FAIL() << "loading blocked on a FIFO";
    }
    EXPECT_EQ(store.UnreadableFiles().size(), 4u);
    EXPECT_EQ(store.ReadError(pl::DataFile::Profiles), pl::kErrNotRegularFile);
    EXPECT_EQ(store.ReadError(pl::DataFile::Macros), pl::kErrNotRegularFile);
    EXPECT_TRUE(store.macroList.empty() && store.gunList.empty());
    EXPECT_EQ(store.profileList.size(), 1u);
    // Nothing replaced them.
    EXPECT_TRUE(fs::is_fifo(dir.Data("profile.bin")));
    EXPECT_TRUE(fs::is_symlink(dir.Data("macro.bin")));

    std::vector<uint8_t> bytes;
    int err = 0;
    EXPECT_FALSE(pl::ReadWholeFile("/dev/zero", bytes, &err));
    EXPECT_EQ(err, pl::kErrNotRegularFile);
    EXPECT_FALSE(pl::ReadWholeFile(dir.Data("profile.bin"), bytes, &err));
    EXPECT_EQ(err, pl::kErrNotRegularFile);
}

// Reads take no more than the file's size and honour the caller's limit before reading.
TEST(FileSafety, ReadsStopAtTheFileSizeAndTheLimit) {
    TempDir dir;
    const std::string path = dir.Data("x.bin");
    WriteBytes(path, std::vector<uint8_t>(100000, 7));
    std::vector<uint8_t> bytes;
    int err = 0;
    ASSERT_TRUE(pl::ReadWholeFile(path, bytes, &err));
    EXPECT_EQ(bytes.size(), 100000u);
    EXPECT_EQ(bytes.capacity(), 100000u); // one buffer of the file's size, never grown
    EXPECT_FALSE(pl::ReadWholeFile(path, bytes, &err, 99999));
    EXPECT_EQ(err, pl::kErrFileTooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(pl::ReadWholeFile(path, bytes, &err, 100000));
    ASSERT_TRUE(pl::ReadWholeFile(dir.Data("missing"), bytes, &err) == false);
    EXPECT_EQ(err, ENOENT);
}

// A file the user froze (no write bit) is not replaced, even where the directory would allow it
// and even for root; the save says it failed.
TEST(FileSafety, ReadOnlyFileIsNotReplaced) {
    TempDir dir;
    pl::RecordStore store(dir.Exe());
    store.profileList.push_back(std::make_unique<pl::ProfileData>());
    ASSERT_TRUE(store.SaveProfiles());
    const auto frozen = ReadBytes(dir.Data("profile.bin"));
    fs::permissions(dir.Data("profile.bin"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    store.profileList.push_back(std::make_unique<pl::ProfileData>());
    EXPECT_FALSE(store.SaveProfiles());
    EXPECT_EQ(ReadBytes(dir.Data("profile.bin")), frozen);
    int err = 0;
    EXPECT_FALSE(pl::WriteFileAtomically(dir.Data("profile.bin"), "x", 1, &err));
    EXPECT_EQ(err, EACCES);
    // Writable again: saved.
    fs::permissions(dir.Data("profile.bin"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(store.SaveProfiles());
    EXPECT_EQ(fs::file_size(dir.Data("profile.bin")), 2 * sizeof(pl::ProfileData));
}

// An export beside an unrelated "<name>.tmp" leaves that file alone; a link is followed and its
// target replaced, the link kept; a device node is never replaced.
TEST(FileSafety, ExportKeepsNeighboursAndFollowsLinks) {
    TempDir dir;
    const std::string out = (dir.path / "mine.pbin").string();
    WriteBytes(out + ".tmp", {1, 2, 3});
    ASSERT_TRUE(pl::WriteFileAtomically(out, "new", 3));
    EXPECT_EQ(ReadBytes(out + ".tmp"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 2); // no temporary left

    fs::create_directories(dir.path / "real");
    const std::string target = (dir.path / "real" / "profile.pbin").string();
    WriteBytes(target, {9});
    fs::create_symlink("real/profile.pbin", dir.path / "link.pbin");
    fs::create_symlink("link.pbin", dir.path / "link2.pbin");
    ASSERT_TRUE(pl::WriteFileAtomically((dir.path / "link2.pbin").string(), "abc", 3));
    EXPECT_TRUE(fs::is_symlink(dir.path / "link2.pbin"));
    EXPECT_TRUE(fs::is_symlink(dir.path / "link.pbin"));
    EXPECT_EQ(ReadBytes(target), (std::vector<uint8_t>{'a', 'b', 'c'}));
    // A dangling link: its target is made.
    fs::create_symlink("real/new.pbin", dir.path / "dangling.pbin");
    ASSERT_TRUE(pl::WriteFileAtomically((dir.path / "dangling.pbin").string(), "z", 1));
    EXPECT_EQ(ReadBytes((dir.path / "real" / "new.pbin").string()), (std::vector<uint8_t>{'z'}));

    fs::create_symlink("/dev/null", dir.path / "null.pbin");
    int err = 0;
    EXPECT_FALSE(pl::WriteFileAtomically((dir.path / "null.pbin").string(), "z", 1, &err));
    EXPECT_EQ(err, pl::kErrNotRegularFile);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// Two processes saving one file in a loop: each save succeeds and the file is always one whole
// version. With a fixed temporary name and a lock per process, the two tore each other's files.
TEST(FileSafety, TwoProcessesSavingOneFileNeverTearIt) {
    TempDir dir;
    fs::create_directories(dir.path / "Data");
    const std::string path = dir.Data("macro.bin");
    const std::vector<uint8_t> a(300 * sizeof(pl::MacroData), 0xA1), b(200 * sizeof(pl::MacroData), 0xB2);
    ASSERT_TRUE(pl::WriteFileAtomically(path, a.data(), a.size()));
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            const auto& mine = c == 0 ? a : b;
            int failures = 0;
            for (int i = 0; i < 150; ++i)
                failures += !pl::WriteFileAtomically(path, mine.data(), mine.size());
            _exit(failures == 0 ? 0 : 1);
        }
    }
    int torn = 0, reads = 0, exitCodes[2] = {-1, -1};
    for (int running = 2; running > 0;) {
        for (int c = 0; c < 2; ++c) {
            int status = 0;
            if (exitCodes[c] < 0 && waitpid(children[c], &status, WNOHANG) == children[c]) {
                exitCodes[c] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
                --running;
            }
        }
        const auto got = ReadBytes(path);
        ++reads;
        torn += got != a && got != b;
    }
    EXPECT_EQ(exitCodes[0], 0);
    EXPECT_EQ(exitCodes[1], 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    const auto last = ReadBytes(path);
    EXPECT_TRUE(last == a || last == b);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path / "Data"), {}), 1);
}
