/*
 * Turns key codes into names and Windows virtual keys into key codes. KeyName finds the name of a
 * code, and KeyDisplayText passes that name to the language lookup to get the text shown.
 * VirtualKeyToUsage finds a virtual key's row in VirtualKeyTable, then uses the row's scan code
 * column to correct the result for the active keyboard layout. Everything here is constant data
 * and lookups without state, so the calls need no order.
 */
#include "buttons/key_codes.h"

namespace pl {

namespace {

// The name is a lookup key for the language texts, so changing one here also needs the matching
// language entry.
struct NameRow {
    uint8_t code;
    const char* name;
};

// Key codes 4..39 follow from their position; the rest are listed.
// clang-format off
constexpr const char* kLetterNames[26] = {
    "key_A", "key_B", "key_C", "key_D", "key_E", "key_F", "key_G", "key_H", "key_I", "key_J", "key_K", "key_L", "key_M",
    "key_N", "key_O", "key_P", "key_Q", "key_R", "key_S", "key_T", "key_U", "key_V", "key_W", "key_X", "key_Y", "key_Z"};
// The order follows the key codes, where 1 comes first and 0 last, so 0 stands at index 9.
constexpr const char* kDigitNames[10] = {"key_1", "key_2", "key_3", "key_4", "key_5",
                                         "key_6", "key_7", "key_8", "key_9", "key_0"};

// Codes here have gaps, so rows are searched by value and their order is free. Names may repeat:
// 49 and 100 share one, so a name can't be turned back into a single code.
constexpr NameRow kNames[] = {
    {40, "key_Enter"}, {41, "key_Esc"}, {42, "key_BackSpace"}, {43, "key_Tab"}, {44, "key_Space"},
    {45, "key_-"}, {46, "key_="}, {47, "key_["}, {48, "key_]"}, {49, "key_Xiexian"}, {50, "\xEF\xBF\xA5"},
    {51, "key_;"}, {52, "key_'"}, {53, "key_`"}, {54, "key_,"}, {55, "key_."}, {56, "key_/"},
    {57, "key_Caplk"}, {58, "key_F1"}, {59, "key_F2"}, {60, "key_F3"}, {61, "key_F4"}, {62, "key_F5"},
    {63, "key_F6"}, {64, "key_F7"}, {65, "key_F8"}, {66, "key_F9"}, {67, "key_F10"}, {68, "key_F11"},
    {69, "key_F12"}, {70, "key_Print Scr"}, {71, "key_Scroll Lock"}, {72, "key_Pause"}, {73, "key_Insert"},
    {74, "key_Home"}, {75, "key_Page Up"}, {76, "key_Delete"}, {77, "key_End"}, {78, "key_Page Down"},
    {79, "key_Right"}, {80, "key_Left"}, {81, "key_Down"}, {82, "key_Up"}, {83, "key_Num Lock"},
    {84, "key_Num_/"}, {85, "key_Num_*"}, {86, "key_Num_-"}, {87, "key_Num_+"}, {88, "key_Num_Enter"},
    {89, "key_Num_1"}, {90, "key_Num_2"}, {91, "key_Num_3"}, {92, "key_Num_4"}, {93, "key_Num_5"},
    {94, "key_Num_6"}, {95, "key_Num_7"}, {96, "key_Num_8"}, {97, "key_Num_9"}, {98, "key_Num_0"},
    {99, "key_Num_."}, {100, "key_Xiexian"}, {101, "key_App"}, {130, "Sleep"}, {136, "Kana/Roma"},
    {221, "`"}, {224, "key_LCtrl"}, {225, "key_LShift"}, {226, "key_LAlt"}, {227, "key_LWin"},
    {228, "key_RCtrl"}, {229, "key_RShift"}, {230, "key_RAlt"}, {231, "key_RWin"}, {240, "L_Button"},
    {241, "R_Button"}, {242, "M_Button"}, {243, "Backward_Button"}, {244, "Forward_Button"},
    {248, "Scroll_Up"}, {249, "Scroll_Down"},
};
// clang-format on

} // namespace

// clang-format off
const std::array<VirtualKeyRow, 111> VirtualKeyTable = {{
    // Letters A..Z
    {0x41, 4, 0x1E}, {0x42, 5, 0x30}, {0x43, 6, 0x2E}, {0x44, 7, 0x20}, {0x45, 8, 0x12}, {0x46, 9, 0x21},
    {0x47, 10, 0x22}, {0x48, 11, 0x23}, {0x49, 12, 0x17}, {0x4A, 13, 0x24}, {0x4B, 14, 0x25}, {0x4C, 15, 0x26},
    {0x4D, 16, 0x32}, {0x4E, 17, 0x31}, {0x4F, 18, 0x18}, {0x50, 19, 0x19}, {0x51, 20, 0x10}, {0x52, 21, 0x13},
    {0x53, 22, 0x1F}, {0x54, 23, 0x14}, {0x55, 24, 0x16}, {0x56, 25, 0x2F}, {0x57, 26, 0x11}, {0x58, 27, 0x2D},
    {0x59, 28, 0x15}, {0x5A, 29, 0x2C},
    // Digits 1..9, 0
    {0x31, 30, 0x02}, {0x32, 31, 0x03}, {0x33, 32, 0x04}, {0x34, 33, 0x05}, {0x35, 34, 0x06}, {0x36, 35, 0x07},
    {0x37, 36, 0x08}, {0x38, 37, 0x09}, {0x39, 38, 0x0A}, {0x30, 39, 0x0B},
    // Enter, Esc, Backspace, Tab, Space
    {0x0D, 40, 0x1C}, {0x1B, 41, 0x01}, {0x08, 42, 0x0E}, {0x09, 43, 0x0F}, {0x20, 44, 0x39},
    // - = [ ] backslash
    {0xBD, 45, 0x0C}, {0xBB, 46, 0x0D}, {0xDB, 47, 0x1A}, {0xDD, 48, 0x1B}, {0xDC, 49, 0x2B},
    // ; ' ` , . /
    {0xBA, 51, 0x27}, {0xDE, 52, 0x28}, {0xC0, 53, 0x29}, {0xBC, 54, 0x33}, {0xBE, 55, 0x34}, {0xBF, 56, 0x35},
    // Caps Lock
    {0x14, 57, 0x3A},
    // F1..F12
    {0x70, 58, 0x3B}, {0x71, 59, 0x3C}, {0x72, 60, 0x3D}, {0x73, 61, 0x3E}, {0x74, 62, 0x3F}, {0x75, 63, 0x40},
    {0x76, 64, 0x41}, {0x77, 65, 0x42}, {0x78, 66, 0x43}, {0x79, 67, 0x44}, {0x7A, 68, 0x57}, {0x7B, 69, 0x58},
    // Print Screen, Scroll Lock, Pause
    {0x2C, 70, 0}, {0x91, 71, 0}, {0x13, 72, 0},
    // Insert, Home, Page Up, Delete, End, Page Down
    {0x2D, 73, 0}, {0x24, 74, 0}, {0x21, 75, 0}, {0x2E, 76, 0}, {0x23, 77, 0}, {0x22, 78, 0},
    // Right, Left, Down, Up
    {0x27, 79, 0}, {0x25, 80, 0}, {0x28, 81, 0}, {0x26, 82, 0},
    // Num Lock; keypad divide, multiply, subtract, add, separator
    {0x90, 83, 0}, {0x6F, 84, 0}, {0x6A, 85, 0}, {0x6D, 86, 0}, {0x6B, 87, 0}, {0x6C, 88, 0},
    // Keypad 1..5, 7, 6, 8, 9, 0, decimal
    {0x61, 89, 0}, {0x62, 90, 0}, {0x63, 91, 0}, {0x64, 92, 0}, {0x65, 93, 0}, {0x67, 95, 0}, {0x66, 94, 0},
    {0x68, 96, 0}, {0x69, 97, 0}, {0x60, 98, 0}, {0x6E, 99, 0},
    // Apps
    {0x5D, 101, 0},
    // Left Ctrl, Shift, Alt, Win; right Ctrl, Shift, Alt, Win
    {0xA2, 224, 0}, {0xA0, 225, 0}, {0xA4, 226, 0}, {0x5B, 227, 0}, {0xA3, 228, 0}, {0xA1, 229, 0},
    {0xA5, 230, 0}, {0x5C, 231, 0},
    // Mouse buttons, then 247 and the wheel
    {0xF0, 240, 0}, {0xF1, 241, 0}, {0xF2, 242, 0}, {0xF3, 243, 0}, {0xF4, 244, 0}, {0xF7, 247, 0}, {0xF8, 248, 0},
}};
// clang-format on

std::string_view KeyName(uint8_t code) {
    // Code 29 gives index 25, "key_Z". The bounds must stay in step with the array's 26 entries.
    if (code >= 4 && code <= 29)
        return kLetterNames[code - 4];
    if (code >= 30 && code <= 39)
        return kDigitNames[code - 30];
    for (const NameRow& r : kNames)
        if (r.code == code)
            return r.name;
    // Codes without a name, such as 0 or 247, give an empty view, which KeyDisplayText tests for.
    return {};
}

// A code without a name gives empty text and never reaches the language lookup.
std::string KeyDisplayText(uint8_t code, const ITextLookup& texts) {
    const std::string_view name = KeyName(code);
    return name.empty() ? std::string() : texts.GetText(name);
}

// The result pairs a found flag with the key code, so an unknown key can be told apart from a real
// code.
KeyCodeLookup VirtualKeyToUsage(int vk, const IKeyboardLayout& layout) {
    const VirtualKeyRow* row = nullptr;
    for (const VirtualKeyRow& r : VirtualKeyTable)
        if (r.virtualKey == vk) {
            row = &r;
            break;
        }
    if (!row)
        return {false, 0};
    uint8_t k = row->keyCode;
    // Only codes 4 to 69 have scan codes in the table. The navigation, keypad, modifier and mouse
    // rows hold 0 there, so their code is returned as listed, whatever the layout.
    if (k < 4 || k > 69)
        return {true, k};
    // Follow the physical key: the key code of the US key at the position that typed vk.
    const int scan = layout.ScanCodeOfVirtualKey(vk);
    // On a German layout the Y key sits where a US keyboard has Z. Virtual key 0x59 first gives
    // code 28, but its scan code 0x2C matches the row of 0x5A, so the result is 29. When the
    // layout gives 0, or a scan code that no row has, the code from the first search stays.
    if (scan != 0) {
        for (const VirtualKeyRow& r : VirtualKeyTable)
            if (r.scanCode != 0 && r.scanCode == scan) {
                k = r.keyCode;
                break;
            }
    }
    return {true, k};
}

} // namespace pl
