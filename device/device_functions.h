#pragma once
// The operations of the device-access module as an interface, so that the uploads run against
// the loaded module, a recording stand-in (trace, tests) or anything else that honours the calls.
#include <cstdint>

#include "platform/window_handle.h"

namespace pl {

class IDeviceFunctions {
public:
    virtual ~IDeviceFunctions() = default;
    virtual void Set_VIDPID(int vendorId, int productId) = 0;
    virtual void Open_DevMonitor(const PlWindowHandle* wnd, unsigned msgEvent, unsigned msgArrival) = 0;
    virtual int Open_FeatureDevice() = 0;
    virtual int Open_ReportDevice() = 0;
    virtual void Close_FeatureDevice() = 0;
    virtual void Close_ReportDevice() = 0;
    virtual int SetFeature(uint8_t* buffer, int length) = 0;
    virtual int GetFeature(uint8_t* buffer, int length) = 0;
    virtual int WriteUSB(uint8_t* buffer, int length) = 0;
};

} // namespace pl
