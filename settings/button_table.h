#pragma once
// The button table upload: the 32 slots as the mouse's 128-byte button table, and the macros and
// recoil patterns assigned to buttons as 128-byte blocks of the mouse's macro memory.
#include <array>
#include <cstdint>
#include <vector>

#include "config/config.h"
#include "device/report_channel.h"

namespace pl {

struct ButtonData;
struct ProfileData;

using DeviceBlock = std::array<uint8_t, 128>;
using TableEntry = std::array<uint8_t, 4>;

// The device has blocks for three macros (1..3) and three guns (5..10).
constexpr int kMaxDeviceMacros = 3;
constexpr int kMaxDeviceGuns = 3;

// Function code -> the four device bytes of its row; 00 00 00 00 for a code without a row.
TableEntry DeviceFunctionRow(uint8_t code);
bool HasDeviceFunctionRow(uint8_t code);

// A slot's macro as a device block: loop count, then the actions. An action that would run past
// the block is left out together with every later one.
DeviceBlock EncodeMacroBlock(const ButtonData& slot);
// The number of actions of the slot that EncodeMacroBlock fits into the block.
int MacroActionsThatFit(const ButtonData& slot);

struct GunBlocks {
    DeviceBlock first{};
    DeviceBlock second{};
};
// A slot's gun as gun number g: bullets 0..14 in the first block, the rest in the second.
GunBlocks EncodeGunBlocks(const ButtonData& slot, int g);

struct ButtonTableImage {
    std::array<uint8_t, 128> table{};
    std::vector<DeviceBlock> macroBlocks; // macro number m is element m - 1
    std::vector<GunBlocks> gunBlocks;     // gun number g is element g
    std::array<uint8_t, 12> gunColors{};  // FF 00 00, then R G B of guns 0..2
};

// Everything the button table upload sends, without sending it. A fourth or later macro or gun
// slot keeps its table row but gets no block (the device has none for it).
ButtonTableImage EncodeButtonTable(const ProfileData& p, const Config& cfg);

// Sends the table, the macro and gun blocks and the gun colour list. Returns 1.
int SendButtonTable(ReportChannel& rc, const ProfileData& p, const Config& cfg);

} // namespace pl
