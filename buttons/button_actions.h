#pragma once
// The button action model: the functions a slot can hold, the rules of an assignment and the
// text a slot shows. The button page calls these and only shows what they return.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_lookup.h"
#include "storage/profile_record.h"
#include "storage/record_lists.h"

namespace pl {

namespace fn {
constexpr uint8_t ButtonOff = 0;
constexpr uint8_t Click = 1;
constexpr uint8_t FireClick = 10;
constexpr uint8_t Shortcut = 21;
constexpr uint8_t SelectMacro = 22;
constexpr uint8_t SendGun = 25;
constexpr uint8_t ModeSwitch = 26;
constexpr uint8_t SelectGun = 121;
} // namespace fn

struct ButtonFunction {
    const char* menuItem; // item name in the assignment menu
    uint8_t code;
    const char* textKey; // nullptr: the text is composed from the slot's parameters
};
extern const std::array<ButtonFunction, 57> ButtonFunctions;

// The table row of a code, or nullptr for a code without a menu item.
const ButtonFunction* FindButtonFunction(uint8_t code);
// Case-insensitive; a name that matches no item gives click (1).
uint8_t FunctionCodeOfMenuItem(std::string_view menuItem);

// The other slot of the same physical button.
int TwinSlot(int slot);

// At least one left click (click or send_gun) must stay among slots 0..13 of the office set or
// slots 16..31 of the game set, as selected by buttonMode, with the slot's code replaced.
bool LeftClickRuleAllows(const ProfileData& profile, int slot, uint8_t newCode);

enum class AssignDialog { None, Shortcut, FireClick, Macro, Gun };

struct AssignmentStep {
    enum class Result {
        Refused,    // left-click rule: show warningTitleKey / refusedTextKey, nothing changed
        Stopped,    // macro or gun limit reached: nothing to show
        OpenDialog, // open `dialog`, starting from the slot's (prepared) parameters
        Done,       // assigned; refresh the texts of refreshSlots
    } result = Result::Done;
    AssignDialog dialog = AssignDialog::None;
    std::vector<int> refreshSlots;
};

inline constexpr const char* kWarningTitleKey = "warning_title_text";
inline constexpr const char* kOneLeftClickTextKey = "one_left_click_text";

// The user picked function `code` for `slot` of the profile: the left-click rule, then the
// preparation, then either the dialog the page must open or the finished assignment.
AssignmentStep BeginAssignment(ProfileData& profile, int slot, uint8_t code);

// Results of the assignment dialogs, as plain values.
struct ShortcutResult {
    uint8_t keyCode = 0;
    uint8_t modifiers = 0; // ModifierMask bits
};
struct FireClickResult {
    int fireTime = 0;
    int fireDelay = 2;
};
struct MacroChoice {
    int macroIndex = -1;
    int repeatMode = 0;
};
struct GunChoice {
    int gunIndex = -1;
    int repeatMode = 0;
    int32_t gunColor = 255;
};

// Commits after the dialog's OK. A macro without actions, a folder marker or no choice leaves the
// slot as the preparation left it (result Stopped, nothing to refresh).
AssignmentStep CommitShortcut(ProfileData& profile, int slot, const ShortcutResult& r);
AssignmentStep CommitFireClick(ProfileData& profile, int slot, const FireClickResult& r);
AssignmentStep CommitMacro(ProfileData& profile, int slot, const MacroList& macros, const MacroChoice& c);
AssignmentStep CommitGun(ProfileData& profile, int slot, const GunList& guns, const GunChoice& c);

struct AssignmentText {
    std::string text; // a language key when resourceText, else the text to show (UTF-8)
    bool resourceText = true;
};
AssignmentText AssignmentTextOf(const ButtonData& slot, const ITextLookup& texts);

} // namespace pl
