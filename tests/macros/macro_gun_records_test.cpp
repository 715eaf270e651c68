/*
 * Checks the fixed byte layout of macro and gun records and how button slots keep copies of them.
 * The record tests compare the offsets of non-zero bytes, or the raw bytes, with literal lists, so
 * a shifted field fails. The slot tests assign list records to buttons, edit the record and call
 * the update function, because a slot holds its own copy beside the record's index and has to be
 * refreshed. That update also serves deletion when its last argument is true, and its result tells
 * whether the profile index passed in had an affected slot.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "guns/gun_record.h"
#include "macros/macro_record.h"
#include "storage/profile_defaults.h"

using namespace pl;

namespace {
// Reads the record as raw bytes, so padding and unnamed fields count too, and returns the offsets
// in ascending order. An ASCII character stored in 16 bits gives a single offset, that of its low
// byte: "Work" at the start yields 0, 2, 4, 6.
template <typename T> std::vector<int> NonZeroOffsets(const T& record) {
    std::vector<int> out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&record);
    for (int i = 0; i < static_cast<int>(sizeof(T)); ++i)
        if (bytes[i] != 0)
            out.push_back(i);
    return out;
}

std::unique_ptr<ProfileData> NewProfile() {
    auto p = std::make_unique<ProfileData>();
    // Zeroed before the defaults go in, so a field they leave alone is 0. This holds only while
    // ProfileData stays a plain, trivially copyable struct.
    std::memset(p.get(), 0, sizeof *p);
    ApplyProfileDefaults(*p, 3325);
    return p;
}

std::unique_ptr<MacroData> Macro(std::u16string_view name, int actions, int loops) {
    auto m = std::make_unique<MacroData>(NewMacroRecord(u"F", name));
    m->actionCount = static_cast<uint16_t>(actions);
    m->loopCount = static_cast<uint16_t>(loops);
    // Every entry is filled whatever the action count, so that tests can also see entries beyond
    // the count being copied. Entry 3, for instance, gets code 7 and delay 40.
    for (int i = 0; i < kMaxMacroActions; ++i) {
        m->actions[i].code = static_cast<uint8_t>(4 + i);
        m->actions[i].kind = 1;
        m->actions[i].delay = static_cast<uint16_t>(10 * (i + 1));
    }
    return m;
}

std::unique_ptr<GunData> Gun(std::u16string_view name, int bullets) {
    auto g = std::make_unique<GunData>(NewGunRecord(u"F", name));
    g->bulletCount = static_cast<uint8_t>(bullets);
    g->param202 = 3;
    for (int i = 0; i < kMaxGunBullets; ++i)
        g->bullets[i].x = i + 1;
    return g;
}
} // namespace

TEST(MacroRecord, NewRecordAndFolderMarker) {
    const MacroData m = NewMacroRecord(u"Work", u"Hi");
    // Only the two names and loopCount = 1 are non-zero.
    EXPECT_EQ(NonZeroOffsets(m), (std::vector<int>{0, 2, 4, 6, 100, 102, 200}));
    EXPECT_EQ(ReadName(m.folder), u"Work");
    EXPECT_EQ(ReadName(m.name), u"Hi");
    EXPECT_EQ(m.loopCount, 1);

    const MacroData f = NewMacroFolderMarker(u"Work");
    // A marker has neither a name nor a loop count: only the folder text and the flag at 212 are
    // set.
    EXPECT_EQ(NonZeroOffsets(f), (std::vector<int>{0, 2, 4, 6, 212}));
    EXPECT_EQ(f.isFolder, 1);
    // A name too long for a record is shortened to 49 characters with its NUL.
    const MacroData l = NewMacroRecord(std::u16string(60, u'x'), u"n");
    // 49 characters and the NUL make 50 units of two bytes, exactly the 100 bytes in front of the
    // name at offset 100. One more would run into the name.
    EXPECT_EQ(ReadName(l.folder).size(), 49u);
}

TEST(MacroRecord, ActionLayout) {
    MacroAction move{};
    move.code = 246;
    move.kind = static_cast<uint8_t>(MacroActionKind::Move);
    move.delay = 10;
    move.x = -5;
    move.y = 127;
    // Little-endian layout: the code is at byte 1, the delay at 4, x at 8 and y at 12. The
    // negative x is a 32-bit two's complement value, so -5 becomes FB FF FF FF.
    const uint8_t expected[16] = {0x00, 0xF6, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00,
                                  0xFB, 0xFF, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x00};
    EXPECT_EQ(std::memcmp(&move, expected, 16), 0);
}

TEST(GunRecord, NewRecordAndFolderMarker) {
    const GunData g = NewGunRecord(u"F", u"G");
    std::vector<int> expected = {0, 100, 200};
    // Thirty bullets, 12 bytes apart, each with delay 10 as its one non-zero byte. The first delay
    // is at 226, the last at 226 + 12 * 29 = 574.
    for (int b = 0; b < 30; ++b)
        expected.push_back(226 + 12 * b);
    EXPECT_EQ(NonZeroOffsets(g), expected);
    EXPECT_EQ(g.bulletCount, 30);
    for (const GunBullet& b : g.bullets)
        EXPECT_EQ(b.delay, 10);

    const GunData f = NewGunFolderMarker(u"F");
    EXPECT_EQ(NonZeroOffsets(f), (std::vector<int>{0, 208}));
}

TEST(AssignMacroToSlot, CopiesTheMacro) {
    MacroList macros;
    macros.push_back(std::make_unique<MacroData>(NewMacroFolderMarker(u"F")));
    macros.push_back(Macro(u"M", 5, 7));
    macros.push_back(Macro(u"Empty", 0, 1));
    ButtonData slot{};
    // Old bytes in the name field make a missing terminator visible: without a NUL after "M",
    // ReadName would return more than one character.
    std::memset(slot.itemName, 0x41, sizeof slot.itemName);
    slot.actionCode = 3;
    // Refused are the folder marker (0), a macro without actions (2), the index just past the list
    // (3) and a negative one. The slot keeps its action code each time.
    for (int bad : {0, 2, 3, -1}) {
        EXPECT_FALSE(AssignMacroToSlot(slot, macros, bad, 1)) << bad;
        EXPECT_EQ(slot.actionCode, 3);
    }
    ASSERT_TRUE(AssignMacroToSlot(slot, macros, 1, 2));
    EXPECT_EQ(slot.actionCode, 22);
    EXPECT_EQ(slot.macroIndex, 1);
    EXPECT_EQ(slot.repeatMode, 2);
    EXPECT_EQ(slot.itemCount, 5);
    EXPECT_EQ(slot.itemParam, 7);
    EXPECT_EQ(ReadName(slot.itemName), u"M");
    EXPECT_EQ(slot.itemName[49], 0);
    EXPECT_EQ(ReadName(slot.itemFolder), u"F");
    // Compares the whole action array, not just the five counted entries.
    EXPECT_EQ(std::memcmp(slot.macroActions, macros[1]->actions, sizeof slot.macroActions), 0);
}

TEST(UpdateMacroButtons, AcrossProfiles) {
    ProfileList profiles;
    for (int i = 0; i < 3; ++i)
        profiles.push_back(NewProfile());
    MacroList macros;
    for (int i = 0; i < 6; ++i)
        macros.push_back(Macro(u"M" + std::u16string(1, char16_t(u'0' + i)), 2, 1));
    AssignMacroToSlot(profiles[1]->buttons[5], macros, 5, 0);
    AssignMacroToSlot(profiles[2]->buttons[20], macros, 5, 0);
    AssignMacroToSlot(profiles[2]->buttons[3], macros, 4, 0);
    // A slot that now holds a gun but kept an old macro index is not touched.
    profiles[0]->buttons[9].actionCode = 121;
    profiles[0]->buttons[9].macroIndex = 5;

    // An edit of macro 5: both holders are refreshed; only profile 0 is current.
    macros[5]->actionCount = 4;
    macros[5]->loopCount = 9;
    // Entry 3 lay outside the old count of 2 and is inside the new count of 4, so the refresh has
    // to bring over the actions as well as the count.
    macros[5]->actions[3].code = 0x2A;
    WriteName(macros[5]->name, u"Renamed");
    EXPECT_FALSE(UpdateMacroButtons(profiles, macros, 5, 0, false));
    for (ButtonData* s : {&profiles[1]->buttons[5], &profiles[2]->buttons[20]}) {
        EXPECT_EQ(s->itemCount, 4);
        EXPECT_EQ(s->itemParam, 9);
        EXPECT_EQ(s->macroActions[3].code, 0x2A);
        EXPECT_EQ(ReadName(s->itemName), u"Renamed");
    }
    EXPECT_EQ(profiles[2]->buttons[3].itemCount, 2);
    EXPECT_EQ(profiles[0]->buttons[9].actionCode, 121);
    // The same edit now returns true because profile 2, passed as the current one, holds macro 5
    // in button 20.
    EXPECT_TRUE(UpdateMacroButtons(profiles, macros, 5, 2, false));
    EXPECT_FALSE(UpdateMacroButtons(profiles, macros, 1, 2, false)); // a macro no button uses

    // A foreign count above 40 is copied as at most 40.
    macros[4]->actionCount = 300;
    UpdateMacroButtons(profiles, macros, 4, 0, false);
    EXPECT_EQ(profiles[2]->buttons[3].itemCount, 40);

    // Deleting macro 5: its slots go back to their default functions, everything else stays.
    EXPECT_FALSE(UpdateMacroButtons(profiles, macros, 5, 0, true));
    EXPECT_EQ(profiles[1]->buttons[5].actionCode, DefaultFunctions[5]);
    EXPECT_EQ(profiles[2]->buttons[20].actionCode, DefaultFunctions[20]);
    // A reset changes the action code alone; the stale index and name remain, so the action code
    // has to be checked before either is used.
    EXPECT_EQ(profiles[1]->buttons[5].macroIndex, 5);
    EXPECT_EQ(ReadName(profiles[1]->buttons[5].itemName), u"Renamed");
    EXPECT_EQ(profiles[2]->buttons[3].actionCode, 22);

    // An index that names no record resets as well, without reading past the list.
    MacroList none;
    // The delete argument is false here, yet the slot is reset, since index 4 has no record in an
    // empty list.
    EXPECT_TRUE(UpdateMacroButtons(profiles, none, 4, 2, false));
    EXPECT_EQ(profiles[2]->buttons[3].actionCode, DefaultFunctions[3]);
}

TEST(UpdateGunButtons, AcrossProfiles) {
    ProfileList profiles;
    for (int i = 0; i < 2; ++i)
        profiles.push_back(NewProfile());
    GunList guns;
    for (int i = 0; i < 6; ++i)
        guns.push_back(Gun(u"G", 5));
    ASSERT_TRUE(AssignGunToSlot(profiles[0]->buttons[2], guns, 5, 1, 0x00FF00));
    ASSERT_TRUE(AssignGunToSlot(profiles[1]->buttons[18], guns, 5, 1, 0x00FF00));
    profiles[1]->buttons[7].actionCode = 22; // old gun index, now a macro
    profiles[1]->buttons[7].gunIndex = 5;

    guns[5]->bulletCount = 200; // foreign: at most 30 are used
    guns[5]->param202 = 9;
    // Bullet 29 is the last one a slot can hold, so it shows that limiting the count to 30 still
    // copies the full set.
    guns[5]->bullets[29].x = -7;
    WriteName(guns[5]->name, u"New");
    WriteName(guns[5]->folder, u"Other");
    EXPECT_TRUE(UpdateGunButtons(profiles, guns, 5, 0, false));
    // No profile has index 7, so none counts as current and the result is false.
    EXPECT_FALSE(UpdateGunButtons(profiles, guns, 5, 7, false));
    for (ButtonData* s : {&profiles[0]->buttons[2], &profiles[1]->buttons[18]}) {
        EXPECT_EQ(s->itemCount, 30);
        EXPECT_EQ(s->itemParam, 9);
        EXPECT_EQ(s->gunBullets[29].x, -7);
        EXPECT_EQ(ReadName(s->itemName), u"New");
        EXPECT_EQ(ReadName(s->itemFolder), u"F"); // the folder copy is not refreshed
        // The colour was given at assignment, and a refresh leaves it alone.
        EXPECT_EQ(s->gunColor, 0x00FF00);
    }
    EXPECT_EQ(profiles[1]->buttons[7].actionCode, 22);

    // Deleting gun 5 resets every holder; the bullets and name stay in place.
    EXPECT_TRUE(UpdateGunButtons(profiles, guns, 5, 1, true));
    EXPECT_EQ(profiles[0]->buttons[2].actionCode, DefaultFunctions[2]);
    EXPECT_EQ(profiles[1]->buttons[18].actionCode, DefaultFunctions[18]);
    EXPECT_EQ(profiles[1]->buttons[18].gunBullets[29].x, -7);
    EXPECT_EQ(ReadName(profiles[1]->buttons[18].itemName), u"New");

    // An index beyond the list is never read.
    ASSERT_TRUE(AssignGunToSlot(profiles[0]->buttons[4], guns, 3, 0, 255));
    GunList shorter;
    EXPECT_TRUE(UpdateGunButtons(profiles, shorter, 3, 0, false));
    EXPECT_EQ(profiles[0]->buttons[4].actionCode, DefaultFunctions[4]);
}
