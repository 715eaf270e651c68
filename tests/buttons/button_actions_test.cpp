/*
 * Tests, without any window, the rules that turn a menu choice into the contents of a button slot
 * and a slot back into its label text. An assignment works on one ProfileData in up to two steps:
 * BeginAssignment finishes a plain function at once, refuses or stops it, or prepares the slot's
 * parameters and asks for a dialog; a Commit call then writes the action code with the dialog's
 * result. Until that commit the old action code stays. The macro and gun tests depend on the
 * record order in the two small lists built here.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "buttons/button_actions.h"
#include "buttons/key_codes.h"
#include "guns/gun_record.h"
#include "macros/macro_record.h"
#include "storage/profile_defaults.h"

using namespace pl;
using Result = AssignmentStep::Result;

namespace {
// The memory is cleared before the defaults are applied, so bytes which these do not set are zero
// rather than random. Tests below rely on the defaults themselves: slot 0 holds code 1, slot 4
// code 5, slots 9 and 23 code 0.
ProfileData NewProfile() {
    ProfileData p;
    std::memset(&p, 0, sizeof p);
    ApplyProfileDefaults(p, 3325);
    return p;
}

// Puts the key in angle brackets instead of translating it, so an expected string shows which
// parts were looked up and which were taken as they are.
class BracketText final : public ITextLookup {
  public:
    std::string GetText(std::string_view key) const override { return "<" + std::string(key) + ">"; }
};

// The positions are used as choices below: 0 is a folder marker, 1 a macro with two actions, 2 one
// without actions, and 3 is past the end.
MacroList Macros() {
    MacroList list;
    list.push_back(std::make_unique<MacroData>(NewMacroFolderMarker(u"Work")));
    auto m = std::make_unique<MacroData>(NewMacroRecord(u"Work", u"Copy"));
    m->actionCount = 2;
    m->loopCount = 3;
    m->actions[0].code = 4;
    m->actions[0].kind = 1;
    list.push_back(std::move(m));
    list.push_back(std::make_unique<MacroData>(NewMacroRecord(u"Work", u"Empty")));
    return list;
}

// Index 0 is a folder marker, 1 the only gun that can be assigned, and 2 is past the end.
GunList Guns() {
    GunList list;
    list.push_back(std::make_unique<GunData>(NewGunFolderMarker(u"Rifles")));
    auto g = std::make_unique<GunData>(NewGunRecord(u"Rifles", u"AK"));
    g->bulletCount = 12;
    g->param202 = 7;
    g->bullets[0].x = -3;
    list.push_back(std::move(g));
    return list;
}
} // namespace

TEST(ButtonFunctions, MenuNamesCodesAndTexts) {
    EXPECT_EQ(FunctionCodeOfMenuItem("dpi_up"), 7);
    EXPECT_EQ(FunctionCodeOfMenuItem("DPI_Up"), 7);
    EXPECT_EQ(FunctionCodeOfMenuItem("select_gun"), 121);
    EXPECT_EQ(FunctionCodeOfMenuItem("button_off"), 0);
    EXPECT_EQ(FunctionCodeOfMenuItem("no_such_item"), 1);
    EXPECT_EQ(FunctionCodeOfMenuItem(""), 1);
    // An insert into a set reports false for a duplicate, so these two prove that codes and names
    // are unique and the lookup works in both directions.
    std::set<int> codes;
    std::set<std::string> names;
    for (const ButtonFunction& f : ButtonFunctions) {
        EXPECT_TRUE(codes.insert(f.code).second) << int(f.code);
        EXPECT_TRUE(names.insert(f.menuItem).second) << f.menuItem;
        EXPECT_EQ(FunctionCodeOfMenuItem(f.menuItem), f.code);
        // These three build their text from the slot's contents and so have no text key. For the
        // others the key follows from the name: dpi_up gives dpi_up_text.
        const bool composed = f.code == 21 || f.code == 22 || f.code == 121;
        EXPECT_EQ(f.textKey == nullptr, composed) << f.menuItem;
        if (!composed) {
            EXPECT_EQ(std::string(f.textKey), std::string(f.menuItem) + "_text");
        }
    }
    for (int noItem : {13, 14, 24, 39, 116})
        EXPECT_EQ(FindButtonFunction(static_cast<uint8_t>(noItem)), nullptr);
}

TEST(LeftClickRule, OfficeAndGameSets) {
    ProfileData p = NewProfile();
    // Office set, slot 0 the only click.
    EXPECT_EQ(BeginAssignment(p, 0, 2).result, Result::Refused);
    EXPECT_EQ(p.buttons[0].actionCode, 1);
    EXPECT_EQ(BeginAssignment(p, 0, 21).result, Result::Refused); // refused before any dialog
    EXPECT_EQ(BeginAssignment(p, 0, 25).result, Result::Done);    // send_gun counts as a left click
    EXPECT_EQ(p.buttons[0].actionCode, 25);

    // Slots 14 and 15 are not examined.
    p = NewProfile();
    p.buttons[0].actionCode = 0;
    p.buttons[14].actionCode = 1;
    // Slot 0 holds no click any more and the one in slot 14 does not count, so a code that is no
    // left click would leave the set without one.
    for (uint8_t code : {uint8_t{0}, uint8_t{2}, uint8_t{7}, uint8_t{22}, uint8_t{121}})
        EXPECT_FALSE(LeftClickRuleAllows(p, 0, code)) << int(code);
    EXPECT_TRUE(LeftClickRuleAllows(p, 0, 1));
    EXPECT_TRUE(LeftClickRuleAllows(p, 13, 1));
    // The office set is not examined in game mode, and slot 16's send_gun keeps the game set valid.
    p.buttonMode = 1;
    EXPECT_TRUE(LeftClickRuleAllows(p, 3, 7));
    EXPECT_FALSE(LeftClickRuleAllows(p, 16, 2));
    EXPECT_TRUE(LeftClickRuleAllows(p, 31, 2));
    // The game set's last slot does count, unlike 14 and 15 in the office set: with a click in
    // slot 31, slot 16 may give up its own.
    p.buttons[31].actionCode = 1;
    EXPECT_TRUE(LeftClickRuleAllows(p, 16, 2));
}

// The two sets are 16 slots apart, so mode_switch in slot 3 is also written to slot 19, and from
// slot 21 to slot 5. The chosen slot comes first in refreshSlots, then the twin if it changed.
TEST(Assignment, PlainFunctionsAndModeSwitchTwin) {
    ProfileData p = NewProfile();
    AssignmentStep s = BeginAssignment(p, 3, FunctionCodeOfMenuItem("mode_switch"));
    EXPECT_EQ(s.result, Result::Done);
    EXPECT_EQ(s.refreshSlots, (std::vector<int>{3, 19}));
    EXPECT_EQ(p.buttons[3].actionCode, 26);
    EXPECT_EQ(p.buttons[19].actionCode, 26);

    s = BeginAssignment(p, 21, 26);
    EXPECT_EQ(s.refreshSlots, (std::vector<int>{21, 5}));
    EXPECT_EQ(p.buttons[5].actionCode, 26);
    // A twin that already holds mode_switch needs no refresh.
    s = BeginAssignment(p, 19, 26);
    EXPECT_EQ(s.refreshSlots, (std::vector<int>{19}));

    s = BeginAssignment(p, 7, FunctionCodeOfMenuItem("volume_up"));
    EXPECT_EQ(s.refreshSlots, (std::vector<int>{7}));
    EXPECT_EQ(p.buttons[7].actionCode, 69);
    // The twin of slot 7, 7 + 16 = 23, is untouched, as only mode_switch is mirrored.
    EXPECT_EQ(p.buttons[23].actionCode, 0);
    EXPECT_EQ(BeginAssignment(p, 32, 1).result, Result::Stopped);
    EXPECT_EQ(BeginAssignment(p, -1, 1).result, Result::Stopped);
}

TEST(Assignment, ShortcutAndFireClickPrepareThenCommit) {
    ProfileData p = NewProfile();
    p.buttons[4].shortcutKey = 9;
    p.buttons[4].shortcutModifiers = 3;
    // The slot holds another function, so its old shortcut values are cleared before the dialog
    // opens; the action code waits for the commit, and a cancelled dialog leaves the old function.
    AssignmentStep s = BeginAssignment(p, 4, 21);
    EXPECT_EQ(s.result, Result::OpenDialog);
    EXPECT_EQ(s.dialog, AssignDialog::Shortcut);
    EXPECT_EQ(p.buttons[4].shortcutKey, 0);
    EXPECT_EQ(p.buttons[4].shortcutModifiers, 0);
    EXPECT_EQ(p.buttons[4].actionCode, 5); // unchanged until OK
    s = CommitShortcut(p, 4, ShortcutResult{0x06, kModifierCtrl | kModifierShift});
    EXPECT_EQ(s.result, Result::Done);
    EXPECT_EQ(p.buttons[4].actionCode, 21);
    EXPECT_EQ(p.buttons[4].shortcutKey, 6);
    EXPECT_EQ(p.buttons[4].shortcutModifiers, 3);
    // Choosing the same function again keeps the parameters as the dialog's starting values.
    BeginAssignment(p, 4, 21);
    EXPECT_EQ(p.buttons[4].shortcutKey, 6);

    p.buttons[5].fireTime = 9;
    p.buttons[5].fireDelay = 9;
    s = BeginAssignment(p, 5, 10);
    EXPECT_EQ(s.dialog, AssignDialog::FireClick);
    EXPECT_EQ(p.buttons[5].fireTime, 0);
    EXPECT_EQ(p.buttons[5].fireDelay, 2);
    CommitFireClick(p, 5, FireClickResult{5, 2});
    EXPECT_EQ(p.buttons[5].actionCode, 10);
    EXPECT_EQ(p.buttons[5].fireTime, 5);
}

TEST(Assignment, MacroLimitAndChoice) {
    ProfileData p = NewProfile();
    const MacroList macros = Macros();
    // Slots 3 and 4 are in the office set and 20 in the game set: the limit of three counts over
    // both.
    for (int s : {3, 4, 20})
        p.buttons[s].actionCode = 22;
    p.buttons[6].actionCode = 121;
    p.buttons[6].repeatMode = 2;
    p.buttons[6].macroIndex = 5;
    // A fourth macro slot: prepared, then stopped silently.
    AssignmentStep s = BeginAssignment(p, 6, 22);
    EXPECT_EQ(s.result, Result::Stopped);
    EXPECT_EQ(p.buttons[6].macroIndex, -1);
    EXPECT_EQ(p.buttons[6].repeatMode, 0);
    EXPECT_EQ(p.buttons[6].actionCode, 121);
    // One of the three opens the dialog.
    p.buttons[4].macroIndex = 1;
    s = BeginAssignment(p, 4, 22);
    EXPECT_EQ(s.result, Result::OpenDialog);
    EXPECT_EQ(s.dialog, AssignDialog::Macro);
    EXPECT_EQ(p.buttons[4].macroIndex, 1);

    p.buttons[20].actionCode = 0;
    EXPECT_EQ(BeginAssignment(p, 9, 22).result, Result::OpenDialog);
    // A macro without actions, a folder marker or no choice leave the slot as prepared.
    for (int index : {2, 0, -1, 3}) {
        // In turn an empty macro, the folder marker, no choice and an index past the end. Each has
        // to stop without touching the action code or the prepared index of -1.
        EXPECT_EQ(CommitMacro(p, 9, macros, MacroChoice{index, 1}).result, Result::Stopped) << index;
        EXPECT_EQ(p.buttons[9].actionCode, 0);
        EXPECT_EQ(p.buttons[9].macroIndex, -1);
    }
    s = CommitMacro(p, 9, macros, MacroChoice{1, 2});
    EXPECT_EQ(s.result, Result::Done);
    const ButtonData& b = p.buttons[9];
    EXPECT_EQ(b.actionCode, 22);
    EXPECT_EQ(b.macroIndex, 1);
    EXPECT_EQ(b.repeatMode, 2);
    EXPECT_EQ(b.itemCount, 2);
    EXPECT_EQ(b.itemParam, 3);
    EXPECT_EQ(ReadName(b.itemFolder), u"Work");
    EXPECT_EQ(ReadName(b.itemName), u"Copy");
    EXPECT_EQ(std::memcmp(b.macroActions, macros[1]->actions, sizeof b.macroActions), 0);
}

TEST(Assignment, GunLimitAndChoice) {
    ProfileData p = NewProfile();
    const GunList guns = Guns();
    for (int s : {8, 9, 10})
        p.buttons[s].actionCode = 121;
    p.buttons[11].gunColor = 0x123456;
    EXPECT_EQ(BeginAssignment(p, 11, 121).result, Result::Stopped);
    EXPECT_EQ(p.buttons[11].gunColor, 255);
    EXPECT_EQ(p.buttons[11].gunIndex, -1);

    p.buttons[10].actionCode = 0;
    EXPECT_EQ(BeginAssignment(p, 11, 121).dialog, AssignDialog::Gun);
    EXPECT_EQ(CommitGun(p, 11, guns, GunChoice{0, 1, 0xFF00}).result, Result::Stopped); // a folder
    EXPECT_EQ(CommitGun(p, 11, guns, GunChoice{2, 1, 0xFF00}).result, Result::Stopped);
    // Filled with a letter in advance, so that remains behind the short new name would show up in
    // the check of the last element.
    std::memset(p.buttons[11].itemName, 0x41, sizeof p.buttons[11].itemName);
    EXPECT_EQ(CommitGun(p, 11, guns, GunChoice{1, 1, 0xFF00}).result, Result::Done);
    const ButtonData& b = p.buttons[11];
    EXPECT_EQ(b.actionCode, 121);
    EXPECT_EQ(b.gunIndex, 1);
    EXPECT_EQ(b.repeatMode, 1);
    EXPECT_EQ(b.gunColor, 0xFF00);
    EXPECT_EQ(b.itemCount, 12);
    EXPECT_EQ(b.itemParam, 7);
    EXPECT_EQ(b.gunBullets[0].x, -3);
    // Index 29 lies far beyond the 12 counted bullets, so entries past the count hold a defined
    // value too.
    EXPECT_EQ(b.gunBullets[29].delay, 10);
    EXPECT_EQ(ReadName(b.itemFolder), u"Rifles");
    EXPECT_EQ(ReadName(b.itemName), u"AK");
    EXPECT_EQ(b.itemName[49], 0); // cleared before the copy
}

TEST(AssignmentText, ResourceAndComposedTexts) {
    BracketText texts;
    ButtonData b{};
    b.actionCode = 7;
    AssignmentText t = AssignmentTextOf(b, texts);
    EXPECT_TRUE(t.resourceText);
    EXPECT_EQ(t.text, "dpi_up_text");
    // Codes without a menu item fall back to the text of the left click. A result with
    // resourceText set is a key still to be looked up; otherwise the text is finished.
    for (int other : {24, 13, 116, 200}) {
        b.actionCode = static_cast<uint8_t>(other);
        EXPECT_EQ(AssignmentTextOf(b, texts).text, "click_text") << other;
    }
    b.actionCode = 21;
    b.shortcutModifiers = kModifierCtrl | kModifierShift;
    b.shortcutKey = 4;
    t = AssignmentTextOf(b, texts);
    EXPECT_FALSE(t.resourceText);
    EXPECT_EQ(t.text, "<ctrl_text>+<shift_text>+<key_A>");
    // With the four modifier bits set the order is fixed as Ctrl, Shift, Alt, Win. Key code 0 adds
    // no name, so the last plus sign stays at the end.
    b.shortcutModifiers = 0x0F;
    b.shortcutKey = 0;
    EXPECT_EQ(AssignmentTextOf(b, texts).text, "<ctrl_text>+<shift_text>+<alt_text>+<win_text>+");

    b.actionCode = 22;
    WriteName(b.itemFolder, u"Arbeit");
    WriteName(b.itemName, u"Grüße");
    t = AssignmentTextOf(b, texts);
    EXPECT_FALSE(t.resourceText);
    EXPECT_EQ(t.text, "<set_macro_text>Arbeit-Grüße");
    b.actionCode = 121;
    EXPECT_EQ(AssignmentTextOf(b, texts).text, "<set_gun_text>Arbeit-Grüße");
}
