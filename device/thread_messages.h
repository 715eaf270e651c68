#pragma once
// A small blocking message queue for a worker thread: the counterpart of a thread's message queue.
// Post never blocks; Get waits on a condition variable until a message is there (no polling).
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "storage/profile_record.h"

namespace pl {

constexpr unsigned kMsgQuit = 0x0012; // ends the worker's loop
constexpr unsigned kMsgUploadRequest = 0x670;
constexpr unsigned kMsgRunJob = 0x680; // other device traffic, in queue order with uploads

struct ThreadMessage {
    ThreadMessage() = default;
    ThreadMessage(unsigned m, uintptr_t w, intptr_t l, std::unique_ptr<const ProfileData> p = {},
                  std::function<void()> j = {})
        : msg(m), wparam(w), lparam(l), profile(std::move(p)), job(std::move(j)) {}

    unsigned msg = 0;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
    // The stable copy of the profile an upload request carries (taken by the poster's thread).
    std::unique_ptr<const ProfileData> profile;
    std::function<void()> job; // kMsgRunJob
};

class ThreadMessageQueue {
  public:
    void Post(ThreadMessage m) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(std::move(m));
        }
        ready_.notify_one();
    }
    ThreadMessage Get() {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait(lock, [this] { return !queue_.empty(); });
        ThreadMessage m = std::move(queue_.front());
        queue_.pop_front();
        return m;
    }

  private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<ThreadMessage> queue_;
};

} // namespace pl
