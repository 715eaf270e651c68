#pragma once
// The macro editor's working copy and the rules of its edits, without any window: the page
// shows the result and calls Commit afterwards. Every edit keeps the copy inside the record's
// limits (40 actions, delays 10..65535, moves -127..127), whatever the fields say.
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/macro_gun_records.h"

namespace pl {

constexpr int kMinActionDelay = 10;
constexpr int kMaxActionDelay = 65535;
constexpr int kMinLoopCount = 1;
constexpr int kMaxLoopCount = 255;
constexpr int kMaxMoveOffset = 127;
// Insert move needs room for a few more actions than a recording does.
constexpr int kMaxActionsForInsertMove = 36;

// The integer a field's text stands for: optional blanks, an optional sign and the digits that
// follow (like atoi); text without digits is 0; values beyond the int range saturate.
long long FieldInteger(std::string_view text);
int ClampDelay(long long value);
int ClampLoopCount(long long value);
int ClampMoveOffset(long long value);
// What a move field keeps while the user types: every character that is not a digit or '-'
// removed, then "127" above 127 and "-127" below -127. Sets changed when the text differs.
std::string FilterMoveFieldText(std::string_view text, bool* changed = nullptr);

struct MacroWorkingCopy {
    MacroAction actions[kMaxMacroActions] = {};
    int count = 0;
    int loop = 1;

    void Clear() { *this = MacroWorkingCopy{}; }
    // The record's actions, count (never above 40) and loop count.
    void LoadFrom(const MacroData& record);
    // Writes actions, count and loop count into the record. Refused (false) for a locked record
    // or a folder marker: nothing is written.
    bool StoreInto(MacroData& record) const;

    // Inserts at position p (count or -1 = at the end); false when the copy is full or p is out
    // of range. Later actions move up by one.
    bool Insert(int p, const MacroAction& action);
    // Removes action s; false when s names no action.
    bool Remove(int s);
    // Swaps actions a and b; false unless both name actions.
    bool Swap(int a, int b);
};

MacroAction MakeKeyAction(uint8_t code, bool down, int delay);
MacroAction MakeMoveAction(int x, int y, int delay = kMinActionDelay);

} // namespace pl
