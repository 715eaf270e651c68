// A save killed at an arbitrary moment leaves the old or the new file, never a mixture.
#include <gtest/gtest.h>

#include <chrono>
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
