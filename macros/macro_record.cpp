/*
 * Builds blank macro records and copies macros into button slots. A slot holds its own copy of the
 * actions, loop count and name, so an edited macro reaches it only when UpdateMacroButtons copies
 * the contents again. The link back to the macro is its list index, which counts only while the
 * slot carries the macro function code.
 */
#include "macros/macro_record.h"

#include <cstring>

#include "storage/profile_defaults.h"

namespace pl {

MacroData NewMacroRecord(std::u16string_view folder, std::u16string_view name) {
    MacroData m;
    std::memset(&m, 0, sizeof m);
    m.loopCount = 1;
    WriteName(m.folder, folder);
    WriteName(m.name, name);
    return m;
}

MacroData NewMacroFolderMarker(std::u16string_view folder) {
    MacroData m;
    std::memset(&m, 0, sizeof m);
    m.isFolder = 1;
    WriteName(m.folder, folder);
    return m;
}

bool IsAssignableMacro(const MacroList& macros, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= macros.size() || !macros[index])
        return false;
    const MacroData& m = *macros[index];
    return m.isFolder == 0 && m.actionCount != 0;
}

namespace {
// The parts of a slot that follow the macro's contents.
void CopyMacroContents(ButtonData& slot, const MacroData& m) {
    slot.itemCount = static_cast<uint16_t>(UsableActionCount(m.actionCount));
    // The size is that of the slot's array, so the record's array must be at least as large and
    // laid out alike.
    std::memcpy(slot.macroActions, m.actions, sizeof slot.macroActions);
    slot.itemParam = static_cast<int32_t>(m.loopCount);
    WriteName(slot.itemName, ReadName(m.name));
}
} // namespace

bool AssignMacroToSlot(ButtonData& slot, const MacroList& macros, int index, int repeatMode) {
    if (!IsAssignableMacro(macros, index))
        return false;
    const MacroData& m = *macros[index];
    slot.macroIndex = index;
    slot.repeatMode = repeatMode;
    WriteName(slot.itemFolder, ReadName(m.folder));
    std::memset(slot.itemName, 0, sizeof slot.itemName);
    CopyMacroContents(slot, m);
    slot.actionCode = kMacroFunction;
    return true;
}

bool UpdateMacroButtons(ProfileList& profiles, const MacroList& macros, int macroIndex,
                        int currentProfileIndex, bool reset) {
    const bool known =
        macroIndex >= 0 && static_cast<std::size_t>(macroIndex) < macros.size() && macros[macroIndex];
    bool current = false;
    for (std::size_t p = 0; p < profiles.size(); ++p) {
        if (!profiles[p])
            continue;
        for (int i = 0; i < kSlotCount; ++i) {
            ButtonData& slot = profiles[p]->buttons[i];
            // Both tests are needed: a slot set back to its default function keeps its old
            // macroIndex and must not be refreshed through it.
            if (slot.actionCode != kMacroFunction || slot.macroIndex != macroIndex)
                continue;
            if (reset || !known)
                slot.actionCode = DefaultFunctions[i];
            else
                CopyMacroContents(slot, *macros[macroIndex]);
            // Set for a reset as well as a refresh, since both change what the slot holds.
            if (static_cast<int>(p) == currentProfileIndex)
                current = true;
        }
    }
    return current;
}

} // namespace pl
