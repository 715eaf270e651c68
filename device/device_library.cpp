/*
 * Loads the device module with dlopen-style handles and forwards each interface call through a
 * table of resolved function pointers. Load fills the table only when every required symbol is
 * found, and Unload empties it, so calls made without a module fall through to 0 or do nothing.
 * monitorStarted_ and reportOpen_ remember what was opened: the first decides whether unloading
 * must stop the monitor, the second feeds Status.
 */
#include "device/device_library.h"

#include <dlfcn.h>

#include <vector>

#include "platform/module_loader.h"

namespace pl {

DeviceLibrary::~DeviceLibrary() {
    Unload();
}

void DeviceLibrary::Unload() {
    if (handle_ == nullptr)
        return;
    // The monitor thread runs inside the module: stop it before the code goes away.
    if (monitorStarted_ && fn_.closeDevMonitor)
        fn_.closeDevMonitor();
    dlclose(handle_);
    handle_ = nullptr;
    // Clearing the table with the handle keeps the forwarding methods from jumping into unmapped
    // code.
    fn_ = {};
    monitorStarted_ = false;
    reportOpen_ = false;
}

bool DeviceLibrary::Load(const std::string& absolutePath) {
    // The old module goes first, so a failed load leaves none loaded rather than the previous one.
    Unload();
    loadError_.clear();
    void* h = OpenModuleByAbsolutePath(absolutePath, &loadError_);
    if (h == nullptr)
        return false;
    // Pointers are gathered in a local table; the members change only after all required names
    // resolve, so a failure needs just the dlclose of h.
    EntryPoints fn;
    std::vector<std::string> missing;
    auto resolve = [&](auto& slot, const char* name, bool required) {
        void* sym = dlsym(h, name);
        // The cast takes its type from the slot, so each slot's declared type must match the
        // signature of the symbol named beside it.
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(sym);
        if (sym == nullptr && required)
            missing.emplace_back(name);
    };
    resolve(fn.setVidPid, "Set_VIDPID", true);
    resolve(fn.openDevMonitor, "Open_DevMonitor", true);
    resolve(fn.openFeatureDevice, "Open_FeatureDevice", true);
    resolve(fn.openReportDevice, "Open_ReportDevice", true);
    resolve(fn.closeFeatureDevice, "Close_FeatureDevice", true);
    resolve(fn.closeReportDevice, "Close_ReportDevice", true);
    resolve(fn.setFeature, "SetFeature", true);
    resolve(fn.getFeature, "GetFeature", true);
    resolve(fn.writeUsb, "WriteUSB", true);
    resolve(fn.closeDevMonitor, "Close_DevMonitor", true);
    resolve(fn.readUsb, "ReadUSB", true);
    resolve(fn.getStatus, "Kestrun_GetStatus", false);
    resolve(fn.getStatusDetail, "Kestrun_GetStatusDetail", false);
    if (!missing.empty()) {
        // Only the first missing name is reported, in the order of the calls above.
        loadError_ = absolutePath + " lacks the entry point " + missing.front();
        dlclose(h);
        return false;
    }
    handle_ = h;
    fn_ = fn;
    return true;
}

DeviceStatus DeviceLibrary::Status() const {
    if (handle_ == nullptr)
        return DeviceStatus::ModuleMissing;
    if (fn_.getStatus) {
        switch (fn_.getStatus()) {
        case KESTRUN_STATUS_OK:
            // A good status from the module is not enough: until Open_ReportDevice has returned
            // non-zero the device counts as absent.
            return reportOpen_ ? DeviceStatus::Ok : DeviceStatus::Absent;
        case KESTRUN_STATUS_NO_PERMISSION:
            return DeviceStatus::NoPermission;
        default:
            return DeviceStatus::Absent;
        }
    }
    return reportOpen_ ? DeviceStatus::Ok : DeviceStatus::Absent;
}

std::string DeviceLibrary::StatusDetail() const {
    if (handle_ == nullptr)
        return loadError_;
    if (!fn_.getStatusDetail)
        return {};
    // Zero-filled, so the result is an empty string if the module writes nothing.
    char buf[512] = {};
    fn_.getStatusDetail(buf, sizeof buf);
    return buf;
}

void DeviceLibrary::Set_VIDPID(int vendorId, int productId) {
    if (fn_.setVidPid)
        fn_.setVidPid(vendorId, productId);
}

void DeviceLibrary::Open_DevMonitor(const PlWindowHandle* wnd, unsigned msgEvent, unsigned msgArrival) {
    if (!fn_.openDevMonitor)
        return;
    fn_.openDevMonitor(wnd, msgEvent, msgArrival);
    // Set after the call so that Unload knows a monitor may be running and stops it before
    // dlclose.
    monitorStarted_ = true;
}

int DeviceLibrary::Open_FeatureDevice() {
    return fn_.openFeatureDevice ? fn_.openFeatureDevice() : 0;
}

int DeviceLibrary::Open_ReportDevice() {
    const int r = fn_.openReportDevice ? fn_.openReportDevice() : 0;
    // Follows the latest attempt, so a failed reopen also turns Status away from Ok.
    reportOpen_ = r != 0;
    return r;
}

void DeviceLibrary::Close_FeatureDevice() {
    if (fn_.closeFeatureDevice)
        fn_.closeFeatureDevice();
}

void DeviceLibrary::Close_ReportDevice() {
    if (fn_.closeReportDevice)
        fn_.closeReportDevice();
    reportOpen_ = false;
}

int DeviceLibrary::SetFeature(uint8_t* buffer, int length) {
    // The fallback 0 is the same value ReportChannel counts as a refusal.
    return fn_.setFeature ? fn_.setFeature(buffer, length) : 0;
}
int DeviceLibrary::GetFeature(uint8_t* buffer, int length) {
    return fn_.getFeature ? fn_.getFeature(buffer, length) : 0;
}
int DeviceLibrary::WriteUSB(uint8_t* buffer, int length) {
    return fn_.writeUsb ? fn_.writeUsb(buffer, length) : 0;
}

void DeviceLibrary::Close_DevMonitor() {
    if (fn_.closeDevMonitor)
        fn_.closeDevMonitor();
    monitorStarted_ = false;
}

int DeviceLibrary::ReadUSB(uint8_t* buffer, int length) {
    return fn_.readUsb ? fn_.readUsb(buffer, length) : 0;
}

} // namespace pl
