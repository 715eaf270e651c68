// A device module that lacks WriteUSB: loading it must leave the device absent.
#include "kestrun/kestrun_api.h"

// C linkage keeps the plain function names for lookup by name, and default visibility exports them
// even when the build hides symbols.
#define EXPORT extern "C" __attribute__((visibility("default")))

// Shared by all the functions here. The int ones return it after the increment, so the first call
// already yields a nonzero result.
static int g_calls = 0;
EXPORT void Set_VIDPID(int, int) {
    ++g_calls;
}
EXPORT void Open_DevMonitor(const PlWindowHandle*, unsigned int, unsigned int) {
    ++g_calls;
}
EXPORT int Open_FeatureDevice(void) {
    return ++g_calls;
}
EXPORT int Open_ReportDevice(void) {
    return ++g_calls;
}
EXPORT void Close_FeatureDevice(void) {
    ++g_calls;
}
EXPORT void Close_ReportDevice(void) {
    ++g_calls;
}
EXPORT int SetFeature(unsigned char*, int) {
    return ++g_calls;
}
EXPORT int GetFeature(unsigned char*, int) {
    return ++g_calls;
}
EXPORT void Close_DevMonitor(void) {
    ++g_calls;
}
EXPORT int ReadUSB(unsigned char*, int) {
    return ++g_calls;
}
