#pragma once
// The keyboard layout in use: which physical key (set-1 scan code) produces a virtual key.
#include <memory>

namespace pl {

class IKeyboardLayout {
  public:
    virtual ~IKeyboardLayout() = default;
    // The set-1 make code of the key that produces the Windows virtual-key code vk on the
    // current layout, or 0 when the layout has none.
    virtual int ScanCodeOfVirtualKey(int vk) const = 0;
};

// The US layout, for the keys of the main block (letters, digits, Enter .. Caps Lock, F1..F12).
class UsKeyboardLayout final : public IKeyboardLayout {
  public:
    int ScanCodeOfVirtualKey(int vk) const override;
};

// The layout of the running system: on Windows the current input layout; elsewhere the US
// layout. Following the session's XKB layout would need libxkbcommon: build the keymap of the
// session, find the key whose first-level keysym types the virtual key's character, and turn its
// evdev key code (XKB code - 8) into the set-1 code.
std::unique_ptr<IKeyboardLayout> CreateSystemKeyboardLayout();

} // namespace pl
