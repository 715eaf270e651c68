#pragma once
// Macro and gun records: the exact 856- and 576-byte records of macro.bin / .mbin / .mbins and
// gun.bin / .gbin / .gbins. Each record is an item or a folder marker of its list.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "storage/profile_record.h"

namespace pl {

enum class MacroActionKind : uint8_t { Move = 0, Press = 1, Release = 2 };

struct MacroData {
    NameField folder;          // 0
    NameField name;            // 100
    uint16_t loopCount;        // 200
    uint16_t reserved202;      // 202
    uint16_t actionCount;      // 204
    uint16_t reserved206;      // 206
    int32_t locked;            // 208
    int32_t isFolder;          // 212
    MacroAction actions[kMaxMacroActions]; // 216
};

struct GunData {
    NameField folder;          // 0
    NameField name;            // 100
    uint8_t bulletCount;       // 200
    uint8_t reserved201;       // 201
    uint8_t param202;          // 202: copied into a slot's itemParam
    uint8_t reserved203;       // 203
    int32_t locked;            // 204
    int32_t isFolder;          // 208
    int32_t reserved212;       // 212
    GunBullet bullets[kMaxGunBullets]; // 216
};

static_assert(std::is_trivially_copyable_v<MacroData> && std::is_trivially_copyable_v<GunData>);
static_assert(sizeof(MacroData) == 856);
static_assert(offsetof(MacroData, name) == 100 && offsetof(MacroData, loopCount) == 200);
static_assert(offsetof(MacroData, reserved202) == 202 && offsetof(MacroData, actionCount) == 204);
static_assert(offsetof(MacroData, reserved206) == 206 && offsetof(MacroData, locked) == 208);
static_assert(offsetof(MacroData, isFolder) == 212 && offsetof(MacroData, actions) == 216);
static_assert(sizeof(GunData) == 576);
static_assert(offsetof(GunData, name) == 100 && offsetof(GunData, bulletCount) == 200);
static_assert(offsetof(GunData, reserved201) == 201 && offsetof(GunData, param202) == 202);
static_assert(offsetof(GunData, reserved203) == 203 && offsetof(GunData, locked) == 204);
static_assert(offsetof(GunData, isFolder) == 208 && offsetof(GunData, reserved212) == 212);
static_assert(offsetof(GunData, bullets) == 216);

// Readers never go past the arrays, whatever a foreign count field says.
inline int UsableActionCount(uint16_t count) { return count > kMaxMacroActions ? kMaxMacroActions : count; }
inline int UsableBulletCount(int count) { return count > kMaxGunBullets ? kMaxGunBullets : (count < 0 ? 0 : count); }

} // namespace pl
