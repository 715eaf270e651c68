#pragma once
// What the entry points run on: the hidraw backend for real mice or the virtual one. The base
// owns the monitor thread, which waits on file descriptors only (poll, no timeouts while idle).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "platform/window_handle.h"

namespace kestrun {

enum class OpenStatus { Ok = 0, Absent = 1, NoPermission = 2 };

class Backend {
  public:
    virtual ~Backend() = default;

    void SetIds(int vendorId, int productId) {
        vendorId_ = vendorId;
        productId_ = productId;
    }
    // Replaces a running monitor. Returns once the monitor has looked at what is there, so that
    // every change after the return is posted. wnd must outlive the monitor.
    void StartMonitor(const PlWindowHandle* wnd, unsigned msgEvent, unsigned msgArrival);
    void StopMonitor();

    virtual int OpenFeature() = 0;
    virtual int OpenReport() = 0; // nonzero when both channels are open
    virtual void CloseFeature() = 0;
    virtual void CloseReport() = 0;
    virtual int SetFeature(uint8_t* buffer, int length) = 0;
    virtual int GetFeature(uint8_t* buffer, int length) = 0;
    virtual int Write(uint8_t* buffer, int length) = 0;
    virtual int Read(uint8_t* buffer, int length) = 0;

    OpenStatus Status(std::string* detail) const {
        std::lock_guard lock(statusMutex_);
        if (detail)
            *detail = statusDetail_;
        return status_;
    }

  protected:
    // Runs on the monitor thread until wakeFd becomes readable; calls MonitorReady() once it has
    // taken in the present state and watches for changes.
    virtual void MonitorLoop(int wakeFd) = 0;
    void MonitorReady();
    void PostArrival(bool arrived) const;
    void PostEvent(unsigned eventClass, unsigned value) const;
    void SetStatus(OpenStatus status, const std::string& detail) {
        std::lock_guard lock(statusMutex_);
        status_ = status;
        statusDetail_ = detail;
    }

    std::atomic<int> vendorId_{0};
    std::atomic<int> productId_{0};

  private:
    std::thread monitor_;
    int wakeFd_ = -1;
    const PlWindowHandle* wnd_ = nullptr;
    unsigned msgEvent_ = 0;
    unsigned msgArrival_ = 0;
    std::mutex readyMutex_;
    std::condition_variable readyCv_;
    bool ready_ = false;

    mutable std::mutex statusMutex_;
    OpenStatus status_ = OpenStatus::Absent;
    std::string statusDetail_;
};

} // namespace kestrun
