/*
 * Checks the 8-bit key codes from three sides: the name each code gets, the shape of the virtual
 * key table, and the conversion from a virtual key to a key code. The conversion takes its layout
 * as an argument, so small fake layouts stand in for a real keyboard and the tests need no system
 * state. Names and table rows are also compared with each other, so a change to one can fail a
 * test of the other.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "buttons/key_codes.h"
#include "platform/keyboard_layout.h"

using namespace pl;

namespace {
// A French (AZERTY) layout for the letters that move: the virtual key A comes from the key in the
// US Q position, Q from the US A position, Z and W swap likewise; M sits where US has ';'.
class FrenchLayout final : public IKeyboardLayout {
  public:
    // Looks in the map of moved keys first and leaves every other key to the US layout, so 0x42
    // still converts as on a US keyboard.
    int ScanCodeOfVirtualKey(int vk) const override {
        static const std::map<int, int> moved = {{0x41, 0x10}, {0x51, 0x1E}, {0x5A, 0x11},
                                                 {0x57, 0x2C}, {0x4D, 0x27}, {0xDC, 0x56}};
        auto it = moved.find(vk);
        return it != moved.end() ? it->second : us_.ScanCodeOfVirtualKey(vk);
    }

  private:
    UsKeyboardLayout us_;
};

// Reports no scan code for every key, which forces the conversion to fall back on the key code in
// the virtual key's own row.
class NoScanCodes final : public IKeyboardLayout {
  public:
    int ScanCodeOfVirtualKey(int) const override { return 0; }
};

// Marks text that went through the lookup. Code 246 has no name and must give "", not "<>", so an
// empty name may not reach the result through the lookup.
class BracketText final : public ITextLookup {
  public:
    std::string GetText(std::string_view key) const override { return "<" + std::string(key) + ">"; }
};
} // namespace

TEST(KeyName, NameTable) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {4, "key_A"},
        {29, "key_Z"},
        {30, "key_1"},
        {38, "key_9"},
        {39, "key_0"},
        {40, "key_Enter"},
        {49, "key_Xiexian"},
        {100, "key_Xiexian"},
        {50, "\xEF\xBF\xA5"},
        {57, "key_Caplk"},
        {58, "key_F1"},
        {69, "key_F12"},
        {70, "key_Print Scr"},
        {88, "key_Num_Enter"},
        {89, "key_Num_1"},
        {98, "key_Num_0"},
        {99, "key_Num_."},
        {101, "key_App"},
        {130, "Sleep"},
        {136, "Kana/Roma"},
        {221, "`"},
        {224, "key_LCtrl"},
        {231, "key_RWin"},
        {240, "L_Button"},
        {244, "Forward_Button"},
        {248, "Scroll_Up"},
        {249, "Scroll_Down"},
        {0, ""},
        {3, ""},
        {102, ""},
        {245, ""},
        {246, ""},
        {247, ""},
        {255, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyName(static_cast<uint8_t>(c.code)), c.name) << c.code;
    BracketText texts;
    EXPECT_EQ(KeyDisplayText(4, texts), "<key_A>");
    EXPECT_EQ(KeyDisplayText(246, texts), "");
}

TEST(VirtualKeyTable, ShapeAndUniqueness) {
    // insert().second is false for a repeated value, so each set doubles as a uniqueness check.
    std::set<int> vks, codes, scans;
    int withScan = 0;
    UsKeyboardLayout us;
    for (const VirtualKeyRow& r : VirtualKeyTable) {
        EXPECT_TRUE(vks.insert(r.virtualKey).second) << int(r.virtualKey);
        EXPECT_TRUE(codes.insert(r.keyCode).second) << int(r.keyCode);
        const bool mainBlock = r.keyCode >= 4 && r.keyCode <= 69;
        EXPECT_EQ(r.scanCode != 0, mainBlock) << int(r.keyCode);
        if (r.scanCode != 0) {
            ++withScan;
            EXPECT_TRUE(scans.insert(r.scanCode).second) << int(r.scanCode);
            // The US layout answers the table's own scan codes, so US key codes map to themselves.
            EXPECT_EQ(us.ScanCodeOfVirtualKey(r.virtualKey), r.scanCode) << int(r.virtualKey);
        }
        // Every captured key has a name except 247.
        EXPECT_EQ(KeyName(r.keyCode).empty(), r.keyCode == 247) << int(r.keyCode);
    }
    // Codes 4 to 69 are 66 values; 50 has no row, which leaves 65 rows with a scan code.
    EXPECT_EQ(withScan, 65);
    // These codes have names in the NameTable test but no row here, so no virtual key leads to
    // them.
    for (int unnamedRow : {50, 100, 130, 136, 221, 249})
        EXPECT_EQ(codes.count(unnamedRow), 0u) << unnamedRow;
}

TEST(VirtualKeyToUsage, FollowsThePhysicalKey) {
    UsKeyboardLayout us;
    FrenchLayout fr;
    NoScanCodes none;
    // Example: on the French layout 0x41 gives scan code 0x10, the US Q position, so the result is
    // 20 and not 4. Values outside one byte, such as 0x1FF and -1, must be reported as not found
    // with code 0.
    const struct {
        int vk;
        const IKeyboardLayout* layout;
        bool found;
        int code;
    } cases[] = {
        {0x41, &us, true, 4},     {0x41, &fr, true, 20},  {0x51, &fr, true, 4},   {0x5A, &fr, true, 26},
        {0x4D, &fr, true, 51},    {0x42, &fr, true, 5},   {0x41, &none, true, 4}, {0x7B, &none, true, 69},
        {0xA2, &none, true, 224}, {0xA2, &fr, true, 224}, {0x11, &us, false, 0},  {0x66, &us, true, 94},
        {0x67, &us, true, 95},    {0xF8, &us, true, 248}, {0xF7, &us, true, 247}, {0x00, &us, false, 0},
        {0x1FF, &us, false, 0},   {-1, &us, false, 0},    {0xDC, &fr, true, 49}, // a scan code the table does
                                                                                 // not know keeps the row's
                                                                                 // code
    };
    for (const auto& c : cases) {
        const KeyCodeLookup r = VirtualKeyToUsage(c.vk, *c.layout);
        EXPECT_EQ(r.found, c.found) << std::hex << c.vk;
        EXPECT_EQ(r.keyCode, c.code) << std::hex << c.vk;
    }
}
