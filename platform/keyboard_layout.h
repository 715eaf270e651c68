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

// The layout of the running system, as it is when called (make a new one to follow a change):
// on Windows the current input layout; on Linux the X display's keymap in its current group where
// a display answers, else the XKB layout the session names (XKB_DEFAULT_LAYOUT and
// XKB_DEFAULT_VARIANT, or the system's /etc/default/keyboard); the US layout when none can be
// built. Never null.
std::unique_ptr<IKeyboardLayout> CreateSystemKeyboardLayout();

// The keymap of an X display (display name as for DISPLAY; null: DISPLAY itself) in its current
// group; null when no display answers or it lacks the keyboard extension. Linux only.
std::unique_ptr<IKeyboardLayout> CreateX11KeyboardLayout(const char* display);
// An XKB layout by name ("fr", "de" with an optional variant); null when it cannot be built.
// Linux only.
std::unique_ptr<IKeyboardLayout> CreateNamedKeyboardLayout(const char* layout, const char* variant);

} // namespace pl
