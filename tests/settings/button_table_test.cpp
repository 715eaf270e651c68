/*
 * Checks how a profile's buttons become the bytes a device receives. EncodeButtonTable turns a
 * profile and a configuration into one image: a 128-byte table with four bytes for each slot,
 * blocks for macros and guns, and twelve colour bytes. The block encoders are also tested alone,
 * on a ButtonData filled by the helpers here, because their output depends on delays, movement and
 * the room left. SendButtonTable sends the image through a ReportChannel to a RecordingDevice,
 * whose log shows the order of announcements, frames and waits.
 */
#include <gtest/gtest.h>

#include "settings/button_table.h"
#include "upload_fixture.h"

using namespace pl;
using namespace pl::test;

namespace {
// Slots count from 0, so slot 31 takes bytes 124 to 127, the end of the table.
TableEntry Entry(const ButtonTableImage& img, int slot) {
    return {img.table[4 * slot], img.table[4 * slot + 1], img.table[4 * slot + 2], img.table[4 * slot + 3]};
}

MacroAction Action(int kind, int code, int delay, int x = 0, int y = 0) {
    MacroAction a{};
    a.kind = static_cast<uint8_t>(kind);
    a.code = static_cast<uint8_t>(code);
    a.delay = static_cast<uint16_t>(delay);
    a.x = x;
    a.y = y;
    return a;
}

// The list must fit the 40 places of macroActions; tests of larger counts set itemCount
// themselves.
void MakeMacro(ButtonData& b, std::initializer_list<MacroAction> actions, int loops = 1, int repeat = 0) {
    b.actionCode = 22;
    b.repeatMode = repeat;
    b.itemParam = loops;
    b.itemCount = static_cast<uint16_t>(actions.size());
    int i = 0;
    for (const MacroAction& a : actions)
        b.macroActions[i++] = a;
}

// Fills every bullet place whatever the count, so a count beyond kMaxGunBullets (250 in one test)
// changes itemCount but writes no further.
void MakeGun(ButtonData& b, int bullets, int x, int y, int delay, int32_t colour = 255) {
    b.actionCode = 121;
    b.itemCount = static_cast<uint16_t>(bullets);
    b.gunColor = colour;
    for (int i = 0; i < kMaxGunBullets; ++i)
        b.gunBullets[i] = GunBullet{x, y, 0, static_cast<uint16_t>(delay)};
}

std::vector<uint8_t> Head(const DeviceBlock& block, std::size_t n) {
    return {block.begin(), block.begin() + n};
}
} // namespace

TEST(DeviceFunctionTable, RowsAndMissingCodes) {
    EXPECT_EQ(DeviceFunctionRow(1), (TableEntry{0x01, 0x00, 0xF0, 0x00}));
    EXPECT_EQ(DeviceFunctionRow(9), (TableEntry{0x0A, 0xF0, 0x32, 0x02}));
    EXPECT_EQ(DeviceFunctionRow(64), (TableEntry{0x03, 0x00, 0x83, 0x01}));
    EXPECT_EQ(DeviceFunctionRow(113), (TableEntry{0x07, 0x00, 0x04, 0x02}));
    EXPECT_EQ(DeviceFunctionRow(116), (TableEntry{0x08, 0x00, 0x03, 0x00}));
    // A code without a row gives four zeros. 121, the gun's code, is one of them: a gun's entry is
    // made from its number instead.
    EXPECT_EQ(DeviceFunctionRow(15), (TableEntry{0, 0, 0, 0}));
    EXPECT_EQ(DeviceFunctionRow(121), (TableEntry{0, 0, 0, 0}));
    int rows = 0;
    for (int c = 0; c < 256; ++c)
        rows += HasDeviceFunctionRow(static_cast<uint8_t>(c));
    EXPECT_EQ(rows, 61);
}

