// libKestrun.so: the device-access module. Exports the eleven entry points (and the optional
// status pair) with C linkage; everything else stays hidden.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "kestrun/backend.h"
#include "kestrun/hidraw_backend.h"
#include "kestrun/kestrun_api.h"
#include "kestrun/virtual_backend.h"

#define KESTRUN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Chosen when the module is loaded: the virtual mouse when KESTRUN_VIRTUAL_MOUSE names its
// socket, else hidraw.
std::unique_ptr<kestrun::Backend> MakeBackend() {
    const char* socket = std::getenv("KESTRUN_VIRTUAL_MOUSE");
    if (socket != nullptr && socket[0] != '\0')
        return std::make_unique<kestrun::VirtualBackend>(socket);
    return std::make_unique<kestrun::HidrawBackend>();
}

// Destroyed when the module is unloaded or the process ends: stops the monitor thread first.
const std::unique_ptr<kestrun::Backend> g_backend = MakeBackend();

kestrun::Backend& TheBackend() {
    return *g_backend;
}

} // namespace

KESTRUN_EXPORT void Set_VIDPID(int vendorId, int productId) {
    TheBackend().SetIds(vendorId, productId);
}

KESTRUN_EXPORT void Open_DevMonitor(const PlWindowHandle* wnd, unsigned int msgEvent,
                                    unsigned int msgArrival) {
    TheBackend().StartMonitor(wnd, msgEvent, msgArrival);
}

KESTRUN_EXPORT void Close_DevMonitor(void) {
    TheBackend().StopMonitor();
}

KESTRUN_EXPORT int Open_FeatureDevice(void) {
    return TheBackend().OpenFeature();
}
KESTRUN_EXPORT int Open_ReportDevice(void) {
    return TheBackend().OpenReport();
}
KESTRUN_EXPORT void Close_FeatureDevice(void) {
    TheBackend().CloseFeature();
}
KESTRUN_EXPORT void Close_ReportDevice(void) {
    TheBackend().CloseReport();
}

KESTRUN_EXPORT int SetFeature(unsigned char* buffer, int length) {
    return TheBackend().SetFeature(buffer, length);
}
KESTRUN_EXPORT int GetFeature(unsigned char* buffer, int length) {
    return TheBackend().GetFeature(buffer, length);
}
KESTRUN_EXPORT int WriteUSB(unsigned char* buffer, int length) {
    return TheBackend().Write(buffer, length);
}
KESTRUN_EXPORT int ReadUSB(unsigned char* buffer, int length) {
    return TheBackend().Read(buffer, length);
}

KESTRUN_EXPORT int Kestrun_GetStatus(void) {
    return static_cast<int>(TheBackend().Status(nullptr));
}

KESTRUN_EXPORT int Kestrun_GetStatusDetail(char* buffer, int size) {
    std::string detail;
    TheBackend().Status(&detail);
    if (buffer != nullptr && size > 0) {
        const std::size_t n = std::min(detail.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, detail.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(detail.size());
}
