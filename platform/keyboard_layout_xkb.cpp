// The keyboard layout on Linux, from an XKB keymap: the key that gives a virtual key in the
// layout's current group is found with the same rule the input hook module reports keys by.
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/keyboard_layout.h"
#include "platform/virtual_keys.h"

namespace pl {

namespace {

// Precomputes a table from virtual key to scan code in the constructor, so a lookup is one array
// read. The keymap is used only while the table is built and may be released afterwards. A later
// group or layout change does not reach an existing object.
class XkbKeyboardLayout final : public IKeyboardLayout {
  public:
    XkbKeyboardLayout(xkb_keymap* keymap, xkb_layout_index_t group) {
        // Lowest key first: where two keys give one virtual key, the main block's wins.
        for (int evdev = 1; evdev <= 88; ++evdev) {
            // XKB keycodes are evdev codes plus 8, so the A position, evdev 30, is asked for as
            // keycode 38.
            const xkb_keycode_t kc = static_cast<xkb_keycode_t>(evdev + 8);
            const xkb_layout_index_t groups = xkb_keymap_num_layouts_for_key(keymap, kc);
            if (groups == 0)
                continue;
            // Keys can have fewer groups than the keymap. With group 1 active, a key that defines
            // a single group is read from group 0 instead of yielding no symbol.
            const xkb_layout_index_t g = group < groups ? group : 0;
            // On a French layout evdev 16 carries 'a' on its first level, which gives 0x41, so
            // scanOfVk_[0x41] becomes 16 where the US layout has 30.
            const int vk = VirtualKeyOfKey(evdev, SymAt(keymap, kc, g, 0), SymAt(keymap, kc, g, 1));
            // Zero marks a free slot, which works because the positions visited here have scan
            // codes from 1 to 88. The upper bound keeps the index inside the 256 entries.
            if (vk > 0 && vk < 256 && scanOfVk_[vk] == 0)
                scanOfVk_[vk] = static_cast<uint8_t>(Set1ScanCodeOfPosition(evdev));
        }
    }

    int ScanCodeOfVirtualKey(int vk) const override {
        return vk > 0 && vk < 256 ? scanOfVk_[vk] : 0;
    }

  private:
    // The first keysym at a shift level, or 0 when the level is empty or does not exist. The syms
    // array belongs to the keymap, so the value is copied out and nothing is freed.
    static uint32_t SymAt(xkb_keymap* keymap, xkb_keycode_t kc, xkb_layout_index_t g, xkb_level_index_t level) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap, kc, g, level, &syms);
        return n > 0 ? syms[0] : 0;
    }

    std::array<uint8_t, 256> scanOfVk_{};
};

struct ContextDeleter {
    void operator()(xkb_context* c) const { xkb_context_unref(c); }
};
struct KeymapDeleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
using Context = std::unique_ptr<xkb_context, ContextDeleter>;
using Keymap = std::unique_ptr<xkb_keymap, KeymapDeleter>;

Context NewContext() {
    return Context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
}

// XKBLAYOUT / XKBVARIANT of the system's keyboard configuration (the first layout of a list).
void ReadSystemKeyboardFile(std::string& layout, std::string& variant) {
    std::ifstream in("/etc/default/keyboard");
    std::string line;
    // Takes the text after '=', drops one pair of surrounding quotes and cuts at the first comma:
    // "us,de" in quotes becomes us. Without a comma, find returns npos and substr keeps the whole
    // value.
    auto valueOf = [](const std::string& l, size_t at) {
        std::string v = l.substr(at);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) // quoted
            v = v.substr(1, v.size() - 2);
        return v.substr(0, v.find(','));
    };
    while (std::getline(in, line)) {
        // A match at position 0 is required, so commented-out lines are ignored. The offsets 10
        // and 11 are the prefix lengths, and a repeated setting overrides the earlier one. If the
        // file cannot be opened, both strings stay as they were.
        if (line.rfind("XKBLAYOUT=", 0) == 0)
            layout = valueOf(line, 10);
        else if (line.rfind("XKBVARIANT=", 0) == 0)
            variant = valueOf(line, 11);
    }
}

} // namespace

std::unique_ptr<IKeyboardLayout> CreateX11KeyboardLayout(const char* display) {
    xcb_connection_t* conn = xcb_connect(display, nullptr);
    if (conn == nullptr)
        return nullptr;
    std::unique_ptr<IKeyboardLayout> result;
    Context ctx = NewContext();
    // xcb_connect reports failure through the state of the connection it returns, so that state is
    // tested before any XKB request is sent.
    if (!xcb_connection_has_error(conn) && ctx &&
        xkb_x11_setup_xkb_extension(conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                    XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)) {
        const int32_t device = xkb_x11_get_core_keyboard_device_id(conn);
        Keymap keymap(device >= 0 ? xkb_x11_keymap_new_from_device(ctx.get(), conn, device, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                  : nullptr);
        if (keymap) {
            xkb_state* state = xkb_x11_state_new_from_device(keymap.get(), conn, device);
            // The effective group is read once from the device state; without a state the first
            // group is used.
            const xkb_layout_index_t group = state ? xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE) : 0;
            if (state)
                xkb_state_unref(state);
            result = std::make_unique<XkbKeyboardLayout>(keymap.get(), group);
        }
    }
    // Reached on failure as well, since a connection in an error state must also be released. The
    // result holds only its own table and outlives the connection.
    xcb_disconnect(conn);
    return result;
}

// Group 0 is used because no live state exists here; if layout is a comma-separated list, only its
// first entry counts.
std::unique_ptr<IKeyboardLayout> CreateNamedKeyboardLayout(const char* layout, const char* variant) {
    Context ctx = NewContext();
    if (!ctx)
        return nullptr;
    xkb_rule_names names{};
    names.layout = layout;
    names.variant = variant;
    Keymap keymap(xkb_keymap_new_from_names(ctx.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return nullptr;
    return std::make_unique<XkbKeyboardLayout>(keymap.get(), 0);
}

// Tries the sources in order and moves on when one is unset or yields no keymap, ending with the
// US table, so callers always get an object.
std::unique_ptr<IKeyboardLayout> CreateSystemKeyboardLayout() {
    const char* display = std::getenv("DISPLAY");
    if (display != nullptr && display[0] != '\0')
        if (auto layout = CreateX11KeyboardLayout(display))
            return layout;
    std::string layout, variant;
    // Layout and variant come from the same source: the variant variable is read only when the
    // layout variable is set, so it is never combined with a layout from the file.
    if (const char* env = std::getenv("XKB_DEFAULT_LAYOUT"); env != nullptr && env[0] != '\0') {
        layout = env;
        if (const char* v = std::getenv("XKB_DEFAULT_VARIANT"))
            variant = v;
    } else {
        ReadSystemKeyboardFile(layout, variant);
    }
    if (!layout.empty())
        if (auto named = CreateNamedKeyboardLayout(layout.c_str(), variant.c_str()))
            return named;
    return std::make_unique<UsKeyboardLayout>();
}

} // namespace pl
