/*
 * Turns the text of number fields into values in range and edits a macro's actions in a fixed
 * array kept apart from the stored record. Field text goes through FieldInteger and then one of
 * the clamps. LoadFrom copies a record in, Insert, Remove and Swap change the copy, and StoreInto
 * writes it back, so a record stays as it was until StoreInto accepts it.
 */
#include "macros/macro_editing.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace pl {

long long FieldInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Tested before the multiplication, so value * 10 + 9 can't overflow. Saturating at
        // LLONG_MAX also keeps the negation below valid, since -LLONG_MAX can be represented.
        if (value > (LLONG_MAX - 9) / 10) {
            value = LLONG_MAX;
            break;
        }
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

int ClampDelay(long long value) {
    return static_cast<int>(std::clamp<long long>(value, kMinActionDelay, kMaxActionDelay));
}

int ClampLoopCount(long long value) {
    return static_cast<int>(std::clamp<long long>(value, kMinLoopCount, kMaxLoopCount));
}

int ClampMoveOffset(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -kMaxMoveOffset, kMaxMoveOffset));
}

std::string FilterMoveFieldText(std::string_view text, bool* changed) {
    std::string kept;
    for (char c : text)
        if ((c >= '0' && c <= '9') || c == '-')
            kept += c;
    // Only the leading number counts: "12-5" reads as 12 and stays as typed, and a lone "-" reads
    // as 0 and stays, so a negative offset can be typed from its sign on.
    const long long v = FieldInteger(kept);
    if (v > kMaxMoveOffset)
        kept = "127";
    else if (v < -kMaxMoveOffset)
        kept = "-127";
    if (changed)
        *changed = kept != text;
    return kept;
}

void MacroWorkingCopy::LoadFrom(const MacroData& record) {
    std::memcpy(actions, record.actions, sizeof(actions));
    count = UsableActionCount(record.actionCount);
    loop = record.loopCount;
}

bool MacroWorkingCopy::StoreInto(MacroData& record) const {
    if (record.locked != 0 || record.isFolder != 0)
        return false;
    std::memcpy(record.actions, actions, sizeof(actions));
    record.actionCount = static_cast<uint16_t>(std::clamp(count, 0, kMaxMacroActions));
    // The loop count is only narrowed to 16 bits, so typed text has to pass ClampLoopCount before
    // it gets into the copy.
    record.loopCount = static_cast<uint16_t>(loop);
    return true;
}

bool MacroWorkingCopy::Insert(int p, const MacroAction& action) {
    if (count >= kMaxMacroActions)
        return false;
    if (p < 0)
        p = count;
    if (p > count)
        return false;
    // The ranges overlap, hence memmove. With count 5 and p 2, actions 2 to 4 move to 3 to 5; with
    // p equal to count nothing moves.
    std::memmove(&actions[p + 1], &actions[p], sizeof(MacroAction) * static_cast<size_t>(count - p));
    actions[p] = action;
    ++count;
    return true;
}

bool MacroWorkingCopy::Remove(int s) {
    if (s < 0 || s >= count)
        return false;
    std::memmove(&actions[s], &actions[s + 1], sizeof(MacroAction) * static_cast<size_t>(count - s - 1));
    --count; // the entry past the end keeps its old bytes, as the record's tail always may
    return true;
}

bool MacroWorkingCopy::Swap(int a, int b) {
    if (a < 0 || b < 0 || a >= count || b >= count)
        return false;
    std::swap(actions[a], actions[b]);
    return true;
}

MacroAction MakeKeyAction(uint8_t code, bool down, int delay) {
    MacroAction a{};
    a.code = code;
    a.kind = static_cast<uint8_t>(down ? MacroActionKind::Press : MacroActionKind::Release);
    // Clamped before the cast, which would otherwise wrap 70000 to 4464 instead of stopping at
    // 65535.
    a.delay = static_cast<uint16_t>(std::clamp(delay, 0, kMaxActionDelay));
    return a;
}

MacroAction MakeMoveAction(int x, int y, int delay) {
    MacroAction a{};
    a.code = 246;
    a.kind = static_cast<uint8_t>(MacroActionKind::Move);
    a.delay = static_cast<uint16_t>(std::clamp(delay, 0, kMaxActionDelay));
    a.x = ClampMoveOffset(x);
    a.y = ClampMoveOffset(y);
    return a;
}

} // namespace pl
