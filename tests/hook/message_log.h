#pragma once
// A window handle for tests: records what the hook module posts, from any thread.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <vector>

#include "platform/window_handle.h"

namespace pl::test {

struct Posted {
    unsigned msg;
    uintptr_t wparam;
    intptr_t lparam;
    bool operator==(const Posted&) const = default;
};

inline void PrintTo(const Posted& p, std::ostream* os) {
    *os << std::hex << "{0x" << p.msg << ", 0x" << p.wparam << ", " << std::dec << p.lparam << "}";
}

class MessageLog {
  public:
    MessageLog() : handle_{this, &MessageLog::Post} {}
    const PlWindowHandle* Handle() const { return &handle_; }

    std::vector<Posted> Take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::exchange(posted_, {});
    }
    // Waits until at least n messages are there (or the timeout passes); returns them all.
    std::vector<Posted> WaitFor(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait_for(lock, timeout, [&] { return posted_.size() >= n; });
        return std::exchange(posted_, {});
    }

  private:
    static void Post(void* context, unsigned msg, uintptr_t wparam, intptr_t lparam) {
        auto* self = static_cast<MessageLog*>(context);
        {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->posted_.push_back({msg, wparam, lparam});
        }
        self->cv_.notify_all();
    }

    PlWindowHandle handle_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<Posted> posted_;
};

} // namespace pl::test
