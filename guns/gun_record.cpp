/*
 * Builds gun records and copies guns into button slots. A slot holds its own copy of the bullets
 * and name plus the gun's list index, so an edited gun reaches its buttons only when
 * UpdateGunButtons runs. That function finds them by the function code and index that
 * AssignGunToSlot stored.
 */
#include "guns/gun_record.h"

#include <cstring>

#include "storage/profile_defaults.h"

namespace pl {

GunData NewGunRecord(std::u16string_view folder, std::u16string_view name) {
    GunData g;
    // Zeroing comes first, as the writes below fill just a few fields.
    std::memset(&g, 0, sizeof g);
    WriteName(g.folder, folder);
    WriteName(g.name, name);
    g.bulletCount = kMaxGunBullets;
    for (GunBullet& b : g.bullets)
        b.delay = kNewBulletDelay;
    return g;
}

GunData NewGunFolderMarker(std::u16string_view folder) {
    GunData g;
    std::memset(&g, 0, sizeof g);
    g.isFolder = 1;
    WriteName(g.folder, folder);
    return g;
}

bool IsAssignableGun(const GunList& guns, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < guns.size() && guns[index] &&
           guns[index]->isFolder == 0;
}

namespace {
// Shared by assigning and refreshing. The folder is left out, so AssignGunToSlot writes it
// separately. The whole bullet array is copied, whatever the usable count.
void CopyGunContents(ButtonData& slot, const GunData& g) {
    slot.itemCount = static_cast<uint16_t>(UsableBulletCount(g.bulletCount));
    slot.itemParam = static_cast<int32_t>(g.param202);
    std::memcpy(slot.gunBullets, g.bullets, sizeof slot.gunBullets);
    WriteName(slot.itemName, ReadName(g.name));
}
} // namespace

bool AssignGunToSlot(ButtonData& slot, const GunList& guns, int index, int repeatMode, int32_t gunColor) {
    // Checked before the first write, so a refusal leaves the slot as it was.
    if (!IsAssignableGun(guns, index))
        return false;
    const GunData& g = *guns[index];
    slot.repeatMode = repeatMode;
    slot.gunIndex = index;
    slot.gunColor = gunColor;
    std::memset(slot.itemName, 0, sizeof slot.itemName);
    CopyGunContents(slot, g);
    WriteName(slot.itemFolder, ReadName(g.folder));
    slot.actionCode = kGunFunction;
    return true;
}

bool UpdateGunButtons(ProfileList& profiles, const GunList& guns, int gunIndex, int currentProfileIndex,
                      bool reset) {
    const bool known = gunIndex >= 0 && static_cast<std::size_t>(gunIndex) < guns.size() && guns[gunIndex];
    bool current = false;
    for (std::size_t p = 0; p < profiles.size(); ++p) {
        if (!profiles[p])
            continue;
        for (int i = 0; i < kSlotCount; ++i) {
            ButtonData& slot = profiles[p]->buttons[i];
            if (slot.actionCode != kGunFunction || slot.gunIndex != gunIndex)
                continue;
            // Once the code is replaced, the old gunIndex stays in the slot but no longer counts,
            // because the test above needs both.
            if (reset || !known)
                slot.actionCode = DefaultFunctions[i];
            else
                CopyGunContents(slot, *guns[gunIndex]);
            // A currentProfileIndex of -1 matches no profile: slots are still updated, but the
            // result is false.
            if (static_cast<int>(p) == currentProfileIndex)
                current = true;
        }
    }
    return current;
}

} // namespace pl
