#pragma once
// The in-memory record lists: owned fixed-size records in file order; a record's index is its
// position. Elements are held by pointer so that a reference to one (the current profile) stays
// valid while the list grows.
#include <cstdint>
#include <memory>
#include <vector>

#include "storage/macro_gun_records.h"
#include "storage/profile_record.h"

namespace pl {

using ProfileList = std::vector<std::unique_ptr<ProfileData>>;
using MacroList = std::vector<std::unique_ptr<MacroData>>;
using GunList = std::vector<std::unique_ptr<GunData>>;

// Data.bin
struct AppState {
    int32_t currentIndex = 0;
    int32_t reserved = 0;
};
static_assert(sizeof(AppState) == 8);

} // namespace pl
