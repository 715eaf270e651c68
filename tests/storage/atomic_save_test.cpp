// A save killed at an arbitrary moment leaves the old or the new file, never a mixture.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "storage/record_store.h"
#include "test_support.h"

namespace {

pl::ProfileList BigList(int count, uint8_t fill) {
    pl::ProfileList list;
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<pl::ProfileData>();
        std::memset(r.get(), fill, sizeof *r);
        r->pointerSpeed = i;  // the records differ within a version too
        list.push_back(std::move(r));
    }
    return list;
}

std::vector<uint8_t> Flat(const pl::ProfileList& list) {
    std::vector<uint8_t> out;
    for (const auto& r : list) {
        const auto* p = reinterpret_cast<const uint8_t*>(r.get());
        out.insert(out.end(), p, p + sizeof *r);
    }
    return out;
}

} // namespace

TEST(AtomicSave, KilledSaveLeavesOldOrNewContents) {
    pltest::TempDir dir;
    // Two versions of different lengths, so a torn or truncated file cannot pass for either.
    const pl::ProfileList oldList = BigList(60, 0x11), newList = BigList(45, 0x22);
    const std::vector<uint8_t> oldBytes = Flat(oldList), newBytes = Flat(newList);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    int sawOld = 0, sawNew = 0;

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        {
            pl::RecordStore store(dir.Exe());
            ASSERT_TRUE(store.SaveProfiles(oldList));
        }
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            pl::RecordStore store(dir.Exe());
            for (;;) {
                store.SaveProfiles(newList);
                store.SaveProfiles(oldList);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const auto bytes = pltest::ReadBytes(dir.Data("profile.bin"));
        const bool isOld = bytes == oldBytes, isNew = bytes == newBytes;
        EXPECT_TRUE(isOld || isNew) << "file of " << bytes.size() << " bytes";
        sawOld += isOld;
        sawNew += isNew;

        // The store loads it as one of the two lists, and the next save still works.
        pltest::FakeText text;
        pl::RecordStore store(dir.Exe());
        store.LoadProfiles(3335, text);
        EXPECT_EQ(Flat(store.profileList), bytes);
        EXPECT_TRUE(store.SaveProfiles(oldList));
    }
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
}

// The harness at scale: children saving a large store through the saver thread are killed at
// random moments, one child or two at once on the same files; every load afterwards is one of
// the versions the children wrote, whole, and the next start clears what the killed saves left.
TEST(AtomicSave, KillMidSaveHarness) {
    pltest::TempDir dir;
    const pl::ProfileList oldList = BigList(60, 0x11), newList = BigList(45, 0x22);
    const std::vector<uint8_t> oldBytes = Flat(oldList), newBytes = Flat(newList);
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    constexpr int kRounds = 60;
    int sawOld = 0, sawNew = 0, corrupt = 0;

    auto saver = [&](const pl::ProfileList& first, const pl::ProfileList& second) {
        pl::RecordStore store(dir.Exe());
        store.profileList = pl::CopyList(first);
        store.StartSaver();
        for (bool flip = false;; flip = !flip) {
            const pl::ProfileList& want = flip ? second : first;
            // Only changed records are handed over: a whole switch of the version each time.
            store.profileList = pl::CopyList(want);
            store.SaveProfiles();
            store.SaveState();
            store.WaitForSaves();
        }
    };
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        {
            pl::RecordStore store(dir.Exe());
            ASSERT_TRUE(store.SaveProfiles(oldList));
        }
        const int children = round % 2 == 0 ? 1 : 2;
        pid_t pids[2] = {-1, -1};
        for (int c = 0; c < children; ++c) {
            pids[c] = fork();
            ASSERT_GE(pids[c], 0);
            if (pids[c] == 0) {
                if (c == 0)
                    saver(newList, oldList);
                else
                    saver(oldList, newList);
                _exit(0);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        for (int c = 0; c < children; ++c)
            kill(pids[c], SIGKILL);
        for (int c = 0; c < children; ++c) {
            int status = 0;
            ASSERT_EQ(waitpid(pids[c], &status, 0), pids[c]);
        }
        const auto bytes = pltest::ReadBytes(dir.Data("profile.bin"));
        const bool isOld = bytes == oldBytes, isNew = bytes == newBytes;
        sawOld += isOld;
        sawNew += isNew;
        corrupt += !isOld && !isNew;

        // The next start loads one whole version and removes the temporary files left behind.
        pltest::FakeText text;
        pl::RecordStore store(dir.Exe());
        store.LoadProfiles(3335, text);
        EXPECT_EQ(Flat(store.profileList), bytes);
        store.StartSaver();
        int leftovers = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir.path / "Data"))
            leftovers += e.path().filename().string().front() == '.';
        EXPECT_EQ(leftovers, 0);
    }
    EXPECT_EQ(corrupt, 0);
    std::printf("kill-mid-save: %d trials, %d old, %d new, %d corrupt\n", kRounds, sawOld, sawNew, corrupt);
    RecordProperty("trials", kRounds);
    RecordProperty("old", sawOld);
    RecordProperty("new", sawNew);
    RecordProperty("corrupt", corrupt);
}
