#pragma once
// The rules of the profile manager over the profile list: naming new and imported profiles,
// which profile is current after a delete, renaming, resetting and importing. No file or window
// is touched here; the caller saves and shows.
#include <cstdint>
#include <string>
#include <string_view>

#include "storage/record_lists.h"

namespace pl {

bool ProfileNameTaken(const ProfileList& list, std::u16string_view name);

// `stem` + `suffix`, the stem shortened (never splitting a surrogate pair) so that the whole
// fits the 49 characters of a record name and the suffix survives.
std::u16string JoinName(std::u16string_view stem, std::u16string_view suffix);

// base + (count + 1); when taken, that candidate + "_1", "_2", ... until free.
std::u16string NewProfileName(const ProfileList& list, std::u16string_view base);
// name itself when free, otherwise name + "_1", "_2", ... until free.
std::u16string FreeProfileName(const ProfileList& list, std::u16string_view name);

// Appends a copy of the template named as NewProfileName; returns its index.
int AddProfileRecord(ProfileList& list, const ProfileData& tmpl, std::u16string_view base);

// Removes record `index` when more than one profile exists. Returns the index to select
// afterwards (the same index, or the one before when the last was removed), or -1 when nothing
// was removed.
int DeleteProfileRecord(ProfileList& list, int index);

enum class RenameOutcome {
    Unchanged, // same name apart from letter case: nothing stored
    Refused,   // empty, or another profile has it: the caller shows the old name again
    Renamed,
};
// `requested` is shortened to 49 characters first.
RenameOutcome RenameProfileRecord(ProfileList& list, int index, std::u16string_view requested);

// Copies the template over the profile and keeps its name.
void ResetProfileRecord(ProfileData& profile, const ProfileData& tmpl);

enum class ImportOutcome { Added, WrongSize };
// `bytes` must be exactly one profile record; its name is made unique before it is appended.
ImportOutcome ImportProfileRecord(ProfileList& list, std::string_view bytes);

} // namespace pl
