#pragma once
/* The entry points of the input hook module libSnarel.so (C linkage, exactly these names).
   The program resolves them by name at run time (macros/hook_library.h does it); it never links
   the module.

   Events go to the window given at install, through PlWindowHandle's thread-safe post:
     0x500 keyboard: wparam = Windows virtual-key code, lparam = 0 key down, 1 key up.
     0x501 mouse:    wparam = mouse message id: 0x201/0x202 left down/up, 0x204/0x205 right,
                     0x207/0x208 middle, 0x20B/0x20C extra button down/up, 0x20A wheel turn;
                     lparam = 1 back / 2 forward for 0x20B/0x20C, otherwise 0.
   The module keeps a copy of the handle (not the pointer); the handle's context must stay valid
   until the matching remove (a window's handle in ui/ always does).

   Installing picks the event source (one for both hooks, kept while either hook is installed):
   system-wide (the X display's raw input, seen whichever program has the focus), or, where none
   exists (no X display, a Wayland session, a non-X toolkit platform such as offscreen), the
   program's own windows, whose key and mouse-button events the toolkit hands over through
   Snarel_FeedEvent. Nothing is captured before install or after remove, and nothing is kept,
   logged or printed. Delivery is on right after an install. */
#include <stdint.h>

#include "platform/window_handle.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SNAREL_MSG_KEY 0x500u
#define SNAREL_MSG_MOUSE 0x501u

typedef void (*Snarel_installhook)(const PlWindowHandle* wnd);      /* keyboard events to wnd */
typedef void (*Snarel_removehook)(void);                            /* stop the keyboard hook */
typedef void (*Snarel_enablehook)(int on);                          /* 1 deliver, 0 hold back */
typedef void (*Snarel_installmousehook)(const PlWindowHandle* wnd); /* mouse events to wnd */
typedef void (*Snarel_removemousehook)(void);
typedef void (*Snarel_enablemousehook)(int on);
typedef void (*Snarel_MouseMoveHook)(void); /* present for callers that resolve it; does nothing */

/* Ours. Which source the installed hooks use: none (no hook installed), system-wide, or only the
   program's own windows. */
#define SNAREL_SOURCE_NONE 0
#define SNAREL_SOURCE_SYSTEM 1
#define SNAREL_SOURCE_PROGRAM 2
typedef int (*Snarel_GetSource_Fn)(void);

/* Ours. The toolkit hands over one event that reached the program's windows, already in the
   message form above (msg 0x500 or 0x501 with its wparam and lparam). Ignored unless the source
   is SNAREL_SOURCE_PROGRAM and the matching hook is installed and enabled. Any thread. */
typedef void (*Snarel_FeedEvent_Fn)(unsigned int msg, uintptr_t wparam, intptr_t lparam);

#ifdef __cplusplus
}
#endif
