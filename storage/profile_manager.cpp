/*
 * Applies the naming and list rules for profiles held in memory. Adding and importing build a
 * complete record with its final name before appending it, so the search for a free name never
 * meets the new record itself. FirstFree is the shared search behind both, and renaming refuses a
 * taken name instead of altering it.
 */
#include "storage/profile_manager.h"

#include <cstring>

namespace pl {

bool ProfileNameTaken(const ProfileList& list, std::u16string_view name) {
    // Empty entries of the list are skipped.
    for (const auto& p : list)
        if (p && NamesEqualNoCase(ReadName(p->profileName), name))
            return true;
    return false;
}

std::u16string JoinName(std::u16string_view stem, std::u16string_view suffix) {
    if (suffix.size() >= kNameMaxChars)
        return FitName(suffix);
    // For the suffix "_12" the stem may keep 46 units, so long stems still yield distinct names.
    std::size_t room = kNameMaxChars - suffix.size();
    if (stem.size() > room) {
        // Do not leave half of a surrogate pair at the cut.
        if (room > 0 && stem[room - 1] >= 0xD800 && stem[room - 1] <= 0xDBFF)
            --room;
        stem = stem.substr(0, room);
    }
    std::u16string out(stem);
    out += suffix;
    return out;
}

namespace {
std::u16string Number(long n) {
    return Utf8ToUtf16(std::to_string(n));
}

std::u16string FirstFree(const ProfileList& list, std::u16string_view candidate) {
    std::u16string fitted = FitName(candidate);
    if (!ProfileNameTaken(list, fitted))
        return fitted;
    for (long n = 1;; ++n) {
        // The suffix goes on the original candidate, not on the previous attempt, giving "A_1",
        // "A_2" and not "A_1_2". The numbers make the attempts differ, so a finite list cannot
        // block them all.
        std::u16string next = JoinName(candidate, u"_" + Number(n));
        if (!ProfileNameTaken(list, next))
            return next;
    }
}
} // namespace

std::u16string NewProfileName(const ProfileList& list, std::u16string_view base) {
    // The count can point at a name in use: after deleting "P2" from "P1" to "P4", three remain,
    // "P4" is tried and the result is "P4_1".
    return FirstFree(list, JoinName(base, Number(static_cast<long>(list.size()) + 1)));
}

std::u16string FreeProfileName(const ProfileList& list, std::u16string_view name) {
    return FirstFree(list, name);
}

int AddProfileRecord(ProfileList& list, const ProfileData& tmpl, std::u16string_view base) {
    auto record = std::make_unique<ProfileData>();
    std::memcpy(record.get(), &tmpl, sizeof(ProfileData));
    WriteName(record->profileName, NewProfileName(list, base));
    list.push_back(std::move(record));
    return static_cast<int>(list.size()) - 1;
}

int DeleteProfileRecord(ProfileList& list, int index) {
    const int count = static_cast<int>(list.size());
    if (count <= 1 || index < 0 || index >= count)
        return -1;
    list.erase(list.begin() + index);
    // count is the size before the erase. Of three records, deleting index 0 selects 0, the one
    // that moved up, and deleting index 2 selects 1.
    return index < count - 1 ? index : index - 1;
}

RenameOutcome RenameProfileRecord(ProfileList& list, int index, std::u16string_view requested) {
    if (index < 0 || index >= static_cast<int>(list.size()))
        return RenameOutcome::Refused;
    ProfileData& p = *list[index];
    const std::u16string name = FitName(requested);
    // Must precede the taken test, which also scans this record and would find its own name.
    if (NamesEqualNoCase(name, ReadName(p.profileName)))
        return RenameOutcome::Unchanged;
    if (name.empty() || ProfileNameTaken(list, name))
        return RenameOutcome::Refused;
    WriteName(p.profileName, name);
    return RenameOutcome::Renamed;
}

void ResetProfileRecord(ProfileData& profile, const ProfileData& tmpl) {
    // The whole field is saved, including the units after the NUL, because the copy of the
    // template overwrites it.
    NameField kept;
    std::memcpy(kept, profile.profileName, sizeof(NameField));
    std::memcpy(&profile, &tmpl, sizeof(ProfileData));
    std::memcpy(profile.profileName, kept, sizeof(NameField));
}

ImportOutcome ImportProfileRecord(ProfileList& list, std::string_view bytes) {
    if (bytes.size() != sizeof(ProfileData))
        return ImportOutcome::WrongSize;
    auto record = std::make_unique<ProfileData>();
    std::memcpy(record.get(), bytes.data(), sizeof(ProfileData));
    const std::u16string stored = ReadName(record->profileName);
    // A name that is free is not rewritten, so the record then keeps the imported bytes exactly.
    if (ProfileNameTaken(list, stored))
        WriteName(record->profileName, FreeProfileName(list, stored));
    list.push_back(std::move(record));
    return ImportOutcome::Added;
}

} // namespace pl
