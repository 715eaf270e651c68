/*
 * Turns the window's device messages into 32-bit codes and acts on them: it opens and closes the
 * link, writes changes reported by the mouse into the current profile, and offers a firmware
 * update. OpenDevice is the start-up path; later codes enter through HandleDeviceCode and reach
 * Process, which either moves the connection state or calls ApplyDeviceEvent. deviceState_ is 0
 * when no device was found, 1 after an open or arrival and 2 after a removal. The traffic that
 * follows an open goes to the host's worker only when both thread hooks are set.
 */
#include "device/connection.h"

#include <memory>

#include "platform/debug_output.h"

namespace pl {

// Only the low 16 bits of wparam survive the shift, as the class; the low 16 bits of lparam are
// the value. wparam 0x0700 with lparam 3 gives 0x07000003, which Process takes as DPI stage 3.
uint32_t DeviceCodeFromEvent(uintptr_t wparam, intptr_t lparam) {
    return (static_cast<uint32_t>(wparam) << 16) ^ (static_cast<uint32_t>(lparam) & 0xFFFFu);
}

uint32_t DeviceCodeFromArrival(uintptr_t wparam) {
    // Removal (0) becomes 2, which keeps it apart from the 0 given to any other wparam; Process
    // ignores that 0.
    const uint32_t value = wparam == 1 ? 1 : wparam == 0 ? 2 : 0;
    return (kClassArrival << 16) | value;
}

int ReportRateFromInterval(int ms) {
    switch (ms) {
    case 8:
        return 0;
    case 4:
        return 1;
    case 2:
        return 2;
    case 1:
        return 3;
    // Process lets 1 to 8 through, so 3, 5, 6 and 7 end here and ApplyDeviceEvent drops them
    // without saving.
    default:
        return -1;
    }
}

DeviceConnection::DeviceConnection(IDeviceFunctions* device, const Config& config, std::string exeDirectory,
                                   ConnectionHost host, IClock& clock)
    : config_(config), exeDirectory_(std::move(exeDirectory)), host_(std::move(host)), clock_(clock) {
    if (device) {
        // The channel is built on the locked wrapper, so the wrapper must exist first. With a null
        // device both stay empty, and the other methods test for that.
        locked_.emplace(*device);
        LinkKey key;
        key.enabled = config_.linkKeyEnabled;
        for (int i = 0; i < 6; ++i)
            key.key[i] = config_.LinkKey[i];
        channel_.emplace(*locked_, key, clock_);
    }
}

void DeviceConnection::LiftOff() {
    LinkSteps(false);
}

// The register rewrite (and at start-up the version check) after the channels opened. On the
// worker they use a copy of the profile taken here; the prompt comes back to this thread.
void DeviceConnection::LinkSteps(bool checkFirmware) {
    ProfileData* p = host_.currentProfile ? host_.currentProfile() : nullptr;
    if (!channel_)
        return;
    if (!host_.runOnWorker || !host_.runOnUi) {
        if (p && host_.sendLiftOffSwitch)
            host_.sendLiftOffSwitch(*channel_, *p);
        if (checkFirmware && CheckFirmware() == 0 && host_.updaterStarted)
            host_.updaterStarted();
        return;
    }
    // The live profile may change on the interface thread while the job waits, hence the copy.
    // Both jobs capture this, so the connection must outlive them.
    std::shared_ptr<const ProfileData> copy;
    if (p)
        copy = std::make_shared<const ProfileData>(*p);
    host_.runOnWorker([this, copy, checkFirmware] {
        if (copy && host_.sendLiftOffSwitch)
            host_.sendLiftOffSwitch(*channel_, *copy);
        if (!checkFirmware)
            return;
        int high = 0, low = 0;
        if (!ReadFirmwareVersion(&high, &low))
            return;
        host_.runOnUi([this, high, low] {
            firmware_ = std::make_pair(high, low);
            Changed();
            if (PromptFirmwareUpdate(high, low) == 0 && host_.updaterStarted)
                host_.updaterStarted();
        });
    });
}

DeviceConnection::OpenResult DeviceConnection::OpenDevice(const PlWindowHandle* window) {
    // r stays 0 without a module, so that case ends as NoDevice just like a report device that
    // does not open.
    int r = 0;
    if (locked_) {
        locked_->Set_VIDPID(config_.vendorId, config_.productId);
        locked_->Open_DevMonitor(window, kMsgDeviceEvent, kMsgDeviceArrival);
        locked_->Open_FeatureDevice();
        r = locked_->Open_ReportDevice();
    }
    linkReady_ = true;
    if (r == 0) {
        deviceState_.store(0);
        Changed();
        return OpenResult::NoDevice;
    }
    deviceState_.store(1);
    Changed();
    if (host_.runOnWorker && host_.runOnUi) {
        LinkSteps(config_.updateCheck); // the prompt, if any, comes later
        return OpenResult::Connected;
    }
    // Here the register rewrite finishes before the check begins, and a started updater is told by
    // the return value instead of the updaterStarted hook.
    LiftOff();
    if (config_.updateCheck && CheckFirmware() == 0)
        return OpenResult::UpdaterStarted;
    return OpenResult::Connected;
}

void DeviceConnection::HandleDeviceCode(uint32_t code) {
    // An arrival waits before it opens the channels; what comes meanwhile is handled after it,
    // in the order it came.
    if (arrivalPending_) {
        queued_.push_back(code);
        return;
    }
    Process(code);
}

void DeviceConnection::Process(uint32_t code) {
    const uint32_t cls = code >> 16;
    const uint32_t value = code & 0xFFFFu;
    if (cls == kClassArrival) {
        // The state test makes a repeated arrival harmless: in state 1 it neither waits nor
        // reopens the channels.
        if (value == 1 && deviceState_.load() != 1) {
            arrivalPending_ = true;
            auto finish = [this] {
                FinishArrival();
                arrivalPending_ = false;
                // A replayed arrival can raise the flag again; the loop then stops and leaves the
                // rest to that arrival's own finish. A removal received during the 500 ms is
                // replayed after the open and ends in state 2.
                while (!arrivalPending_ && !queued_.empty()) {
                    const uint32_t next = queued_.front();
                    // Removed before Process runs, because without runLater a nested arrival
                    // drains this same queue before it returns.
                    queued_.pop_front();
                    Process(next);
                }
            };
            if (host_.runLater) {
                host_.runLater(500, finish);
            } else {
                clock_.SleepMs(500);
                finish();
            }
        } else if (value == 2 && deviceState_.load() != 2) {
            deviceState_.store(2);
            if (locked_) {
                locked_->Close_FeatureDevice();
                locked_->Close_ReportDevice();
            }
            linkReady_ = false;
            firmware_.reset();
            Changed();
            if (host_.hideWindow)
                host_.hideWindow();
        }
        return;
    }
    // The low byte of the class is ignored, so 0x0712 counts as 0x0700.
    const uint32_t masked = cls & 0xFF00u;
    const bool valid = (masked == kClassDpiStage && value >= 1 && value <= 8) ||
                       (masked == kClassReportRate && value >= 1 && value <= 8) ||
                       (masked == kClassButtonSet && value >= 1 && value <= 2);
    if (valid)
        ApplyDeviceEvent(masked, value);
}

// State 1 records the arrival even if the report device does not open; the register rewrite needs
// a non-zero open. The firmware is not read here, so after a reconnect firmware_ stays empty until
// CheckFirmware succeeds.
void DeviceConnection::FinishArrival() {
    deviceState_.store(1);
    if (!locked_) {
        Changed();
        return;
    }
    locked_->Open_FeatureDevice();
    if (locked_->Open_ReportDevice() != 0) {
        linkReady_ = true;
        LiftOff();
    }
    Changed();
}

void DeviceConnection::Changed() {
    if (host_.linkChanged)
        host_.linkChanged();
}

// Edits the host's profile in place and saves it at the end; a missing profile, unknown class or
// unusable value returns before the save. Stored values count from 0 but the first two hooks from
// 1: an interval of 2 ms stores reportRate 2 and selects option 3.
void DeviceConnection::ApplyDeviceEvent(uint32_t cls, uint32_t value) {
    ProfileData* p = host_.currentProfile ? host_.currentProfile() : nullptr;
    if (!p)
        return;
    const int v = static_cast<int>(value);
    switch (cls) {
    case kClassDpiStage:
        if (v < 1 || v > 8)
            return;
        p->dpiStage = v - 1;
        if (hooks_.selectDpiStage)
            hooks_.selectDpiStage(v);
        if (host_.postToWindow)
            host_.postToWindow(kMsgDpiPopup, 0, p->dpiLevel[v - 1]);
        break;
    case kClassReportRate: {
        const int rate = ReportRateFromInterval(v);
        if (rate < 0)
            return;
        p->reportRate = rate;
        if (hooks_.selectReportRate)
            hooks_.selectReportRate(rate + 1);
        break;
    }
    case kClassButtonSet:
        if (v < 1 || v > 2)
            return;
        p->buttonMode = v - 1;
        if (hooks_.showButtonSet)
            hooks_.showButtonSet(v - 1);
        break;
    default:
        return;
    }
    if (host_.saveProfiles)
        host_.saveProfiles();
}

int DeviceConnection::CheckFirmware() {
    int high = 0, low = 0;
    if (!ReadFirmwareVersion(&high, &low))
        return 1;
    firmware_ = std::make_pair(high, low);
    Changed();
    return PromptFirmwareUpdate(high, low);
}

// Leaves firmware_ alone so that the worker can call it; the caller stores the result on the
// interface thread. On failure the outputs are unchanged.
bool DeviceConnection::ReadFirmwareVersion(int* high, int* low) {
    if (!channel_)
        return false;
    channel_->SendReport(FeatureReport{0x80, 0, 0, 0, 0, 0, 0, 0x7F}); // waits 30 ms itself
    FeatureReport answer{0x80, 0, 0, 0, 0, 0, 0, 0};
    if (channel_->ReadReport(answer) == 0)
        return false;
    *high = answer[1];
    *low = answer[2];
    DebugOutput("m_iVer_H: %02x, m_iVer_L: %02x, iVer_H: %02x, iVer_L: %02x\r\n", config_.m_iVer_H_,
                config_.m_iVer_L_, *high, *low);
    channel_->Wait(30);
    return true;
}

int DeviceConnection::PromptFirmwareUpdate(int high, int low) {
    // Any difference prompts, even when the mouse has the higher version.
    if (config_.m_iVer_H_ == high && config_.m_iVer_L_ == low)
        return 1;
    if (!host_.messageBox || host_.messageBox("warning_title_text", "update_fw_text") != 1)
        return 1;
    // Joined without a separator, so exeDirectory_ must end with a slash.
    const std::string updater = exeDirectory_ + "Update/Quillon";
    if (host_.startProgram && host_.startProgram(updater))
        return 0;
    // Without the updater the program keeps running and says why nothing happened.
    if (host_.notice)
        host_.notice("warning_title_text", "updater_missing_text");
    else if (host_.messageBox)
        host_.messageBox("warning_title_text", "updater_missing_text");
    return 1;
}

} // namespace pl
