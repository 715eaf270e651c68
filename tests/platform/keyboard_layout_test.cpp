// The keyboard layout from real XKB keymaps: by name, and from a private Xvfb's keymap.
#include <gtest/gtest.h>

#include <cstdlib>

#include "buttons/key_codes.h"
#include "platform/keyboard_layout.h"
#include "tests/hook/xvfb_server.h"

namespace pl {
namespace {

uint8_t KeyCodeOf(int vk, const IKeyboardLayout& layout) {
    return VirtualKeyToUsage(vk, layout).keyCode;
}

TEST(XkbKeyboardLayout, UsKeymapGivesTheUsTable) {
    auto us = CreateNamedKeyboardLayout("us", "");
    ASSERT_NE(us, nullptr);
    UsKeyboardLayout table;
    int compared = 0;
    for (int vk = 1; vk < 256; ++vk) {
        if (table.ScanCodeOfVirtualKey(vk) == 0)
            continue; // the table holds the main block only; the keymap knows keypad and modifiers too
        EXPECT_EQ(us->ScanCodeOfVirtualKey(vk), table.ScanCodeOfVirtualKey(vk)) << std::hex << vk;
        ++compared;
    }
    EXPECT_EQ(compared, 65);
}

TEST(XkbKeyboardLayout, KeysFollowTheirPositionInOtherLayouts) {
    struct Case {
        const char* layout;
        int vk;
        uint8_t keyCode;
    };
    const Case cases[] = {
        {"fr", 0x41, 20}, // A is typed by the key in the US Q position
        {"fr", 0x51, 4},  // ... and Q by the US A position
        {"fr", 0x5A, 26}, // Z on the US W position
        {"fr", 0x4D, 51}, // M where the US has ';'
        {"fr", 0x31, 30}, // digits stay on the number row (shifted there)
        {"fr", 0xBC, 16}, // comma on the US M position
        {"de", 0x5A, 28}, // Z and Y swap
        {"de", 0x59, 29},
        {"fr", 0xA2, 224}, // outside the main block: no layout asked
    };
    for (const Case& c : cases) {
        auto layout = CreateNamedKeyboardLayout(c.layout, "");
        ASSERT_NE(layout, nullptr) << c.layout;
        EXPECT_EQ(KeyCodeOf(c.vk, *layout), c.keyCode) << c.layout << " vk " << std::hex << c.vk;
    }
    EXPECT_EQ(CreateNamedKeyboardLayout("no-such-layout", ""), nullptr);
}

TEST(XkbKeyboardLayout, SystemLayoutFollowsTheDisplaysKeymap) {
    test::XvfbServer server;
    ASSERT_TRUE(server.Start()) << server.Error();
    ASSERT_EQ(std::system(("setxkbmap -display " + server.Display() + " fr").c_str()), 0);
    setenv("DISPLAY", server.Display().c_str(), 1);
    auto system = CreateSystemKeyboardLayout();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(KeyCodeOf(0x41, *system), 20);

    ASSERT_EQ(std::system(("setxkbmap -display " + server.Display() + " us").c_str()), 0);
    EXPECT_EQ(KeyCodeOf(0x41, *CreateX11KeyboardLayout(nullptr)), 4) << "a new layout sees the change";
    server.Stop();
    // Its number may already belong to another test's server: never connect to it again.
    unsetenv("DISPLAY");

    // No display: the layout the session names, else the US table.
    EXPECT_EQ(CreateX11KeyboardLayout(nullptr), nullptr);
    setenv("XKB_DEFAULT_LAYOUT", "fr", 1);
    EXPECT_EQ(KeyCodeOf(0x41, *CreateSystemKeyboardLayout()), 20);
    unsetenv("XKB_DEFAULT_LAYOUT");
}

} // namespace
} // namespace pl
