#pragma once
// The device-access module loaded at run time: its eleven entry points behind IDeviceFunctions.
// A module that is missing or lacks an entry point leaves the device absent: every call then
// reports failure (0) and does nothing.
#include <string>

#include "device/device_functions.h"
#include "kestrun/kestrun_api.h"

namespace pl {

enum class DeviceStatus { Ok, Absent, NoPermission, ModuleMissing };

class DeviceLibrary final : public IDeviceFunctions {
  public:
    DeviceLibrary() = default;
    ~DeviceLibrary() override;
    DeviceLibrary(const DeviceLibrary&) = delete;
    DeviceLibrary& operator=(const DeviceLibrary&) = delete;

    // Loads the module from an absolute path (never through the library search path) and
    // resolves the entry points by name. False, with Status() ModuleMissing, when the path is
    // relative, the file cannot be loaded or an entry point is missing.
    bool Load(const std::string& absolutePath);
    bool loaded() const { return handle_ != nullptr; }

    // Why the device is or is not usable, after the last open; the detail names the device node,
    // socket or module concerned (empty when there is nothing to name).
    DeviceStatus Status() const;
    std::string StatusDetail() const;

    void Set_VIDPID(int vendorId, int productId) override;
    void Open_DevMonitor(const PlWindowHandle* wnd, unsigned msgEvent, unsigned msgArrival) override;
    int Open_FeatureDevice() override;
    int Open_ReportDevice() override;
    void Close_FeatureDevice() override;
    void Close_ReportDevice() override;
    int SetFeature(uint8_t* buffer, int length) override;
    int GetFeature(uint8_t* buffer, int length) override;
    int WriteUSB(uint8_t* buffer, int length) override;
    void Close_DevMonitor();
    int ReadUSB(uint8_t* buffer, int length);

  private:
    struct EntryPoints {
        Kestrun_Set_VIDPID setVidPid = nullptr;
        Kestrun_Open_DevMonitor openDevMonitor = nullptr;
        Kestrun_Open_FeatureDevice openFeatureDevice = nullptr;
        Kestrun_Open_ReportDevice openReportDevice = nullptr;
        Kestrun_Close_FeatureDevice closeFeatureDevice = nullptr;
        Kestrun_Close_ReportDevice closeReportDevice = nullptr;
        Kestrun_SetFeature setFeature = nullptr;
        Kestrun_GetFeature getFeature = nullptr;
        Kestrun_WriteUSB writeUsb = nullptr;
        Kestrun_Close_DevMonitor closeDevMonitor = nullptr;
        Kestrun_ReadUSB readUsb = nullptr;
        Kestrun_GetStatus_Fn getStatus = nullptr;             // optional
        Kestrun_GetStatusDetail_Fn getStatusDetail = nullptr; // optional
    };

    void Unload();

    void* handle_ = nullptr;
    EntryPoints fn_;
    bool monitorStarted_ = false;
    bool reportOpen_ = false;
    std::string loadError_;
};

} // namespace pl
