#pragma once
// Which Windows virtual-key code a Windows keyboard gives for a physical key, from the key's
// position (its Linux evdev code) and what it types in the current layout (the keysyms of its
// first two levels). Shared by the input hook module and the keyboard layout; no system calls.
#include <cstdint>

namespace pl {

// The virtual key of the key at evdev position `evdev` (X key code - 8) on a US keyboard, or 0.
int UsVirtualKeyOfPosition(int evdev);

// The virtual key of a key in a layout whose first two levels type keysyms level1 and level2
// (0 when absent): in the typing block a letter gives its letter's code, a digit its digit's,
// '+', ',', '-', '.' their own codes (as on Windows, in every layout); anything else, and every
// key outside the typing block, keeps the code of its US position.
int VirtualKeyOfKey(int evdev, uint32_t level1, uint32_t level2);

// The set-1 make code of the key at evdev position `evdev` for the main block (evdev 1..88, where
// the two numberings agree); 0 elsewhere.
int Set1ScanCodeOfPosition(int evdev);

} // namespace pl
