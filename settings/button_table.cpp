/*
 * Turns a profile's button slots into the bytes the device takes, then sends them.
 * EncodeButtonTable walks the slots once: it builds a four-byte entry for each and, in the same
 * walk, hands out macro and gun numbers and encodes the matching blocks, so a block's place in its
 * vector follows from its number. SendButtonTable sends that image in a fixed order: table, macro
 * blocks, gun blocks, gun colours. The numbers written into the entries and links must stay in
 * step with the block numbers used for sending.
 */
#include "settings/button_table.h"

#include <algorithm>

#include "storage/macro_gun_records.h"
#include "storage/profile_record.h"

namespace pl {

namespace {

struct FunctionRow {
    uint8_t code;
    TableEntry bytes;
};

// clang-format off
constexpr FunctionRow kDeviceFunctionTable[] = {
    {0, {0x00, 0x00, 0x00, 0x00}},   {1, {0x01, 0x00, 0xF0, 0x00}},   {2, {0x01, 0x00, 0xF1, 0x00}},
    {3, {0x01, 0x00, 0xF2, 0x00}},   {4, {0x01, 0x00, 0xF4, 0x00}},   {5, {0x01, 0x00, 0xF3, 0x00}},
    {6, {0x07, 0x00, 0x03, 0x00}},   {7, {0x07, 0x00, 0x01, 0x00}},   {8, {0x07, 0x00, 0x02, 0x00}},
    {9, {0x0A, 0xF0, 0x32, 0x02}},   {10, {0x0A, 0x00, 0x00, 0x00}},  {11, {0x04, 0x00, 0x01, 0x00}},
    {12, {0x04, 0x00, 0x02, 0x00}},  {13, {0x04, 0x00, 0x03, 0x00}},  {14, {0x04, 0x00, 0x04, 0x00}},
    {18, {0x0A, 0xF0, 0x32, 0x03}},  {21, {0x00, 0x00, 0x00, 0x00}},  {22, {0x09, 0x00, 0x00, 0x00}},
    {24, {0x06, 0x00, 0x00, 0x00}},  {25, {0x0C, 0x00, 0x00, 0x00}},  {26, {0x08, 0x00, 0x01, 0x00}},
    {32, {0x00, 0x01, 0x1B, 0x00}},  {33, {0x00, 0x01, 0x06, 0x00}},  {34, {0x00, 0x01, 0x19, 0x00}},
    {35, {0x00, 0x01, 0x12, 0x00}},  {36, {0x00, 0x01, 0x16, 0x00}},  {37, {0x00, 0x01, 0x09, 0x00}},
    {38, {0x00, 0x01, 0x1C, 0x00}},  {39, {0x00, 0x01, 0x1D, 0x00}},  {40, {0x00, 0x01, 0x04, 0x00}},
    {41, {0x00, 0x01, 0x13, 0x00}},  {42, {0x00, 0x04, 0x3D, 0x00}},  {43, {0x00, 0x04, 0x2B, 0x00}},
    {44, {0x00, 0x08, 0x07, 0x00}},  {45, {0x00, 0x08, 0x15, 0x00}},  {46, {0x00, 0x08, 0x0F, 0x00}},
    {47, {0x00, 0x01, 0x11, 0x00}},  {50, {0x0B, 0x00, 0x00, 0x00}},  {64, {0x03, 0x00, 0x83, 0x01}},
    {65, {0x03, 0x00, 0xCD, 0x00}},  {66, {0x03, 0x00, 0xB7, 0x00}},  {67, {0x03, 0x00, 0xB6, 0x00}},
    {68, {0x03, 0x00, 0xB5, 0x00}},  {69, {0x03, 0x00, 0xE9, 0x00}},  {70, {0x03, 0x00, 0xEA, 0x00}},
    {71, {0x03, 0x00, 0xE2, 0x00}},  {72, {0x03, 0x00, 0x23, 0x02}},  {73, {0x03, 0x00, 0x2A, 0x02}},
    {74, {0x03, 0x00, 0x25, 0x02}},  {75, {0x03, 0x00, 0x24, 0x02}},  {76, {0x03, 0x00, 0x26, 0x02}},
    {77, {0x03, 0x00, 0x27, 0x02}},  {78, {0x03, 0x00, 0x21, 0x02}},  {79, {0x03, 0x00, 0x8A, 0x01}},
    {80, {0x03, 0x00, 0x92, 0x01}},  {81, {0x03, 0x00, 0x94, 0x01}},  {104, {0x05, 0x00, 0x01, 0x00}},
    {105, {0x05, 0x00, 0x02, 0x00}}, {112, {0x05, 0x00, 0x03, 0x00}}, {113, {0x07, 0x00, 0x04, 0x02}},
    {116, {0x08, 0x00, 0x03, 0x00}},
};
// clang-format on
static_assert(std::size(kDeviceFunctionTable) == 61);

constexpr uint8_t kFunctionShortcut = 21;
constexpr uint8_t kFunctionFireClick = 10;
constexpr uint8_t kFunctionMacro = 22;
constexpr uint8_t kFunctionGun = 121;

// Keeps the low eight bits, so a negative offset goes out in two's complement: -3 becomes 0xFD.
uint8_t Low8(int v) {
    return static_cast<uint8_t>(v & 0xFF);
}

// Appends elements to a block and refuses any element that would not fit whole.
class BlockWriter {
  public:
    explicit BlockWriter(DeviceBlock& block, int start = 0) : block_(block), pos_(start) {}
    bool Put(std::initializer_list<uint8_t> bytes) {
        // The size is checked before the first byte is written, so a refusal leaves the block and
        // pos_ as they were. A shorter element could still fit afterwards.
        if (pos_ + static_cast<int>(bytes.size()) > static_cast<int>(block_.size()))
            return false;
        for (uint8_t b : bytes)
            block_[static_cast<std::size_t>(pos_++)] = b;
        return true;
    }

