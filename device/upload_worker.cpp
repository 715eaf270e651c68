/*
 * Runs profile uploads one at a time on a worker thread fed by a message queue. The calling thread
 * copies a profile into a message; Run takes it out and Handle applies, uploads and files a second
 * copy in finished_, then signals notifyDone_. FinishUploads collects those copies and saves the
 * store. finishedMutex_ guards finished_ and lastResult_, while applied_ belongs to the worker
 * once Start has created the thread.
 */
#include "device/upload_worker.h"

#include <cstring>

#include "storage/record_store.h"

namespace pl {

UploadWorker::UploadWorker(UploadSteps steps, const std::atomic<int>& deviceState,
                           std::function<void()> notifyDone)
    : steps_(std::move(steps)), deviceState_(deviceState), notifyDone_(std::move(notifyDone)),
      applied_(std::make_unique<ProfileData>()) {
    std::memset(applied_.get(), 0, sizeof(ProfileData));
}

UploadWorker::~UploadWorker() {
    // Destroying a joinable std::thread ends the program, so the join happens here, while the
    // queue and the other members Run uses still exist.
    Stop();
}

void UploadWorker::Start(const ProfileData& applied) {
    if (thread_.joinable())
        return;
    // Filled before the thread exists, which is why applied_ needs no lock.
    std::memcpy(applied_.get(), &applied, sizeof(ProfileData));
    thread_ = std::thread([this] { Run(); });
}

void UploadWorker::Stop() {
    if (!thread_.joinable())
        return;
    // The queue is first in, first out, so uploads and jobs posted earlier still run before the
    // join returns. Must not be called from a job, since the worker would be joining itself.
    queue_.Post(ThreadMessage{kMsgQuit, 0, 0, {}});
    thread_.join();
}

void UploadWorker::RequestUpload(const ProfileData& current) {
    auto copy = std::make_unique<ProfileData>();
    std::memcpy(copy.get(), &current, sizeof(ProfileData));
    // Counted before posting; otherwise the worker could finish first and take the count to -1.
    pending_.fetch_add(1);
    queue_.Post(ThreadMessage{kMsgUploadRequest, 0, 0, std::move(copy)});
}

void UploadWorker::PostThreadMessage(unsigned msg, uintptr_t wparam, intptr_t lparam,
                                     std::unique_ptr<const ProfileData> profile) {
    // The same test as in Handle, so only messages that will reach its fetch_sub are counted.
    if (msg == kMsgUploadRequest && wparam == 0 && profile)
        pending_.fetch_add(1);
    queue_.Post(ThreadMessage{msg, wparam, lparam, std::move(profile)});
}

void UploadWorker::PostJob(std::function<void()> job) {
    ThreadMessage m{kMsgRunJob, 0, 0, {}};
    m.job = std::move(job);
    queue_.Post(std::move(m));
}

std::vector<std::unique_ptr<ProfileData>> UploadWorker::TakeFinished() {
    std::lock_guard<std::mutex> lock(finishedMutex_);
    return std::move(finished_);
}

UploadResult UploadWorker::LastResult() {
    std::lock_guard<std::mutex> lock(finishedMutex_);
    return lastResult_;
}

void UploadWorker::Run() {
    for (;;) {
        ThreadMessage m = queue_.Get();
        if (m.msg == kMsgQuit)
            return;
        Handle(m);
    }
}

void UploadWorker::Handle(ThreadMessage& m) {
    if (m.msg == kMsgRunJob) {
        if (m.job)
            m.job();
        return;
    }
    // Only 0x670 with first parameter 0 is an upload request; one without a profile copy has
    // nothing stable to upload and is ignored as well.
    if (m.msg != kMsgUploadRequest || m.wparam != 0 || !m.profile)
        return;
    const ProfileData& profile = *m.profile;
    // Must run before the memcpy below, because it compares the new profile with the previously
    // applied one.
    if (steps_.applyPointerSettings)
        steps_.applyPointerSettings(profile, *applied_);
    std::memcpy(applied_.get(), &profile, sizeof(ProfileData));
    UploadResult result;
    if (deviceState_.load() == 1 && steps_.uploadProfile) {
        result.refused = steps_.uploadProfile(profile);
        result.outcome = result.refused > 0 ? UploadOutcome::Refused : UploadOutcome::Written;
    } else {
        result.outcome = UploadOutcome::NotConnected;
    }
    {
        auto done = std::make_unique<ProfileData>();
        std::memcpy(done.get(), &profile, sizeof(ProfileData));
        // The copy is made before locking, and the profile and its result are published together.
        std::lock_guard<std::mutex> lock(finishedMutex_);
        finished_.push_back(std::move(done));
        lastResult_ = result;
    }
    pending_.fetch_sub(1);
    // Called last and without the lock: the finished profile is already there to take, and a
    // callback may itself call TakeFinished.
    if (notifyDone_)
        notifyDone_();
}

int FinishUploads(UploadWorker& worker, RecordStore& store, bool* saveOk) {
    auto finished = worker.TakeFinished();
    // One call can take several uploads, so a later notification may find nothing; saveOk is then
    // left unchanged.
    if (finished.empty())
        return 0;
    std::memcpy(&store.appliedCopy, finished.back().get(), sizeof(ProfileData));
    const bool state = store.SaveState();
    // Saved even if SaveState failed, so one bad file does not hold back the other.
    const bool profiles = store.SaveProfiles();
    if (saveOk)
        *saveOk = state && profiles;
    return static_cast<int>(finished.size());
}

} // namespace pl
