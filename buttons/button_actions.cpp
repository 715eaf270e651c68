/*
 * Assigns functions to mouse buttons and produces the text that names an assignment. A menu choice
 * becomes a code through the table, and BeginAssignment either stores that code at once or asks
 * for a dialog, whose result comes back through the matching Commit function. Both ways end in
 * Finish, which writes the code and lists the slots whose texts changed. The state lives in the
 * caller's ProfileData, and BeginAssignment leaves the slot's former code in place while a dialog
 * is pending.
 */
#include "buttons/button_actions.h"

#include <cctype>

#include "buttons/key_codes.h"
#include "guns/gun_record.h"
#include "macros/macro_record.h"

namespace pl {

// Links a menu item's name, the code stored in the profile and the key of its display text. The
// key is null where the text depends on the button's own data; AssignmentTextOf builds those texts
// itself.
const std::array<ButtonFunction, 57> ButtonFunctions = {{
    {"button_off", 0, "button_off_text"},
    {"click", 1, "click_text"},
    {"menu", 2, "menu_text"},
    {"scroll", 3, "scroll_text"},
    {"forward", 4, "forward_text"},
    {"backward", 5, "backward_text"},
    {"dpi_cycle", 6, "dpi_cycle_text"},
    {"dpi_up", 7, "dpi_up_text"},
    {"dpi_down", 8, "dpi_down_text"},
    {"double_click", 9, "double_click_text"},
    {"fire_click", 10, "fire_click_text"},
    {"scroll_up", 11, "scroll_up_text"},
    {"scroll_down", 12, "scroll_down_text"},
    {"three_click", 18, "three_click_text"},
    {"shortcut", 21, nullptr},
    {"select_macro", 22, nullptr},
    {"send_gun", 25, "send_gun_text"},
    {"mode_switch", 26, "mode_switch_text"},
    {"cut", 32, "cut_text"},
    {"copy", 33, "copy_text"},
    {"paste", 34, "paste_text"},
    {"open", 35, "open_text"},
    {"save", 36, "save_text"},
    {"find", 37, "find_text"},
    {"redo", 38, "redo_text"},
    {"select_all", 40, "select_all_text"},
    {"print", 41, "print_text"},
    {"close_windows", 42, "close_windows_text"},
    {"swap_windows", 43, "swap_windows_text"},
    {"show_desktop", 44, "show_desktop_text"},
    {"run_command", 45, "run_command_text"},
    {"lock_pc", 46, "lock_pc_text"},
    {"new", 47, "new_text"},
    {"light_mode_switch", 50, "light_mode_switch_text"},
    {"media_player", 64, "media_player_text"},
    {"play_pause", 65, "play_pause_text"},
    {"media_stop", 66, "media_stop_text"},
    {"pre_track", 67, "pre_track_text"},
    {"next_track", 68, "next_track_text"},
    {"volume_up", 69, "volume_up_text"},
    {"volume_down", 70, "volume_down_text"},
    {"mute", 71, "mute_text"},
    {"browser_home", 72, "browser_home_text"},
    {"browser_favorites", 73, "browser_favorites_text"},
    {"browser_forward", 74, "browser_forward_text"},
    {"browser_backward", 75, "browser_backward_text"},
    {"browser_stop", 76, "browser_stop_text"},
    {"browser_refresh", 77, "browser_refresh_text"},
    {"browser_search", 78, "browser_search_text"},
    {"email", 79, "email_text"},
    {"calculator", 80, "calculator_text"},
    {"my_computer", 81, "my_computer_text"},
    {"report_up", 104, "report_up_text"},
    {"report_down", 105, "report_down_text"},
    {"report_cycle", 112, "report_cycle_text"},
    {"juji", 113, "juji_text"},
    {"select_gun", 121, nullptr},
}};

namespace {

// The casts matter: tolower is undefined for negative values, which a plain char above 127 can
// have.
bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int CountSlotsWith(const ProfileData& p, uint8_t code) {
    int n = 0;
    for (const ButtonData& b : p.buttons)
        if (b.actionCode == code)
            ++n;
    return n;
}

bool ValidSlot(int slot) {
    return slot >= 0 && slot < kSlotCount;
}

// Sets the code (and the twin of a mode switch) and names the slots whose texts changed.
AssignmentStep Finish(ProfileData& p, int slot, uint8_t code) {
    AssignmentStep step;
    step.result = AssignmentStep::Result::Done;
    p.buttons[slot].actionCode = code;
    step.refreshSlots.push_back(slot);
    // A mode switch is written to the same position in both sets. If the twin already holds one,
    // only the slot itself is reported for refresh; otherwise both are.
    if (code == fn::ModeSwitch) {
        ButtonData& twin = p.buttons[TwinSlot(slot)];
        if (twin.actionCode != fn::ModeSwitch) {
            twin.actionCode = fn::ModeSwitch;
            step.refreshSlots.push_back(TwinSlot(slot));
        }
    }
    return step;
}

AssignmentStep Stopped() {
    AssignmentStep step;
    step.result = AssignmentStep::Result::Stopped;
    return step;
}

} // namespace

const ButtonFunction* FindButtonFunction(uint8_t code) {
    for (const ButtonFunction& f : ButtonFunctions)
        if (f.code == code)
            return &f;
    return nullptr;
}

// Ignores case, so "DPI_Up" gives 7. A name not found in the table falls back to a click.
uint8_t FunctionCodeOfMenuItem(std::string_view menuItem) {
    for (const ButtonFunction& f : ButtonFunctions)
        if (EqualNoCase(menuItem, f.menuItem))
            return f.code;
    return fn::Click;
}

// Maps a slot to the same position in the other set; applying it twice gives the slot back. It
// checks no range, so slot must already be valid.
int TwinSlot(int slot) {
    return slot < kSetSize ? slot + kSetSize : slot - kSetSize;
}

// Tests the profile as if newCode were already in the slot: the set selected by buttonMode must
// still hold a click or a send-gun function. Example in mode 0: if slot 0 has the only click,
// putting a menu there is refused, while putting it in slot 3 is allowed.
bool LeftClickRuleAllows(const ProfileData& p, int slot, uint8_t newCode) {
    // The office set's last two slots (wheel up/down positions) do not count.
    const int first = p.buttonMode == 1 ? 16 : 0;
    const int last = p.buttonMode == 1 ? 31 : 13;
    for (int i = first; i <= last; ++i) {
        const uint8_t code = i == slot ? newCode : p.buttons[i].actionCode;
        if (code == fn::Click || code == fn::SendGun)
            return true;
    }
    return false;
}

AssignmentStep BeginAssignment(ProfileData& p, int slot, uint8_t code) {
    if (!ValidSlot(slot))
        return Stopped();
    if (!LeftClickRuleAllows(p, slot, code)) {
        AssignmentStep step;
        step.result = AssignmentStep::Result::Refused;
        return step;
    }
    ButtonData& b = p.buttons[slot];
    const bool changed = b.actionCode != code;
    AssignmentStep open;
    open.result = AssignmentStep::Result::OpenDialog;
    switch (code) {
    case fn::Shortcut:
        // Values are reset only when the function is new to this slot. Choosing the same function
        // again keeps them, so the dialog can start from the present settings.
        if (changed) {
            b.shortcutModifiers = 0;
            b.shortcutKey = 0;
        }
        open.dialog = AssignDialog::Shortcut;
        return open;
    case fn::FireClick:
        if (changed) {
            b.fireTime = 0;
            b.fireDelay = 2;
        }
        open.dialog = AssignDialog::FireClick;
        return open;
    case fn::SelectMacro:
        if (changed) {
            b.macroIndex = -1;
            b.repeatMode = 0;
            // At most three slots, counted over both sets, may get a macro this way. This slot
            // does not yet carry the code, so the count covers the others: with macros in slots 2,
            // 5 and 20, a fourth is stopped. Reopening one of those three skips the test because
            // its code is unchanged.
            if (CountSlotsWith(p, fn::SelectMacro) >= 3)
                return Stopped();
        }
        open.dialog = AssignDialog::Macro;
        return open;
    case fn::SelectGun:
        if (changed) {
            b.gunIndex = -1;
            b.repeatMode = 0;
            b.gunColor = kDefaultGunColor;
            if (CountSlotsWith(p, fn::SelectGun) >= 3)
                return Stopped();
        }
        open.dialog = AssignDialog::Gun;
        return open;
    default:
        return Finish(p, slot, code);
    }
}

AssignmentStep CommitShortcut(ProfileData& p, int slot, const ShortcutResult& r) {
    if (!ValidSlot(slot))
        return Stopped();
    ButtonData& b = p.buttons[slot];
    b.shortcutKey = r.keyCode;
    // Only the low four bits are kept: 0x13 is stored as 0x03.
    b.shortcutModifiers = static_cast<uint8_t>(r.modifiers & 0x0F);
    return Finish(p, slot, fn::Shortcut);
}

AssignmentStep CommitFireClick(ProfileData& p, int slot, const FireClickResult& r) {
    if (!ValidSlot(slot))
        return Stopped();
    ButtonData& b = p.buttons[slot];
    b.fireTime = r.fireTime;
    b.fireDelay = r.fireDelay;
    return Finish(p, slot, fn::FireClick);
}

AssignmentStep CommitMacro(ProfileData& p, int slot, const MacroList& macros, const MacroChoice& c) {
    // The slot test must come first, since it guards the indexing of p.buttons. If the macro
    // cannot be assigned, Finish is not reached and no slot is reported for refresh.
    if (!ValidSlot(slot) || !AssignMacroToSlot(p.buttons[slot], macros, c.macroIndex, c.repeatMode))
        return Stopped();
    return Finish(p, slot, fn::SelectMacro);
}

AssignmentStep CommitGun(ProfileData& p, int slot, const GunList& guns, const GunChoice& c) {
    if (!ValidSlot(slot) || !AssignGunToSlot(p.buttons[slot], guns, c.gunIndex, c.repeatMode, c.gunColor))
        return Stopped();
    return Finish(p, slot, fn::SelectGun);
}

// The flag in the result tells the caller how to read the string: true means a text key still to
// be looked up, false means finished text to show as it is.
AssignmentText AssignmentTextOf(const ButtonData& b, const ITextLookup& texts) {
    switch (b.actionCode) {
    case fn::Shortcut: {
        static constexpr struct {
            uint8_t bit;
            const char* key;
        } kMods[] = {{kModifierCtrl, "ctrl_text"},
                     {kModifierShift, "shift_text"},
                     {kModifierAlt, "alt_text"},
                     {kModifierWin, "win_text"}};
        std::string text;
        // Modifiers appear in the order of kMods, each followed by a plus sign, so Ctrl and Shift
        // with a key give the three texts joined as ctrl+shift+key.
        for (const auto& m : kMods)
            if (b.shortcutModifiers & m.bit)
                text += texts.GetText(m.key) + "+";
        text += KeyDisplayText(b.shortcutKey, texts);
        return {text, false};
    }
    case fn::SelectMacro:
        // Folder and name come from the copies in the button record, so no macro list is needed to
        // show the assignment.
        return {texts.GetText("set_macro_text") + Utf16ToUtf8(ReadName(b.itemFolder)) + "-" +
                    Utf16ToUtf8(ReadName(b.itemName)),
                false};
    case fn::SelectGun:
        return {texts.GetText("set_gun_text") + Utf16ToUtf8(ReadName(b.itemFolder)) + "-" +
                    Utf16ToUtf8(ReadName(b.itemName)),
                false};
    default:
        if (const ButtonFunction* f = FindButtonFunction(b.actionCode))
            return {f->textKey, true};
        // A code missing from the table is shown as a click, the same fallback as in
        // FunctionCodeOfMenuItem.
        return {"click_text", true};
    }
}

} // namespace pl
