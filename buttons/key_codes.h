#pragma once
// Key codes: one byte per key, HID keyboard usage ids for keys, 240..249 for mouse buttons and
// the wheel. The name table, the virtual-key table and the shortcut modifier bits.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/keyboard_layout.h"
#include "platform/text_lookup.h"

namespace pl {

// ModifierMask bits: the left-hand modifiers of a HID boot keyboard report.
enum ModifierMask : uint8_t {
    kModifierCtrl = 0x01,
    kModifierShift = 0x02,
    kModifierAlt = 0x04,
    kModifierWin = 0x08,
};

// Mouse buttons, pointer move and wheel as key codes.
constexpr uint8_t kKeyLeftButton = 240;
constexpr uint8_t kKeyRightButton = 241;
constexpr uint8_t kKeyMiddleButton = 242;
constexpr uint8_t kKeyBackButton = 243;
constexpr uint8_t kKeyForwardButton = 244;
constexpr uint8_t kKeyPointerMove = 246;
constexpr uint8_t kKeyWheelUp = 248;
constexpr uint8_t kKeyWheelDown = 249;

// The language key of a key code's display name; "" for a code without a name.
std::string_view KeyName(uint8_t keyCode);
// The display text of KeyName through the language lookup; "" for a code without a name.
std::string KeyDisplayText(uint8_t keyCode, const ITextLookup& texts);

struct VirtualKeyRow {
    uint8_t virtualKey; // Windows virtual-key code
    uint8_t keyCode;
    uint8_t scanCode; // set-1 make code on a US keyboard for key codes 4..69, else 0
};
extern const std::array<VirtualKeyRow, 111> VirtualKeyTable;

struct KeyCodeLookup {
    bool found = false;
    uint8_t keyCode = 0; // 0 when not found; callers store it all the same
};
// A virtual key as the key code of the physical key that produced it on the given layout.
KeyCodeLookup VirtualKeyToUsage(int virtualKey, const IKeyboardLayout& layout);

} // namespace pl
