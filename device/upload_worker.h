#pragma once
// The upload worker: the program's only second thread. It receives upload requests (thread
// message 0x670) that carry a copy of the profile taken on the user-interface thread, applies the
// pointer settings, uploads when the mouse is connected and reports each finished upload back.
//
// The worker never touches the record lists, the store or a control. What must happen on the
// user-interface thread afterwards (take the applied copy, save Data.bin and profile.bin, hide the
// busy indicator) is announced through notifyDone, which the window turns into a window message;
// the window then calls TakeFinished. That keeps every access to the live lists on one thread.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device/thread_messages.h"
#include "storage/profile_record.h"

namespace pl {

// How an upload ended, for the user: written into the mouse, saved only (no mouse connected), or
// refused by the mouse (some of its reports or frames were not taken).
enum class UploadOutcome { Written, NotConnected, Refused };
struct UploadResult {
    UploadOutcome outcome = UploadOutcome::Written;
    int refused = 0; // transfers the mouse refused
};

struct UploadSteps {
    // Applies the pointer settings of `profile` that differ from `applied` (the last applied copy).
    std::function<void(const ProfileData& profile, const ProfileData& applied)> applyPointerSettings;
    // Writes the profile into the mouse and returns how many transfers the mouse refused (0: all
    // taken). Called only while the device state is 1.
    std::function<int(const ProfileData& profile)> uploadProfile;
};

class UploadWorker {
  public:
    // deviceState is read on the worker thread; it must outlive the worker.
    UploadWorker(UploadSteps steps, const std::atomic<int>& deviceState, std::function<void()> notifyDone);
    ~UploadWorker(); // Stop()
    UploadWorker(const UploadWorker&) = delete;
    UploadWorker& operator=(const UploadWorker&) = delete;

    // Starts the thread; `applied` seeds the worker's copy of the last applied profile.
    void Start(const ProfileData& applied);
    // Posts the quit message and waits for the thread (after the upload in progress, if any).
    void Stop();
    bool Running() const { return thread_.joinable(); }
    std::thread::id ThreadId() const { return thread_.get_id(); }

    // Copies `current` on the calling thread and posts 0x670 (0, 0) with the copy.
    void RequestUpload(const ProfileData& current);
    // Any thread message, as a thread's message queue takes it.
    void PostThreadMessage(unsigned msg, uintptr_t wparam, intptr_t lparam,
                           std::unique_ptr<const ProfileData> profile = {});

    // Runs job on the worker thread after the messages already queued.
    void PostJob(std::function<void()> job);

    // The profiles whose upload finished since the last call, oldest first (user-interface thread).
    std::vector<std::unique_ptr<ProfileData>> TakeFinished();
    // How the last finished upload ended (user-interface thread, after TakeFinished).
    UploadResult LastResult();
    // Requests posted through RequestUpload that have not finished yet.
    int Pending() const { return pending_.load(); }

  private:
    void Run();
    void Handle(ThreadMessage& m);

    UploadSteps steps_;
    const std::atomic<int>& deviceState_;
    std::function<void()> notifyDone_;
    ThreadMessageQueue queue_;
    std::thread thread_;
    std::unique_ptr<ProfileData> applied_; // worker thread only once started
    std::mutex finishedMutex_;
    std::vector<std::unique_ptr<ProfileData>> finished_;
    UploadResult lastResult_;
    std::atomic<int> pending_{0};
};

class RecordStore;

// User-interface thread, after the worker announced finished uploads: the last finished profile
// becomes the store's appliedCopy, then Data.bin and profile.bin are saved from the live lists.
// Returns how many uploads finished (0: nothing to do). saveOk, when given, is false when a
// file could not be written.
int FinishUploads(UploadWorker& worker, RecordStore& store, bool* saveOk = nullptr);

} // namespace pl
