/*
 * Runs the monitor thread's life cycle and posts its findings to a window. StartMonitor creates an
 * eventfd, starts the thread and waits for MonitorReady; StopMonitor signals that eventfd, joins,
 * then closes it.
 */
#include "kestrun/backend.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>

namespace kestrun {

void Backend::StartMonitor(const PlWindowHandle* wnd, unsigned msgEvent, unsigned msgArrival) {
    StopMonitor();
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        return;
    wnd_ = wnd;
    msgEvent_ = msgEvent;
    msgArrival_ = msgArrival;
    const int fd = wakeFd_;
    {
        // Reset before the thread exists, so its signal cannot be overwritten.
        std::lock_guard lock(readyMutex_);
        ready_ = false;
    }
    monitor_ = std::thread([this, fd] {
        MonitorLoop(fd);
        MonitorReady(); // a loop that gave up early must not keep the caller waiting
    });
    std::unique_lock lock(readyMutex_);
    // The predicate covers a signal given before the wait begins; after 3 seconds the caller goes
    // on regardless.
    readyCv_.wait_for(lock, std::chrono::seconds(3), [this] { return ready_; });
}

void Backend::MonitorReady() {
    {
        std::lock_guard lock(readyMutex_);
        ready_ = true;
    }
    readyCv_.notify_all();
}

void Backend::StopMonitor() {
    if (monitor_.joinable()) {
        const uint64_t one = 1;
        [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
        // Join before closing: the loop still polls this descriptor.
        monitor_.join();
    }
    if (wakeFd_ >= 0)
        close(wakeFd_);
    wakeFd_ = -1;
}

void Backend::PostArrival(bool arrived) const {
    PlPostMessage(wnd_, msgArrival_, arrived ? 1 : 0, 0);
}

void Backend::PostEvent(unsigned eventClass, unsigned value) const {
    PlPostMessage(wnd_, msgEvent_, eventClass, static_cast<intptr_t>(value & 0xFFFF));
}

} // namespace kestrun
