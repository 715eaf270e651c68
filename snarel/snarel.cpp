// libSnarel.so: the input hook module. Exports the seven hook entry points and our two (event
// feed, source) with C linkage; everything else stays hidden.
#include "snarel/hub.h"
#include "snarel/snarel_api.h"

#define SNAREL_EXPORT extern "C" __attribute__((visibility("default")))

using snarel::Hook;
using snarel::TheHub;

SNAREL_EXPORT void installhook(const PlWindowHandle* wnd) {
    TheHub().Install(Hook::Keyboard, wnd);
}
SNAREL_EXPORT void removehook(void) {
    TheHub().Remove(Hook::Keyboard);
}
SNAREL_EXPORT void enablehook(int on) {
    TheHub().Enable(Hook::Keyboard, on != 0);
}
SNAREL_EXPORT void installmousehook(const PlWindowHandle* wnd) {
    TheHub().Install(Hook::Mouse, wnd);
}
SNAREL_EXPORT void removemousehook(void) {
    TheHub().Remove(Hook::Mouse);
}
SNAREL_EXPORT void enablemousehook(int on) {
    TheHub().Enable(Hook::Mouse, on != 0);
}
// Pointer movement is never reported; the entry point exists for callers that resolve it.
SNAREL_EXPORT void MouseMoveHook(void) {}

SNAREL_EXPORT int Snarel_GetSource(void) {
    return TheHub().Source();
}
SNAREL_EXPORT void Snarel_FeedEvent(unsigned int msg, uintptr_t wparam, intptr_t lparam) {
    TheHub().Feed(msg, wparam, lparam);
}
