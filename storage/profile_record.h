/*
 * Lays out a profile so that its memory can go to and from disk with no conversion step. A
 * ProfileData holds its buttons in a fixed array, and each ButtonData holds its bullets and macro
 * actions the same way, so one block of memory carries the whole profile. Named reserved fields
 * occupy the places where the compiler would otherwise insert padding, so every byte belongs to a
 * field and two records can be compared byte by byte. The assertions at the end stop the build
 * when a change moves a field, because existing files would then be read wrongly.
 */
#pragma once
// One profile: the exact 59088-byte record of profile.bin, Default.pbin and .pbin files.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "storage/names.h"

namespace pl {

// Sets the length of ProfileData::buttons and with it the file size: 336 bytes before the buttons
// plus 32 * 1836 gives 59088. Another count would no longer match existing files.
constexpr int kSlotCount = 32;
constexpr int kSetSize = 16;

// The four single bytes and two 16-bit fields fill offsets 0 to 7, so x and y fall on 4-byte
// boundaries without padding. Entry i of macroActions starts at 1116 + 16 * i within its button.
struct MacroAction {
    uint8_t reserved0;
    uint8_t code;     // HID usage, 240..244 mouse buttons, 246 pointer move
    uint8_t kind;     // MacroActionKind
    uint8_t reserved3;
    uint16_t delay;   // ms after this action
    uint16_t reserved6;
    int32_t x;
    int32_t y;
};

// Without reserved8 the delay would slide from offset 10 to 8 while the size stayed 12 through
// padding, so only the offset assertion would notice.
struct GunBullet {
    int32_t x;
    int32_t y;
    uint16_t reserved8;
    uint16_t delay;
};

// 40 * 16 = 640 bytes, which carries macroActions from 1116 up to fireTime at 1756.
constexpr int kMaxMacroActions = 40;
// 30 * 12 = 360 bytes, which carries gunBullets from 752 up to gunColor at 1112.
constexpr int kMaxGunBullets = 30;

// The offsets below count from the start of the button. In a profile file, button b begins at 336
// + 1836 * b, so actionCode of buttons[2] is byte 336 + 3672 + 201 = 4209.
struct ButtonData {
    NameField itemFolder;        // 0
    NameField itemName;          // 100
    uint8_t slotIndex;           // 200
    uint8_t actionCode;          // 201
    uint8_t reserved202;         // 202
    uint8_t reserved203;         // 203
    int32_t gunIndex;            // 204
    int32_t macroIndex;          // 208
    int32_t repeatMode;          // 212
    uint8_t reserved216[4];      // 216
    uint8_t shortcutModifiers;   // 220
    uint8_t shortcutKey;         // 221
    uint8_t reserved222[4];      // 222
    uint16_t itemCount;          // 226
    int32_t itemParam;           // 228
    uint8_t reserved232[520];    // 232
    GunBullet gunBullets[kMaxGunBullets];          // 752
    int32_t gunColor;            // 1112
    MacroAction macroActions[kMaxMacroActions];    // 1116
    int32_t fireTime;            // 1756
    int32_t fireDelay;           // 1760
    uint8_t reserved1764[72];    // 1764
};

// Has no default member values, so a new record must be value-initialised before it is filled in;
// otherwise unset and reserved bytes would be indeterminate and would reach the file.
struct ProfileData {
    NameField profileName;       // 0
    int32_t pointerSpeed;        // 100
    int32_t scrollLines;         // 104
    int32_t doubleClickSpeed;    // 108
    int32_t enhancePrecision;    // 112
    int32_t scrollByPage;        // 116
    int32_t reserved120;         // 120
    int32_t reserved124;         // 124
    int32_t reportRate;          // 128
    int32_t dpiStage;            // 132
    int32_t dpiLevel[8];         // 136
    int32_t reserved168[8];      // 168
    uint8_t dpiEnabled[8];       // 200
    uint32_t dpiColor[8];        // 208
    int32_t lightMode;           // 240
    int32_t lightBrightness;     // 244
    int32_t lightSpeed;          // 248
    int32_t lightColorMode;      // 252
    int32_t lightLength;         // 256
    uint32_t lightColor;         // 260
    uint8_t reserved264[8];      // 264
    uint32_t cycleColor[8];      // 272
    int32_t liftOffLevel;        // 304
    int32_t liftOffSwitch;       // 308
    uint8_t keyResponse;         // 312
    uint8_t dpiStageCount;       // 313
    uint8_t reserved314[18];     // 314
    int32_t buttonMode;          // 332
    ButtonData buttons[kSlotCount]; // 336
};

// The file formats are these bytes exactly.
static_assert(std::is_trivially_copyable_v<ProfileData>);
// Sizes alone are not enough: swapping two fields of equal width leaves sizeof unchanged, and only
// the offset checks catch it.
static_assert(sizeof(MacroAction) == 16);
static_assert(offsetof(MacroAction, code) == 1 && offsetof(MacroAction, kind) == 2 &&
              offsetof(MacroAction, delay) == 4 && offsetof(MacroAction, x) == 8 && offsetof(MacroAction, y) == 12);
static_assert(sizeof(GunBullet) == 12);
static_assert(offsetof(GunBullet, x) == 0 && offsetof(GunBullet, y) == 4 && offsetof(GunBullet, delay) == 10);
static_assert(sizeof(ButtonData) == 1836);
static_assert(offsetof(ButtonData, itemFolder) == 0 && offsetof(ButtonData, itemName) == 100);
static_assert(offsetof(ButtonData, slotIndex) == 200 && offsetof(ButtonData, actionCode) == 201);
static_assert(offsetof(ButtonData, reserved202) == 202 && offsetof(ButtonData, reserved203) == 203);
static_assert(offsetof(ButtonData, gunIndex) == 204 && offsetof(ButtonData, macroIndex) == 208);
static_assert(offsetof(ButtonData, repeatMode) == 212 && offsetof(ButtonData, reserved216) == 216);
static_assert(offsetof(ButtonData, shortcutModifiers) == 220 && offsetof(ButtonData, shortcutKey) == 221);
static_assert(offsetof(ButtonData, reserved222) == 222 && offsetof(ButtonData, itemCount) == 226);
static_assert(offsetof(ButtonData, itemParam) == 228 && offsetof(ButtonData, reserved232) == 232);
static_assert(offsetof(ButtonData, gunBullets) == 752 && offsetof(ButtonData, gunColor) == 1112);
static_assert(offsetof(ButtonData, macroActions) == 1116 && offsetof(ButtonData, fireTime) == 1756);
static_assert(offsetof(ButtonData, fireDelay) == 1760 && offsetof(ButtonData, reserved1764) == 1764);
static_assert(sizeof(ProfileData) == 59088);
static_assert(offsetof(ProfileData, pointerSpeed) == 100 && offsetof(ProfileData, scrollLines) == 104);
static_assert(offsetof(ProfileData, doubleClickSpeed) == 108 && offsetof(ProfileData, enhancePrecision) == 112);
static_assert(offsetof(ProfileData, scrollByPage) == 116 && offsetof(ProfileData, reserved120) == 120);
static_assert(offsetof(ProfileData, reserved124) == 124 && offsetof(ProfileData, reportRate) == 128);
static_assert(offsetof(ProfileData, dpiStage) == 132 && offsetof(ProfileData, dpiLevel) == 136);
static_assert(offsetof(ProfileData, reserved168) == 168 && offsetof(ProfileData, dpiEnabled) == 200);
static_assert(offsetof(ProfileData, dpiColor) == 208 && offsetof(ProfileData, lightMode) == 240);
static_assert(offsetof(ProfileData, lightBrightness) == 244 && offsetof(ProfileData, lightSpeed) == 248);
static_assert(offsetof(ProfileData, lightColorMode) == 252 && offsetof(ProfileData, lightLength) == 256);
static_assert(offsetof(ProfileData, lightColor) == 260 && offsetof(ProfileData, reserved264) == 264);
static_assert(offsetof(ProfileData, cycleColor) == 272 && offsetof(ProfileData, liftOffLevel) == 304);
static_assert(offsetof(ProfileData, liftOffSwitch) == 308 && offsetof(ProfileData, keyResponse) == 312);
static_assert(offsetof(ProfileData, dpiStageCount) == 313 && offsetof(ProfileData, reserved314) == 314);
static_assert(offsetof(ProfileData, buttonMode) == 332 && offsetof(ProfileData, buttons) == 336);

} // namespace pl
