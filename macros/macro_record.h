#pragma once
// Macro records: new records and folder markers, assigning a macro to a button slot, and keeping
// the copies inside button slots in step with edited macros.
#include <string_view>

#include "storage/macro_gun_records.h"
#include "storage/record_lists.h"

namespace pl {

constexpr uint8_t kMacroFunction = 22; // a slot's function code for "select_macro"

// All zero except folder, name and loopCount 1.
MacroData NewMacroRecord(std::u16string_view folder, std::u16string_view name);
// All zero except folder and isFolder 1.
MacroData NewMacroFolderMarker(std::u16string_view folder);

// Whether the record at index can be given to a button: a macro (not a folder marker) with at
// least one action.
bool IsAssignableMacro(const MacroList& macros, int index);

// Copies the macro into the slot and makes it a macro button. Returns false and changes nothing
// when the macro cannot be assigned.
bool AssignMacroToSlot(ButtonData& slot, const MacroList& macros, int index, int repeatMode);

// Refreshes every slot of every profile that holds macro macroIndex, or gives those slots back
// their default function when reset is set or the index names no record. Returns true when a slot
// of the current profile was among them (the button page must redraw its texts).
bool UpdateMacroButtons(ProfileList& profiles, const MacroList& macros, int macroIndex,
                        int currentProfileIndex, bool reset);

} // namespace pl