  private:
    DeviceBlock& block_;
    int pos_;
};

// Writes one action and its pause with a single Put, so the two are kept or refused together.
bool PutAction(BlockWriter& w, const MacroAction& a) {
    const int d = a.delay;
    const uint8_t code = a.code, x = Low8(a.x), y = Low8(a.y);
    // Up to 1270 ms the delay in tens fits seven bits (1270 / 10 = 127), which leaves bit 7 free
    // to tell kind 2 from kind 1. Both kinds also force bit 0 on: 120 ms gives 12, sent as 0x0D
    // for kind 1 and 0x8D for kind 2.
    if (d <= 1270) {
        const uint8_t t = Low8(d / 10);
        switch (a.kind) {
        case 0:
            return w.Put({t, 0xFA, x, y});
        case 1:
            return w.Put({Low8(t | 0x01), code});
        case 2:
            return w.Put({Low8(t | 0x81), code});
        default:
            return w.Put({t, code});
        }
    }
    // Long pauses: a short part t in tens of ms, then the rest as q twenty-millisecond steps.
    const int q = d / 20;
    // The + 5 rounds the remainder of 0..19 ms to the nearest ten, so t is 0, 1 or 2. For 1299 ms,
    // q is 64 and t is (19 + 5) / 10 = 2.
    const uint8_t t = Low8((d - 20 * q + 5) / 10);
    // q goes out high byte first: 6000 ms gives q = 300, so qh is 0x01 and ql is 0x2C.
    const uint8_t qh = Low8(q >> 8), ql = Low8(q);
    switch (a.kind) {
    case 0:
        return w.Put({0x00, 0xFA, x, y, 0x00, 0x01, qh, ql});
    case 1:
        return w.Put({t, code, 0x00, 0x01, qh, ql});
    case 2:
        return w.Put({Low8(t | 0x80), code, 0x00, 0x01, qh, ql});
    default:
        return w.Put({0x00, 0x00, 0x00, 0x01, qh, ql});
    }
}

// Fills the block and returns how many actions went in. EncodeMacroBlock and MacroActionsThatFit
// both run it, so the reported count cannot drift from the encoded bytes.
int EncodeMacroInto(const ButtonData& slot, DeviceBlock& block) {
    block.fill(0);
    const int count = UsableActionCount(slot.itemCount);
    if (count != 0) {
        // The loop count is stored high byte first. A macro without usable actions skips it and
        // leaves the whole block zero.
        block[0] = Low8(slot.itemParam >> 8);
        block[1] = Low8(slot.itemParam);
    }
    BlockWriter w(block, 2);
    int written = 0;
    // Stopping at the first refusal keeps a shorter later action from slipping in after a gap. The
    // actions have 126 bytes, enough for 63 two-byte or 31 four-byte ones.
    while (written < count && PutAction(w, slot.macroActions[written]))
        ++written;
    return written;
}

bool PutBullet(BlockWriter& w, const GunBullet& b) {
    // The delay in tens always goes out odd: 120 ms gives 12 | 1 = 13.
    const uint8_t t = Low8((b.delay / 10) | 0x01);
    // A bullet without movement takes four bytes instead of eight.
    if (b.x == 0 && b.y == 0)
        return w.Put({t, 0xF0, 0x81, 0xF0});
    return w.Put({t, 0xF0, 0x00, 0xFA, Low8(b.x), Low8(b.y), 0x81, 0xF0});
}

} // namespace

bool HasDeviceFunctionRow(uint8_t code) {
    // Codes 0 and 21 have rows of four zeros, so DeviceFunctionRow alone cannot tell them from a
    // code without a row. Code 121 has none either; EncodeButtonTable builds its entry itself.
    return std::any_of(std::begin(kDeviceFunctionTable), std::end(kDeviceFunctionTable),
                       [code](const FunctionRow& r) { return r.code == code; });
}

TableEntry DeviceFunctionRow(uint8_t code) {
    for (const FunctionRow& r : kDeviceFunctionTable)
        if (r.code == code)
            return r.bytes;
    return {0, 0, 0, 0};
}

DeviceBlock EncodeMacroBlock(const ButtonData& slot) {
    DeviceBlock block{};
    EncodeMacroInto(slot, block);
    return block;
}

int MacroActionsThatFit(const ButtonData& slot) {
    DeviceBlock block{};
    return EncodeMacroInto(slot, block);
}

GunBlocks EncodeGunBlocks(const ButtonData& slot, int g) {
    GunBlocks out;
    const int n = UsableBulletCount(slot.itemCount);
    BlockWriter first(out.first);
    first.Put({0x00, 0x01});
    // Fifteen bullets take at most 2 + 15 * 8 = 122 bytes, which leaves room for the two-byte
    // link.
    for (int i = 0; i < std::min(n, 15); ++i)
        PutBullet(first, slot.gunBullets[i]);
    if (n > 15) {
        // Must equal the number SendButtonTable gives the second block: g = 1 links to 8. With 15
        // bullets or fewer there is no link and the second block stays zero.
        first.Put({Low8(2 * g + 6), 0xFE}); // link to the second block
        BlockWriter second(out.second);
        second.Put({0x00, 0x01});
        for (int i = 15; i < n; ++i)
            PutBullet(second, slot.gunBullets[i]);
    }
    return out;
}

ButtonTableImage EncodeButtonTable(const ProfileData& p, const Config& cfg) {
    ButtonTableImage img;
    img.gunColors[0] = 0xFF;
    int macrosNumbered = 0;
    int g = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        const ButtonData& slot = p.buttons[i];
        // The row supplies the fixed bytes; the cases below fill in what depends on the slot.
        TableEntry b = DeviceFunctionRow(slot.actionCode);
        switch (slot.actionCode) {
        case kFunctionShortcut:
            b[1] = slot.shortcutModifiers;
            b[2] = slot.shortcutKey;
            break;
        case kFunctionFireClick:
            b[1] = 0xF0;
            b[2] = Low8(slot.fireDelay);
            b[3] = Low8(slot.fireTime);
            break;
        case kFunctionMacro:
            b[1] = Low8(slot.repeatMode);
            break;
        case kFunctionGun:
            b = {0x08, 0x00, Low8(4 + g), 0x00};
            // Keeps the colour writes inside the twelve bytes: g = 2 fills the last three, 9..11.
            if (g < kMaxDeviceGuns) {
                const uint32_t c = static_cast<uint32_t>(slot.gunColor);
                img.gunColors[3 + 3 * g] = Low8(c);
                img.gunColors[4 + 3 * g] = Low8(c >> 8);
                img.gunColors[5 + 3 * g] = Low8(c >> 16);
                img.gunBlocks.push_back(EncodeGunBlocks(slot, g));
            }
            ++g;
            break;
        default:
            break;
        }
        bool macroBlock = false;
        // Numbers follow slot order from 1, and the same macro on two buttons takes two numbers
        // and two blocks. Past the limit b[2] keeps the row's zero.
        if (b[0] == 0x09 && macrosNumbered < kMaxDeviceMacros) {
            b[2] = Low8(++macrosNumbered);
            macroBlock = slot.actionCode == kFunctionMacro;
        }
        // Unless the fifth byte is 1, the configured bytes replace the entry. As this comes after
        // the numbering, an overridden macro slot still uses up its number and block, and later
        // macros still match theirs.
        if (cfg.buttonOverride[i][4] != 1)
            std::copy_n(cfg.buttonOverride[i], 4, b.begin());
        std::copy(b.begin(), b.end(), img.table.begin() + 4 * i);
        if (macroBlock)
            img.macroBlocks.push_back(EncodeMacroBlock(slot));
    }
    return img;
}

