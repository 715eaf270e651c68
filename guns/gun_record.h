#pragma once
// Gun (recoil pattern) records: new records and folder markers, assigning a gun to a button
// slot, and keeping the copies inside button slots in step with edited guns.
#include <string_view>

#include "storage/macro_gun_records.h"
#include "storage/record_lists.h"

namespace pl {

constexpr uint8_t kGunFunction = 121;     // a slot's function code for "select_gun"
constexpr int32_t kDefaultGunColor = 255; // pure red, 0x00BBGGRR
constexpr uint16_t kNewBulletDelay = 10;

// All zero except folder, name, bulletCount 30 and every bullet's delay 10.
GunData NewGunRecord(std::u16string_view folder, std::u16string_view name);
// All zero except folder and isFolder 1.
GunData NewGunFolderMarker(std::u16string_view folder);

// Whether the record at index is a gun (not a folder marker).
bool IsAssignableGun(const GunList& guns, int index);

// Copies the gun into the slot with the chosen repeat mode and colour and makes it a gun button.
// Returns false and changes nothing when index names no gun.
bool AssignGunToSlot(ButtonData& slot, const GunList& guns, int index, int repeatMode, int32_t gunColor);

// Refreshes every slot of every profile that holds gun gunIndex (its folder copy is kept), or
// gives those slots back their default function when reset is set or the index names no record.
// Returns true when a slot of the current profile was among them.
bool UpdateGunButtons(ProfileList& profiles, const GunList& guns, int gunIndex, int currentProfileIndex,
                      bool reset);

} // namespace pl
