#pragma once
// The connection with the mouse: opening it at start-up, arrival and removal, the changes the
// mouse reports by itself (DPI stage, report rate, button set) and the firmware check.
// Everything here runs on the user-interface thread except what LockedDevice serialises:
// the upload worker reaches the same module concurrently.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "config/config.h"
#include "device/device_functions.h"
#include "device/report_channel.h"
#include "storage/profile_record.h"

namespace pl {

constexpr unsigned kMsgDeviceEvent = 1325;
constexpr unsigned kMsgDeviceArrival = 1326;
constexpr unsigned kMsgDpiPopup = 1129;

constexpr uint32_t kClassArrival = 0x7F00;
constexpr uint32_t kClassDpiStage = 0x0700;
constexpr uint32_t kClassReportRate = 0x0500;
constexpr uint32_t kClassButtonSet = 0x0800;

// The codes the main window builds from its two device messages.
uint32_t DeviceCodeFromEvent(uintptr_t wparam, intptr_t lparam); // message 1325
uint32_t DeviceCodeFromArrival(uintptr_t wparam);                // message 1326
// Report-rate value (polling interval in ms) -> reportRate, or -1 when it has none.
int ReportRateFromInterval(int ms);

// Serialises every call into the module: the user-interface thread (arrival, removal, the
// firmware check) and the upload worker use the same device.
class LockedDevice final : public IDeviceFunctions {
  public:
    explicit LockedDevice(IDeviceFunctions& inner) : inner_(inner) {}
    void Set_VIDPID(int v, int p) override {
        std::lock_guard<std::mutex> l(m_);
        inner_.Set_VIDPID(v, p);
    }
    void Open_DevMonitor(const PlWindowHandle* w, unsigned e, unsigned a) override {
        std::lock_guard<std::mutex> l(m_);
        inner_.Open_DevMonitor(w, e, a);
    }
    int Open_FeatureDevice() override {
        std::lock_guard<std::mutex> l(m_);
        return inner_.Open_FeatureDevice();
    }
    int Open_ReportDevice() override {
        std::lock_guard<std::mutex> l(m_);
        return inner_.Open_ReportDevice();
    }
    void Close_FeatureDevice() override {
        std::lock_guard<std::mutex> l(m_);
        inner_.Close_FeatureDevice();
    }
    void Close_ReportDevice() override {
        std::lock_guard<std::mutex> l(m_);
        inner_.Close_ReportDevice();
    }
    int SetFeature(uint8_t* b, int n) override {
        std::lock_guard<std::mutex> l(m_);
        return inner_.SetFeature(b, n);
    }
    int GetFeature(uint8_t* b, int n) override {
        std::lock_guard<std::mutex> l(m_);
        return inner_.GetFeature(b, n);
    }
    int WriteUSB(uint8_t* b, int n) override {
        std::lock_guard<std::mutex> l(m_);
        return inner_.WriteUSB(b, n);
    }

  private:
    IDeviceFunctions& inner_;
    std::mutex m_;
};

// How the pages show a change the mouse made. Pages register them; an empty hook does nothing.
struct DisplayHooks {
    std::function<void(int optionNumber)> selectDpiStage;   // "mouse_dpi_btn_%d"
    std::function<void(int optionNumber)> selectReportRate; // "prate_%d_option"
    std::function<void(int buttonMode)> showButtonSet;
};

// What the connection needs from the window and the store (all called on the user-interface thread).
struct ConnectionHost {
    std::function<ProfileData*()> currentProfile;
    std::function<void()> saveProfiles;
    std::function<void(unsigned msg, uintptr_t wparam, intptr_t lparam)> postToWindow;
    std::function<void()> hideWindow;
    // Message box without an owner; returns 1 when confirmed.
    std::function<int(const char* titleKey, const char* textKey)> messageBox;
    // A box that only tells (one button); empty: messageBox.
    std::function<void(const char* titleKey, const char* textKey)> notice;
    // Starts a program by absolute path, no shell, no arguments; false when it could not start.
    std::function<bool(const std::string& path)> startProgram;
    // Runs fn after ms milliseconds on this thread. Empty: waits on the clock and runs at once.
    std::function<void(int ms, std::function<void()> fn)> runLater;
    // Rewrites the device's configuration register with the current profile's lift-off switch.
    std::function<void(ReportChannel& channel, const ProfileData& profile)> sendLiftOffSwitch;
    // Runs device traffic on the upload worker, in order with the uploads, so that the waits of
    // the protocol do not hold up this thread. Empty: the traffic runs here, at once.
    std::function<void(std::function<void()> job)> runOnWorker;
    // From the worker: hands fn back to this thread (a window message). Needed with runOnWorker.
    std::function<void(std::function<void()> fn)> runOnUi;
    // The window must end: the firmware updater was started by a check that ran later.
    std::function<void()> updaterStarted;
    // The link opened or closed, or the firmware version was read: what the window shows of the
    // connection may have changed.
    std::function<void()> linkChanged;
};

class DeviceConnection {
  public:
    enum class OpenResult { NoDevice, Connected, UpdaterStarted };

    // device may be null (module missing): the program then runs without a mouse.
    DeviceConnection(IDeviceFunctions* device, const Config& config, std::string exeDirectory,
                     ConnectionHost host, IClock& clock);

    OpenResult OpenDevice(const PlWindowHandle* window);
    void HandleDeviceCode(uint32_t code);
    void ApplyDeviceEvent(uint32_t cls, uint32_t value);
    // 0 when the firmware updater was started, 1 otherwise.
    int CheckFirmware();
    // The two halves of CheckFirmware: the version read (device traffic; false when it failed)
    // and the comparison with the prompt (user-interface thread; 0 when the updater started).
    bool ReadFirmwareVersion(int* high, int* low);
    int PromptFirmwareUpdate(int high, int low);

    DisplayHooks& displayHooks() { return hooks_; }
    const std::atomic<int>& deviceState() const { return deviceState_; }
    int DeviceState() const { return deviceState_.load(); }
    bool LinkReady() const { return linkReady_; }
    // The firmware version read from the mouse since it was last connected (high, low).
    std::optional<std::pair<int, int>> FirmwareVersion() const { return firmware_; }
    // The serialised device and the channel over it, for the upload worker (null without a module).
    IDeviceFunctions* device() { return locked_ ? &*locked_ : nullptr; }
    ReportChannel* channel() { return channel_ ? &*channel_ : nullptr; }
    // True while an arrival waits its settling time; later codes queue behind it.
    bool ArrivalPending() const { return arrivalPending_; }

  private:
    void Process(uint32_t code);
    void FinishArrival();
    void LiftOff();
    void LinkSteps(bool checkFirmware);
    void Changed();

    Config config_;
    std::string exeDirectory_;
    ConnectionHost host_;
    IClock& clock_;
    std::optional<LockedDevice> locked_;
    std::optional<ReportChannel> channel_;
    DisplayHooks hooks_;
    std::atomic<int> deviceState_{0};
    bool linkReady_ = false;
    bool arrivalPending_ = false;
    std::optional<std::pair<int, int>> firmware_;
    std::deque<uint32_t> queued_;
};

} // namespace pl
