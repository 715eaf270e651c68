#pragma once
// A window that other threads and the run-time modules post messages to. Plain C so that
// libKestrun.so and libSnarel.so can take it through their C entry points; no toolkit type.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct PlWindowHandle {
    void* context;
    // Thread-safe: queues (msg, wparam, lparam) for the window's own thread and returns at once.
    void (*post)(void* context, unsigned int msg, uintptr_t wparam, intptr_t lparam);
} PlWindowHandle;

static inline void PlPostMessage(const PlWindowHandle* wnd, unsigned int msg, uintptr_t wparam, intptr_t lparam) {
    if (wnd && wnd->post) wnd->post(wnd->context, msg, wparam, lparam);
}

#ifdef __cplusplus
}
#endif
