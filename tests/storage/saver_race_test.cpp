// Edits of the lists on their owner thread while the saver thread writes them (run under
// ThreadSanitizer by scripts/test-tsan): no race, and what ends on disk is the last state.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "storage/record_store.h"
#include "test_support.h"

namespace {

// Joins the raw bytes of the records in list order, which is the form the test expects of the
// three list files on disk.
template <class T> std::vector<uint8_t> Flat(const std::vector<std::unique_ptr<T>>& list) {
    std::vector<uint8_t> out;
    for (const auto& r : list) {
        const auto* p = reinterpret_cast<const uint8_t*>(r.get());
        out.insert(out.end(), p, p + sizeof(T));
    }
    return out;
}

TEST(SaverRace, EditsWhileSavesRunAreFreeOfRaces) {
    pltest::TempDir dir;
    pl::RecordStore store(dir.Exe());
    for (int i = 0; i < 20; ++i) {
        store.profileList.push_back(std::make_unique<pl::ProfileData>());
        store.macroList.push_back(std::make_unique<pl::MacroData>());
        store.gunList.push_back(std::make_unique<pl::GunData>());
    }
    store.StartSaver();
    int failures = 0;
    // A plain int is enough: it is set before the first save is requested and read again only
    // after WaitForSaves.
    store.SetSaveResultHandler([&failures](pl::DataFile, bool ok, int) { failures += !ok; });
    // The fixed seed repeats the same edits in each run; only their timing against the saver
    // thread varies.
    std::mt19937 rng(3);
    for (int round = 0; round < 400; ++round) {
        const std::size_t i = rng() % store.profileList.size();
        store.profileList[i]->dpiLevel[rng() % 8] = static_cast<int32_t>(round);
        store.macroList[rng() % store.macroList.size()]->actions[rng() % 10].delay = static_cast<uint16_t>(round);
        // Erasing can empty this list, and a remainder by zero is undefined. The profiles stay at
        // 20 and the macros only grow, so those need no check.
        if (!store.gunList.empty())
            store.gunList[rng() % store.gunList.size()]->bullets[rng() % 30].x = round;
        // 0 to 2 change the shape of a list, the other five values leave it alone: about 3 rounds
        // in 8 add or remove a record.
        switch (rng() % 8) {
        case 0:
            if (!store.gunList.empty())
                store.gunList.erase(store.gunList.begin() + static_cast<long>(rng() % store.gunList.size()));
            break;
        case 1:
            store.gunList.push_back(std::make_unique<pl::GunData>());
            break;
        case 2:
            store.macroList.insert(store.macroList.begin(), std::make_unique<pl::MacroData>());
            break;
        default:
            break;
        }
        store.appState.currentIndex = static_cast<int32_t>(i);
        // Nothing waits between rounds, so the next edits can land while these saves are still
        // being written.
        store.SaveProfiles();
        store.SaveMacros();
        store.SaveGuns();
        store.SaveState();
    }
    store.WaitForSaves();
    EXPECT_EQ(failures, 0); // written on the saver thread, read after the wait
    EXPECT_EQ(pltest::ReadBytes(dir.Data("profile.bin")), Flat(store.profileList));
    EXPECT_EQ(pltest::ReadBytes(dir.Data("macro.bin")), Flat(store.macroList));
    EXPECT_EQ(pltest::ReadBytes(dir.Data("gun.bin")), Flat(store.gunList));
}

} // namespace
