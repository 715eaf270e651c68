#pragma once
// Where the input hook module takes its events from the program's own windows: the hook binding
// names the module's feed while such a hook is installed, and the toolkit, which registered a
// switch at its start, hands every key and mouse-button event that reaches the program to it.
// No toolkit type here; both sides call on the user-interface thread.
#include <cstdint>

namespace pl {

// One event in the hook module's message form: 0x500 (virtual key, 0 down / 1 up) or 0x501
// (mouse message id, extra-button number).
using InputFeedFn = void (*)(unsigned msg, uintptr_t wparam, intptr_t lparam);
// Starts (feed non-null) or stops (null) handing over events.
using InputFeedSwitch = void (*)(InputFeedFn feed);

// The toolkit: how to start and stop its event filter. A feed named before is applied at once.
void SetInputFeedSwitch(InputFeedSwitch sw);
// The hook binding: events go to feed from now on; null stops them. Does nothing when unchanged.
void SetInputFeed(InputFeedFn feed);
InputFeedFn CurrentInputFeed();

} // namespace pl
