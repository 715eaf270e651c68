/*
 * Runs the write loop of one background thread, fed through an array with one pending job per
 * slot. Request fills a slot and wakes the loop, which moves the job out, writes it and reports
 * the result. The mutex guards the shared fields but is released around beforeWrite, the write and
 * the result handler, so a Request does not wait for the disk.
 */
#include "storage/record_saver.h"

#include <cerrno>

namespace pl {

RecordSaver::RecordSaver() : thread_([this] { Run(); }) {}

RecordSaver::~RecordSaver() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void RecordSaver::SetResultHandler(ResultFn fn) {
    std::lock_guard lock(mutex_);
    onResult_ = std::move(fn);
}

void RecordSaver::Request(int slot, std::string path, std::shared_ptr<SaveSnapshot> snapshot,
                          std::function<bool()> beforeWrite) {
    {
        std::lock_guard lock(mutex_);
        Pending& p = pending_[slot];
        p.path = std::move(path);
        p.snapshot = std::move(snapshot); // a request not yet written is simply replaced
        p.beforeWrite = std::move(beforeWrite);
        ++requested_;
    }
    wake_.notify_one();
}

void RecordSaver::Flush() {
    std::unique_lock lock(mutex_);
    const unsigned long target = requested_;
    idle_.wait(lock, [&] { return finished_ >= target; });
}

long RecordSaver::Writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

void RecordSaver::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] {
            if (stop_)
                return true;
            for (const Pending& p : pending_)
                if (p.snapshot)
                    return true;
            return false;
        });
        bool any = false;
        for (int slot = 0; slot < kSlots; ++slot) {
            if (!pending_[slot].snapshot)
                continue;
            any = true;
            Pending job = std::move(pending_[slot]);
            // Emptied before the mutex is released, so that a request arriving during the write
            // can fill the slot again and is picked up by a later pass.
            pending_[slot] = Pending{};
            lock.unlock();
            int err = 0;
            bool ok = !job.beforeWrite || job.beforeWrite();
            if (!ok)
                err = errno != 0 ? errno : EIO;
            else
                ok = WriteFileAtomically(job.path, job.snapshot->pieces, &err);
            job = Pending{}; // the snapshot's copies go on this thread
            lock.lock();
            ++writes_;
            // Copied under the lock and called outside it, so the handler may itself call Request
            // or SetResultHandler without deadlock.
            ResultFn onResult = onResult_;
            lock.unlock();
            if (onResult)
                onResult(slot, ok, err);
            lock.lock();
        }
        // Stopping needs a pass that found every slot empty, so jobs still pending at destruction
        // are attempted first.
        if (!any && stop_)
            return;
        // Requests counted before this point whose slot is empty now are written.
        bool left = false;
        for (const Pending& p : pending_)
            left = left || p.snapshot;
        if (!left) {
            finished_ = requested_;
            idle_.notify_all();
        }
    }
}

} // namespace pl
