// Editing the current profile, switching profiles and handling device events on the
// user-interface thread while the worker uploads: run under ThreadSanitizer, this must report
// no data race.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdlib.h>
#include <string>

#include "config/config.h"
#include "device/connection.h"
#include "device/upload_worker.h"
#include "platform/pointer_settings.h"
#include "settings/upload_steps.h"
#include "storage/record_store.h"
#include "tests/connection/recording_device.h"

namespace pl {
namespace {

struct NoText : ITextLookup {
    std::string GetText(std::string_view) const override { return "Profile"; }
};

class NullClock final : public IClock {
  public:
    void SleepMs(int) override {}
};

TEST(UploadRace, EditsDuringUploadsAreFreeOfRaces) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the X characters in place, so it needs a writable buffer and the final path
    // is read from it afterwards.
    std::string tmpl = (fs::temp_directory_path() / "pl-race-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;

    RecordStore store(dir.string());
    NoText text;
    store.LoadDefaultTemplate();
    store.LoadState();
    store.LoadProfiles(3370, text);
    store.MakeDefaultProfile(3370, text);
    store.MakeDefaultProfile(3370, text);
    // Loading from the empty directory yields one profile, and the two calls above add two more.
    ASSERT_EQ(store.profileList.size(), 3u);
    // Gives the worker its baseline of applied settings, copied before any other thread is
    // running.
    std::memcpy(&store.appliedCopy, store.currentProfile, sizeof(ProfileData));
    // The saves of the uploads and device events run on the saver thread meanwhile.
    store.StartSaver();

    test::RecordingDevice device;
    NullClock clock;
    Config config;
    config.SensorId = 3370;
    config.updateCheck = false;

    // Completions come back to this thread as they would through a window message.
    ThreadMessageQueue uiQueue;
    ConnectionHost host;
    host.currentProfile = [&] { return store.currentProfile; };
    host.saveProfiles = [&] { store.SaveProfiles(); };
    host.postToWindow = [&](unsigned m, uintptr_t w, intptr_t l) { uiQueue.Post({m, w, l, {}}); };
    // Runs the deferred part of an arrival at once, so no codes are held back between rounds.
    host.runLater = [](int, std::function<void()> fn) { fn(); };
    // The register rewrites of arrivals run on the worker too, between the uploads.
    UploadWorker* workerPtr = nullptr;
    // Captures the pointer by reference, so the assignment further down takes effect here.
    // OpenDevice runs before the worker exists, and its job is dropped.
    host.runOnWorker = [&](std::function<void()> job) {
        if (workerPtr)
            workerPtr->PostJob(std::move(job));
    };
    host.runOnUi = [&](std::function<void()> fn) {
        uiQueue.Post(ThreadMessage(kMsgRunJob, 0, 0, {}, std::move(fn)));
    };
    DeviceConnection connection(&device, config, dir.string() + "/", host, clock);
    ASSERT_EQ(connection.OpenDevice(nullptr), DeviceConnection::OpenResult::Connected);

    RecordingPointerSettings pointer;
    constexpr unsigned kDone = 0x671;
    // The completion callback runs for the worker and only posts a message; the store is touched
    // by this thread alone when it collects the results.
    UploadWorker worker(MakeUploadSteps(connection, config, pointer), connection.deviceState(), [&] {
        uiQueue.Post({kDone, 0, 0, {}});
    });
    worker.Start(store.appliedCopy);
    workerPtr = &worker;

    // The fixed seed repeats the same edits and switches in every run; only the thread timing
    // varies.
    std::mt19937 rng(7);
    int requested = 0, finished = 0;
    auto lastRequested = std::make_unique<ProfileData>();
    for (int round = 0; round < 200; ++round) {
        // Taken anew each round, because SetCurrentIndex may have moved currentProfile to another
        // entry.
        ProfileData& p = *store.currentProfile;
        p.pointerSpeed = 1 + static_cast<int>(rng() % 11);
        p.dpiLevel[rng() % 8] = static_cast<int32_t>(rng() % 200);
        p.buttons[rng() % kSlotCount].actionCode = static_cast<uint8_t>(rng() % 30);
        // Rounds 0, 3 and so on up to 198 make 67 requests.
        if (round % 3 == 0) {
            worker.RequestUpload(*store.currentProfile);
            // The live profile is edited further in later rounds, so the last requested state is
            // kept apart for the final comparison.
            std::memcpy(lastRequested.get(), store.currentProfile, sizeof(ProfileData));
            ++requested;
        }
        switch (rng() % 6) {
        case 0:
            store.SetCurrentIndex(static_cast<int>(rng() % store.profileList.size()));
            break;
        case 1:
            connection.HandleDeviceCode(DeviceCodeFromEvent(0x0700, 1 + rng() % 8));
            break;
        case 2:
            // An upload processed while the device is removed is not written but still finishes,
            // so finished can reach requested whatever the state.
            connection.HandleDeviceCode(DeviceCodeFromArrival(0));
            break;
        case 3:
            connection.HandleDeviceCode(DeviceCodeFromArrival(1));
            break;
        default:
            break;
        }
        // Drain without waiting, as a message loop between events does.
        finished += FinishUploads(worker, store);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The round loop already collected some results, so a kDone left in the queue may find nothing
    // and add 0. That is why finished uploads are counted and not messages.
    while (finished < requested && std::chrono::steady_clock::now() < deadline) {
        ThreadMessage m = uiQueue.Get();
        if (m.msg == kDone)
            finished += FinishUploads(worker, store);
        if (m.msg == kMsgRunJob && m.job)
            m.job();
    }
    worker.Stop();
    EXPECT_EQ(finished, requested);
    EXPECT_EQ(worker.Pending(), 0);
    EXPECT_FALSE(device.Sent().empty());
    // The saver thread may still be writing; the file size means something only after this.
    store.WaitForSaves();
    EXPECT_EQ(fs::file_size(dir / "Data" / "profile.bin"), 3 * sizeof(ProfileData));
    // The applied copy must equal the last request, not the live profile, which was edited after
    // it.
    EXPECT_EQ(std::memcmp(&store.appliedCopy, lastRequested.get(), sizeof(ProfileData)), 0);
    fs::remove_all(dir);
}

} // namespace
} // namespace pl