namespace {
// The report naming the block goes first, then its 128 bytes in four frames of 32.
void SendBlock(ReportChannel& rc, uint8_t blockNumber, const DeviceBlock& block) {
    rc.SendReport(FeatureReport{0x13, blockNumber, 0x80, 0, 0, 0, 0, 0});
    for (int f = 0; f < 4; ++f) {
        Frame frame;
        std::copy_n(block.begin() + 32 * f, 32, frame.begin());
        rc.SendFrame(frame, FrameKind::ButtonTable);
    }
}
} // namespace

int SendButtonTable(ReportChannel& rc, const ProfileData& p, const Config& cfg) {
    const ButtonTableImage img = EncodeButtonTable(p, cfg);
    for (int part = 1; part <= 2; ++part) {
        rc.SendReport(FeatureReport{0x12, static_cast<uint8_t>(part), 0x40, 0, 0, 0, 0, 0});
        for (int half = 0; half < 2; ++half) {
            Frame frame;
            // The four frames start at table bytes 0, 32, 64 and 96.
            std::copy_n(img.table.begin() + 64 * (part - 1) + 32 * half, 32, frame.begin());
            rc.SendFrame(frame, FrameKind::ButtonTable);
        }
    }
    for (std::size_t m = 0; m < img.macroBlocks.size(); ++m)
        SendBlock(rc, static_cast<uint8_t>(m + 1), img.macroBlocks[m]);
    for (std::size_t gi = 0; gi < img.gunBlocks.size(); ++gi) {
        // Gun 0 uses blocks 5 and 6, gun 2 uses 9 and 10. The second is sent even when it is all
        // zero.
        SendBlock(rc, static_cast<uint8_t>(2 * gi + 5), img.gunBlocks[gi].first);
        SendBlock(rc, static_cast<uint8_t>(2 * gi + 6), img.gunBlocks[gi].second);
    }
    rc.SendReport(FeatureReport{0x10, 0x03, 0x0C, 0, 0, 0, 0, 0});
    // Zeroed first because the colour list fills only twelve bytes of the frame.
    Frame colours{};
    std::copy(img.gunColors.begin(), img.gunColors.end(), colours.begin());
    rc.SendFrame(colours, FrameKind::ButtonTable);
    return 1;
}

} // namespace pl
