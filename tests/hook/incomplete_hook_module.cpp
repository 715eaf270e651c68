// A hook module that lacks one of our entry points: loading it must leave the hook unavailable,
// and nothing of it may be called.
#include <cstdlib>

#include "snarel/snarel_api.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT void installhook(const PlWindowHandle*) { std::abort(); }
EXPORT void removehook(void) { std::abort(); }
EXPORT void enablehook(int) { std::abort(); }
EXPORT void installmousehook(const PlWindowHandle*) { std::abort(); }
EXPORT void removemousehook(void) { std::abort(); }
EXPORT void enablemousehook(int) { std::abort(); }
EXPORT void MouseMoveHook(void) { std::abort(); }
EXPORT int Snarel_GetSource(void) { std::abort(); }