TEST(ButtonTable, NewProfile) {
    const ButtonTableImage img = EncodeButtonTable(NewProfile(3325), ProfileButtonsConfig(3325));
    EXPECT_EQ(Entry(img, 0), (TableEntry{0x01, 0x00, 0xF0, 0x00}));
    for (int s = 7; s <= 13; ++s)
        EXPECT_EQ(Entry(img, s), (TableEntry{0, 0, 0, 0})) << s;
    EXPECT_EQ(Entry(img, 16), (TableEntry{0x0C, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Entry(img, 31), (TableEntry{0x04, 0x00, 0x02, 0x00}));
    EXPECT_TRUE(img.macroBlocks.empty());
    EXPECT_TRUE(img.gunBlocks.empty());
    EXPECT_EQ(img.gunColors, (std::array<uint8_t, 12>{0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    RecordingDevice dev;
    ReportChannel rc(dev, LinkKey{}, dev);
    EXPECT_EQ(SendButtonTable(rc, NewProfile(3325), ProfileButtonsConfig(3325)), 1);
    const auto lines = Lines(dev);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.rfind("set 13", 0) == 0; }),
              0);
    // The log ends with a wait, so the last write is the line before it: the twelve colour bytes,
    // filled up with zeros to the 32 of a frame.
    EXPECT_EQ(lines[lines.size() - 2], "write ff 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                                       "00 00 00 00 00 00 00 00 00 00 00");
    // The last byte brings the sum of the eight to 0xFF: 0x12 + 0x01 + 0x40 = 0x53, and 0xFF -
    // 0x53 = 0xAC. 0x40 equals the 64 bytes of the two frames that follow.
    EXPECT_EQ(lines[0], "set 12 01 40 00 00 00 00 ac");
    EXPECT_EQ(lines[2],
              "write 01 00 f0 00 01 00 f1 00 01 00 f2 00 01 00 f4 00 01 00 f3 00 07 00 01 00 07 00 02 00 "
              "00 00 00 00");
}

TEST(ButtonTable, ParametersOfShortcutFireClickMacroAndGun) {
    ProfileData p = NewProfile(3325);
    p.buttons[1].actionCode = 21;
    p.buttons[1].shortcutModifiers = 1;
    p.buttons[1].shortcutKey = 0x06;
    p.buttons[2].actionCode = 10;
    p.buttons[2].fireTime = 5;
    p.buttons[2].fireDelay = 2;
    MakeMacro(p.buttons[3], {Action(1, 4, 100)}, 1, 2);
    MakeMacro(p.buttons[9], {Action(1, 5, 100)}, 1, 0);
    MakeMacro(p.buttons[20], {Action(1, 6, 100)}, 1, 1);
    MakeGun(p.buttons[16], 3, 0, 0, 30, 0x00332211);
    MakeGun(p.buttons[30], 3, 0, 0, 30, 0x00665544);
    const ButtonTableImage img = EncodeButtonTable(p, ProfileButtonsConfig(3325));
    EXPECT_EQ(Entry(img, 1), (TableEntry{0x00, 0x01, 0x06, 0x00}));
    EXPECT_EQ(Entry(img, 2), (TableEntry{0x0A, 0xF0, 0x02, 0x05}));
    // The second byte is the repeat mode, the third the macro's number. Numbers follow slot order
    // from 1, whatever the gaps: slots 3, 9 and 20 get 1, 2 and 3.
    EXPECT_EQ(Entry(img, 3), (TableEntry{0x09, 0x02, 0x01, 0x00}));
    EXPECT_EQ(Entry(img, 9), (TableEntry{0x09, 0x00, 0x02, 0x00}));
    EXPECT_EQ(Entry(img, 20), (TableEntry{0x09, 0x01, 0x03, 0x00}));
    // Guns are counted apart from macros, and their numbers start at 4.
    EXPECT_EQ(Entry(img, 16), (TableEntry{0x08, 0x00, 0x04, 0x00}));
    EXPECT_EQ(Entry(img, 30), (TableEntry{0x08, 0x00, 0x05, 0x00}));
    ASSERT_EQ(img.macroBlocks.size(), 3u);
    EXPECT_EQ(img.macroBlocks[1][3], 5); // macro 2 is slot 9's
    ASSERT_EQ(img.gunBlocks.size(), 2u);
    // Each gun's colour takes three bytes from index 3 on, low byte first: 0x00332211 becomes 11
    // 22 33.
    EXPECT_EQ(img.gunColors,
              (std::array<uint8_t, 12>{0xFF, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0, 0, 0}));
}

TEST(ButtonTable, ConfigurationOverridesTheProfile) {
    ProfileData p = NewProfile(3325);
    MakeGun(p.buttons[5], 2, 1, 1, 10);
    // No BUTTON section: every entry is zero, whatever the profile holds.
    Config none;
    none.SensorId = 3325;
    ButtonTableImage img = EncodeButtonTable(p, none);
    EXPECT_EQ(img.table, (std::array<uint8_t, 128>{}));
    // An overridden gun slot still takes gun number 0, its colour and its blocks.
    EXPECT_EQ(img.gunBlocks.size(), 1u);
    EXPECT_EQ(img.gunColors[3], 0xFF);

    Config cfg = ProfileButtonsConfig(3325);
    // The first four bytes become the entry as they stand.
    const uint8_t fixed[5] = {0x01, 0x02, 0x03, 0x04, 0x00};
    std::copy(fixed, fixed + 5, cfg.buttonOverride[4]);
    img = EncodeButtonTable(p, cfg);
    EXPECT_EQ(Entry(img, 4), (TableEntry{1, 2, 3, 4}));
    EXPECT_EQ(Entry(img, 5), (TableEntry{0x08, 0x00, 0x04, 0x00}));
}

TEST(MacroBlock, ActionForms) {
    // The top bit of the first byte marks kind 2 (0x0B becomes 0x8B), which leaves seven bits for
    // the delay: 127, reached at 1270. From 1271 on, 00 01 and q follow, with q = delay / 20, high
    // byte first, and the first byte holds t = (delay - 20q + 5) / 10. For 1271, q = 63 (0x3F) and
    // t = (1271 - 1260 + 5) / 10 = 1. Kind 7 leaves its own pair zero but still gets those four
    // bytes.
    const struct {
        MacroAction a;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {Action(1, 0x04, 100), {0x0B, 0x04}},
        {Action(2, 0x04, 100), {0x8B, 0x04}},
        {Action(0, 246, 10, -5, 127), {0x01, 0xFA, 0xFB, 0x7F}},
        {Action(3, 0x07, 40), {0x04, 0x07}},
        {Action(1, 240, 1270), {0x7F, 0xF0}},
        {Action(1, 0x04, 1271), {0x01, 0x04, 0x00, 0x01, 0x00, 0x3F}},
        {Action(2, 0x04, 1271), {0x81, 0x04, 0x00, 0x01, 0x00, 0x3F}},
        {Action(0, 246, 1280, 2, -2), {0x00, 0xFA, 0x02, 0xFE, 0x00, 0x01, 0x00, 0x40}},
        {Action(7, 0x04, 1290), {0x00, 0x00, 0x00, 0x01, 0x00, 0x40}},
        {Action(1, 0x04, 65535), {0x02, 0x04, 0x00, 0x01, 0x0C, 0xCC}},
    };
    for (const auto& c : cases) {
        ButtonData b{};
        // Two different bytes in the loop count show that it is stored high byte first.
        MakeMacro(b, {c.a}, 0x0102);
        const DeviceBlock block = EncodeMacroBlock(b);
        std::vector<uint8_t> expected = {0x01, 0x02};
        expected.insert(expected.end(), c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(Head(block, expected.size()), expected)
            << "delay " << c.a.delay << " kind " << int(c.a.kind);
        EXPECT_TRUE(
            std::all_of(block.begin() + expected.size(), block.end(), [](uint8_t v) { return v == 0; }));
    }
    ButtonData two{};
    MakeMacro(two, {Action(1, 0x04, 100), Action(2, 0x04, 100)});
    EXPECT_EQ(Head(EncodeMacroBlock(two), 6), (std::vector<uint8_t>{0x00, 0x01, 0x0B, 0x04, 0x8B, 0x04}));
    ButtonData empty{};
    // Without items not even the loop count is written.
    empty.itemParam = 5;
    EXPECT_EQ(EncodeMacroBlock(empty), DeviceBlock{});
}

TEST(MacroBlock, NeverPastTheBlockCutAfterTheLastWholeAction) {
    ButtonData b{};
    b.actionCode = 22;
    b.itemParam = 1;
    b.itemCount = 40;
    for (auto& a : b.macroActions)
        a = Action(0, 246, 10, 1, 1);
    EXPECT_EQ(MacroActionsThatFit(b), 31); // 2 + 31 x 4 = 126
    DeviceBlock block = EncodeMacroBlock(b);
    // Byte 125 is the y of the 31st move. Two bytes are left, too few for another move of four, so
    // they stay zero.
    EXPECT_EQ(block[126], 0);
    EXPECT_EQ(block[125], 1);

    for (auto& a : b.macroActions)
        a = Action(0, 246, 2000, 1, 1);
    EXPECT_EQ(MacroActionsThatFit(b), 15); // 2 + 15 x 8 = 122; a 16th needs 130

    // 30 short moves (122 bytes) and a long press (6) fill the block exactly; the next is left out.
    for (int i = 0; i < 30; ++i)
        b.macroActions[i] = Action(0, 246, 10, 1, 1);
    b.macroActions[30] = Action(1, 4, 2000);
    b.macroActions[31] = Action(2, 4, 10);
    b.itemCount = 32;
    EXPECT_EQ(MacroActionsThatFit(b), 31);
    block = EncodeMacroBlock(b);
    EXPECT_EQ(block[122], 0x00); // t of the long press: (2000 - 2000 + 5) / 10
    EXPECT_EQ(block[127], 100);  // q = 100, low byte last

    // A foreign count above 40 reads only the 40 actions.
    b.itemCount = 500;
    for (auto& a : b.macroActions)
        a = Action(1, 4, 10);
    // 2 + 40 x 2 = 82 bytes, so here the array sets the limit and not the block.
    EXPECT_EQ(MacroActionsThatFit(b), 40);
}

TEST(GunBlocks, BulletFormsAndTheLinkToTheSecondBlock) {
    ButtonData b{};
    MakeGun(b, 2, -2, 5, 40);
    // A bullet that moves takes 8 bytes; one that doesn't leaves out 00 FA, x and y and takes 4.
    // The two end at 2 + 8 + 4 = 14.
    b.gunBullets[1] = GunBullet{0, 0, 0, 30};
    GunBlocks blocks = EncodeGunBlocks(b, 0);
    EXPECT_EQ(Head(blocks.first, 14), (std::vector<uint8_t>{0x00, 0x01, 0x05, 0xF0, 0x00, 0xFA, 0xFE, 0x05,
                                                            0x81, 0xF0, 0x03, 0xF0, 0x81, 0xF0}));
    EXPECT_EQ(blocks.first[14], 0);
    EXPECT_EQ(blocks.second, DeviceBlock{});

    MakeGun(b, 16, 1, 1, 10);
    blocks = EncodeGunBlocks(b, 0);
    // Fifteen moving bullets end at 2 + 15 x 8 = 122, so the 16th goes to the second block and the
    // link takes the next two bytes. Its first byte is the number under which the second block is
    // announced: 6 for gun 0, as in "set 13 06" below, and 10 for gun 2.
    EXPECT_EQ(blocks.first[122], 0x06);
    EXPECT_EQ(blocks.first[123], 0xFE);
    EXPECT_EQ(Head(blocks.second, 11),
              (std::vector<uint8_t>{0x00, 0x01, 0x01, 0xF0, 0x00, 0xFA, 0x01, 0x01, 0x81, 0xF0, 0x00}));
    blocks = EncodeGunBlocks(b, 2);
    EXPECT_EQ(blocks.first[122], 0x0A);

    // 30 full bullets fill both blocks without running past them; a foreign count stops at 30.
    MakeGun(b, 250, 1, 1, 10);
    blocks = EncodeGunBlocks(b, 0);
    EXPECT_EQ(Head(blocks.second, 2), (std::vector<uint8_t>{0x00, 0x01}));
    // The 30th bullet ends here, and no link follows it.
    EXPECT_EQ(blocks.second[121], 0xF0);
    EXPECT_EQ(blocks.second[122], 0x00);
}

TEST(ButtonTable, FourthMacroAndGunKeepTheirRowsButGetNoBlock) {
    ProfileData p = NewProfile(3325);
    // Key codes and gun colours equal their slot numbers, so the bytes checked below tell whose
    // block or colour they are.
    for (int s : {3, 4, 9, 10})
        MakeMacro(p.buttons[s], {Action(1, static_cast<uint8_t>(s), 100)});
    for (int s : {7, 8, 11, 12})
        MakeGun(p.buttons[s], 1, 0, 0, 10, s);
    const ButtonTableImage img = EncodeButtonTable(p, ProfileButtonsConfig(3325));
    // The fourth macro's number falls to 0, while the fourth gun's counts on: 4 + 3 = 7.
    EXPECT_EQ(Entry(img, 10), (TableEntry{0x09, 0x00, 0x00, 0x00}));
    EXPECT_EQ(Entry(img, 12), (TableEntry{0x08, 0x00, 0x07, 0x00}));
    ASSERT_EQ(img.macroBlocks.size(), 3u);
    EXPECT_EQ(img.macroBlocks[2][3], 9); // the third block holds the third macro, not the fourth
    ASSERT_EQ(img.gunBlocks.size(), 3u);
    EXPECT_EQ(img.gunColors, (std::array<uint8_t, 12>{0xFF, 0, 0, 7, 0, 0, 8, 0, 0, 11, 0, 0}));
}

TEST(SendButtonTable, SendPassOrderAndWaits) {
    ProfileData p = NewProfile(3325);
    MakeMacro(p.buttons[3], {Action(1, 4, 100)});
    MakeMacro(p.buttons[4], {Action(1, 5, 100)});
    // 20 moving bullets are more than the 15 of one block, so both of the gun's blocks are sent.
    MakeGun(p.buttons[9], 20, 1, 1, 10);
    RecordingDevice dev;
    ReportChannel rc(dev, LinkKey{}, dev);
    SendButtonTable(rc, p, ProfileButtonsConfig(3325));
    std::vector<std::string> expected;
    auto announce = [&](const std::string& set, int frames) {
        expected.push_back(set);
        expected.push_back("wait 10");
        for (int f = 0; f < frames; ++f) {
            expected.push_back("write");
            expected.push_back("wait 10");
        }
    };
    announce("set 12 01", 2);
    announce("set 12 02", 2);
    announce("set 13 01", 4);
    announce("set 13 02", 4);
    announce("set 13 05", 4);
    announce("set 13 06", 4);
    announce("set 10 03", 1);
    EXPECT_EQ(Outline(dev), expected);
    // The table and the colours take 8 transfers, three announcements and five frames. A block
    // takes 5, one announcement and four frames: 10 for the two macros and 10 for the gun's two
    // blocks.
    EXPECT_EQ(dev.transfers, 8 + 5 * 2 + 10 * 1);
    EXPECT_EQ(SumOfWaits(dev), 10 * dev.transfers);
    const auto lines = Lines(dev);
    EXPECT_EQ(lines[12], "set 13 01 80 00 00 00 00 6b");
}
