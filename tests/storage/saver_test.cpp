// The saver thread: only changed records are copied, requests made during a write coalesce,
// destruction waits for the last write, and failures reach the handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "storage/record_saver.h"
#include "storage/record_store.h"
#include "test_support.h"

namespace fs = std::filesystem;
using pltest::ReadBytes;
using pltest::TempDir;
using pltest::WriteBytes;

namespace {

template <class T> std::vector<uint8_t> Flat(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<uint8_t> out;
    for (const auto& r : list) {
        const auto* p = reinterpret_cast<const uint8_t*>(r.get());
        out.insert(out.end(), p, p + sizeof(T));
    }
    return out;
}

pl::GunList Guns(int count) {
    pl::GunList list;
    for (int i = 0; i < count; ++i) {
        auto g = std::make_unique<pl::GunData>();
        g->bulletCount = static_cast<uint8_t>(i);
        g->bullets[0].x = i;
        list.push_back(std::move(g));
    }
    return list;
}

} // namespace

TEST(Saver, MirrorCopiesOnlyWhatChanged) {
    pl::GunList list = Guns(50);
    pl::SnapshotMirror<pl::GunData> mirror;
    EXPECT_EQ(mirror.Update(list), 50u); // the first copy is whole
    EXPECT_EQ(mirror.Update(list), 0u);
    list[7]->bullets[3].y = 9; // an edit in place
    EXPECT_EQ(mirror.Update(list), 1u);
    list.erase(list.begin()); // the others move up: found by object
    EXPECT_EQ(mirror.Update(list), 0u);
    list.insert(list.begin() + 3, std::make_unique<pl::GunData>());
    list.push_back(std::make_unique<pl::GunData>());
    EXPECT_EQ(mirror.Update(list), 2u);
    std::swap(list[0], list[1]);
    EXPECT_EQ(mirror.Update(list), 0u);
    // The snapshot is the list's bytes in order.
    const auto snap = mirror.Snapshot();
    std::vector<uint8_t> bytes;
    for (const auto& p : snap->pieces)
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p.data), static_cast<const uint8_t*>(p.data) + p.size);
    EXPECT_EQ(bytes, Flat(list));
}

// Many saves requested while writes run end as the newest contents on disk, in fewer writes;
// the store's destruction waits for the last of them.
TEST(Saver, RequestsCoalesceAndDestructionWaitsForTheLastWrite) {
    TempDir dir;
    std::vector<uint8_t> want;
    {
        pl::RecordStore store(dir.Exe());
        store.gunList = Guns(2000);
        for (int i = 0; i < 100; ++i)
            store.profileList.push_back(std::make_unique<pl::ProfileData>());
        store.StartSaver();
        for (int i = 0; i < 200; ++i) {
            store.gunList[static_cast<std::size_t>(i)]->bullets[1].x = 1000 + i;
            store.profileList[static_cast<std::size_t>(i % 100)]->pointerSpeed = i;
            ASSERT_TRUE(store.SaveGuns());
            ASSERT_TRUE(store.SaveProfiles());
        }
        store.gunList.pop_back();
        ASSERT_TRUE(store.SaveGuns());
        store.appState.currentIndex = 5;
        ASSERT_TRUE(store.SaveState());
        want = Flat(store.gunList);
        const auto profiles = Flat(store.profileList);
        store.WaitForSaves();
        EXPECT_EQ(ReadBytes(dir.Data("profile.bin")), profiles);
        store.gunList[0]->bullets[0].y = 77;
        store.SaveGuns();
        want = Flat(store.gunList);
        // The store goes now, with that save maybe still running.
    }
    EXPECT_EQ(ReadBytes(dir.Data("gun.bin")), want);
    EXPECT_EQ(ReadBytes(dir.Data("Data.bin")), (std::vector<uint8_t>{5, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Saver, FailedWriteReachesTheHandlerAndUnreadableFilesAreRefused) {
    TempDir dir;
    WriteBytes(dir.Data("macro.bin"), std::vector<uint8_t>(856, 1));
    fs::create_directories(fs::path(dir.Data("gun.bin")) / "x"); // cannot be replaced
    pl::RecordStore store(dir.Exe());
    store.LoadMacros();
    fs::resize_file(dir.Data("macro.bin"), 0);
    store.StartSaver();
    std::mutex m;
    std::vector<std::pair<pl::DataFile, bool>> results;
    store.SetSaveResultHandler([&](pl::DataFile f, bool ok, int) {
        std::lock_guard lock(m);
        results.emplace_back(f, ok);
    });
    store.gunList = Guns(3);
    EXPECT_TRUE(store.SaveGuns()); // handed over; fails on the saver thread
    EXPECT_TRUE(store.SaveMacros());
    store.WaitForSaves();
    {
        std::lock_guard lock(m);
        std::sort(results.begin(), results.end());
        ASSERT_EQ(results.size(), 2u);
        EXPECT_EQ(results[0], std::make_pair(pl::DataFile::Macros, true));
        EXPECT_EQ(results[1], std::make_pair(pl::DataFile::Guns, false));
    }
    EXPECT_EQ(ReadBytes(dir.Data("macro.bin")).size(), 856u);
}

// The mouse's own buttons change the current profile: the save compares only the records that
// were current since the last save, yet an edit of a profile that was current before a switch
// is still saved, and added or removed records make it a full save.
TEST(Saver, CurrentProfileEditsCoverEveryProfileThatWasCurrent) {
    TempDir dir;
    pl::RecordStore store(dir.Exe());
    for (int i = 0; i < 6; ++i)
        store.profileList.push_back(std::make_unique<pl::ProfileData>());
    store.ValidateCurrentProfile();
    store.StartSaver();
    ASSERT_TRUE(store.SaveProfiles());
    store.profileList[0]->dpiStage = 1; // edited while current, not saved
    ASSERT_TRUE(store.SetCurrentIndex(2));
    store.profileList[2]->dpiStage = 3; // the mouse's DPI button
    ASSERT_TRUE(store.SaveCurrentProfileEdits());
    store.WaitForSaves();
    EXPECT_EQ(ReadBytes(dir.Data("profile.bin")), Flat(store.profileList));

    store.profileList.erase(store.profileList.begin() + 4);
    store.profileList[2]->reportRate = 2;
    ASSERT_TRUE(store.SaveCurrentProfileEdits());
    store.WaitForSaves();
    EXPECT_EQ(ReadBytes(dir.Data("profile.bin")), Flat(store.profileList));

    // Nothing else is compared: an edit behind the store's back (not through the current
    // profile) waits for the next full save.
    store.profileList[5 - 1]->pointerSpeed = 9;
    store.profileList[2]->dpiStage = 4;
    ASSERT_TRUE(store.SaveCurrentProfileEdits());
    store.WaitForSaves();
    const auto partial = ReadBytes(dir.Data("profile.bin"));
    EXPECT_NE(partial, Flat(store.profileList));
    ASSERT_TRUE(store.SaveProfiles());
    store.WaitForSaves();
    EXPECT_EQ(ReadBytes(dir.Data("profile.bin")), Flat(store.profileList));
}
