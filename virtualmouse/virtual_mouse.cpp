/*
 * Plays the mouse's end of the link in memory. SetFeature takes 8-byte reports and hands the valid
 * ones to Accept, which either stores a value in state_ at once or notes in pending_ which table
 * the following Write frames fill. A read works in a similar way: a report can leave its command
 * in pendingRead_, and the next GetFeature turns that into an answer. An announcement must
 * therefore come before its frames, and unplugging discards both notes but keeps state_. StateJson
 * shows the stored result.
 */
#include "virtualmouse/virtual_mouse.h"

#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "config/config.h"
#include "device/link_constants.h"

namespace pl::vm {

// The version is taken only when both halves are non-negative; otherwise the defaults of
// MouseIdentity (1 and 0) stay, so one half is never mixed with a default.
MouseIdentity IdentityFromIni(const std::string& iniPath) {
    const Config c = ReadConfiguration(iniPath);
    MouseIdentity id;
    id.vendorId = c.vendorId;
    id.productId = c.productId;
    id.key.enabled = c.linkKeyEnabled;
    std::memcpy(id.key.key, c.LinkKey, sizeof id.key.key);
    if (c.m_iVer_H_ >= 0 && c.m_iVer_L_ >= 0) {
        id.firmwareHigh = static_cast<uint8_t>(c.m_iVer_H_);
        id.firmwareLow = static_cast<uint8_t>(c.m_iVer_L_);
    }
    return id;
}

namespace {

// The checksum byte is part of the sum, so a good report adds up to 0xFF in its low byte: 01 02 00
// 00 00 00 00 FC gives 0x01 + 0x02 + 0xFC = 0xFF.
bool ChecksumValid(const FeatureReport& r) {
    unsigned sum = 0;
    for (uint8_t b : r)
        sum += b;
    return (sum & 0xFF) == 0xFF;
}

template <std::size_t N> std::string Hex(const std::array<uint8_t, N>& bytes) {
    std::string out;
    // Room for a space, two digits and the terminating null.
    char buf[4];
    for (std::size_t i = 0; i < N; ++i) {
        std::snprintf(buf, sizeof buf, i == 0 ? "%02x" : " %02x", bytes[i]);
        out += buf;
    }
    return out;
}

// Three bytes make one colour, so 24 bytes give eight strings such as "ff8000".
template <std::size_t N> std::array<std::string, N / 3> Colours(const std::array<uint8_t, N>& bytes) {
    std::array<std::string, N / 3> out;
    for (std::size_t i = 0; i < N / 3; ++i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02x%02x%02x", bytes[3 * i], bytes[3 * i + 1], bytes[3 * i + 2]);
        out[i] = buf;
    }
    return out;
}

} // namespace

VirtualMouse::VirtualMouse(const MouseIdentity& identity) : identity_(identity) {}

void VirtualMouse::SetPlugged(bool plugged) {
    plugged_ = plugged;
    if (!plugged) {
        // Power is gone: half-sent tables and pending reads are lost; what was stored stays.
        pending_ = {};
        pendingRead_ = 0;
    }
}

void VirtualMouse::Log(const char* what, const uint8_t* bytes, int n) const {
    if (!log_)
        return;
    std::string line = what;
    char buf[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, " %02x", bytes[i]);
        line += buf;
    }
    log_(line);
}

// Counts the refusal and returns false, so callers can do both in one statement. Calls made while
// unplugged return before this and are not counted.
bool VirtualMouse::Refuse() {
    ++state_.rejected;
    return false;
}

bool VirtualMouse::SetFeature(const uint8_t report[8]) {
    if (!plugged_)
        return false;
    FeatureReport r;
    std::memcpy(r.data(), report, 8);
    if (identity_.key.enabled)
        UnscrambleReport(r, identity_.key.key);
    // Logged before the checks, so refused reports show up too. The checksum covers the plain
    // bytes, so unscrambling has to come first.
    Log("set", r.data(), 8);
    if (!ChecksumValid(r))
        return Refuse();
    if (!Accept(r))
        return Refuse();
    ++state_.accepted;
    return true;
}

// Byte 0 selects the command and the bytes after it are its arguments; false makes SetFeature
// count a refusal. A report that announces nothing, or a refused one, leaves an earlier
// announcement in force.
bool VirtualMouse::Accept(const FeatureReport& r) {
    // A report that announces frames replaces an unfinished announcement.
    auto announce = [&](Target t, int index, int frames) {
        pending_ = {t, index, frames, 0};
        return true;
    };
    switch (r[0]) {
    case 0x01:
        state_.reportInterval = r[1];
        return true;
    case 0x02:
        state_.buttonMode = r[1];
        return true;
    case 0x03:
        std::memcpy(state_.register3.data(), &r[1], 6);
        return true;
    case 0x04:
        state_.liftOffCode = r[1];
        state_.keyResponse = r[2];
        return true;
    case 0x07:
        state_.highRangeMask = r[2];
        return true;
    case 0x08:
        // A wrong pattern also clears a confirmation seen earlier.
        state_.confirmationSeen = r[1] == link::kConfirmPattern[0] && r[2] == link::kConfirmPattern[1] &&
                                  r[3] == link::kConfirmPattern[2];
        return state_.confirmationSeen;
    case 0x0B:
        state_.dpiStage = r[1];
        return true;
    case 0x0C:
        std::memcpy(state_.singleColor.data(), &r[1], 3);
        return true;
    case 0x0D:
        std::memcpy(state_.lightEffect.data(), &r[1], 3);
        return true;
    case 0x10:
        // Byte 1 picks the colour table and byte 2 must equal its size in bytes: 24 is eight
        // colours of three bytes. Each table fits in a single 32-byte frame.
        if (r[1] == 0 && r[2] == 24)
            return announce(Target::CycleColors, 0, 1);
        if (r[1] == 1 && r[2] == 24)
            return announce(Target::DpiColors, 0, 1);
        if (r[1] == 3 && r[2] == 12)
            return announce(Target::GunColors, 0, 1);
        return false;
    case 0x11:
        if (r[1] < 1 || r[1] > 8 || r[2] != 8)
            return false;
        // The count changes at the announcement, before the frame with the codes arrives.
        state_.dpiStageCount = r[1];
        return announce(Target::DpiTable, 0, 1);
    case 0x12:
        if ((r[1] != 1 && r[1] != 2) || r[2] != 0x40)
            return false;
        // Each half of the button table is 0x40 = 64 bytes, hence two frames.
        return announce(Target::ButtonTable, r[1] - 1, 2);
    case 0x13: {
        const int n = r[1];
        // Block 4 does not exist. A block is 0x80 = 128 bytes, sent as four frames.
        if (!((n >= 1 && n <= 3) || (n >= 5 && n <= 10)) || r[2] != 0x80)
            return false;
        // Creates the block on first use and clears old contents, so a transfer that breaks off
        // leaves zeros after the last frame received.
        state_.blocks[n].fill(0);
        return announce(Target::Block, n, 4);
    }
    case 0x80:
        pendingRead_ = 0x80;
        return true;
    case 0x83:
        pendingRead_ = 0x83;
        return true;
    default:
        return false; // no such command
    }
}

// The block is both request and answer, and it stays unchanged when the call fails. The request's
// checksum is not examined, and a successful read does not raise the accepted count.
bool VirtualMouse::GetFeature(uint8_t block[8]) {
    if (!plugged_)
        return false;
    FeatureReport req;
    std::memcpy(req.data(), block, 8);
    if (identity_.key.enabled)
        UnscrambleReport(req, identity_.key.key);
    Log("get", req.data(), 8);
    // The answer is the one the last request prepared; without one, the read's own command byte
    // decides.
    uint8_t what = pendingRead_;
    // One request prepares one answer, so the note is cleared as soon as it is read.
    pendingRead_ = 0;
    if (what == 0)
        what = req[0] == 0x80 ? 0x80 : (req[0] == 0x8B || req[0] == 0x83) ? 0x83 : 0;
    FeatureReport ans{};
    if (what == 0x80) {
        ans = {0x80, identity_.firmwareHigh, identity_.firmwareLow, 0, 0, 0, 0, 0};
    } else if (what == 0x83) {
        // The register answer starts with 0x8B even when the request was 0x83.
        ans[0] = 0x8B;
        std::memcpy(&ans[1], state_.register3.data(), 6);
    } else {
        return Refuse();
    }
    // Computed on the plain bytes, so it must come after the answer is filled in and before
    // scrambling.
    ans[7] = ReportChecksum(ans);
    if (identity_.key.enabled)
        ScrambleReport(ans, identity_.key.key);
    std::memcpy(block, ans.data(), 8);
    return true;
}

// Frames are stored as they arrive, with no unscrambling or checksum. A table smaller than 32
// bytes takes the start of the frame and ignores the rest.
bool VirtualMouse::Write(const uint8_t frame[32]) {
    if (!plugged_)
        return false;
    Log("write", frame, 32);
    if (pending_.target == Target::None || pending_.framesLeft <= 0)
        return Refuse();
    switch (pending_.target) {
    case Target::CycleColors:
        std::memcpy(state_.cycleColors.data(), frame, 24);
        break;
    case Target::DpiColors:
        std::memcpy(state_.dpiColors.data(), frame, 24);
        break;
    case Target::GunColors:
        std::memcpy(state_.gunColors.data(), frame, 12);
        break;
    case Target::DpiTable:
        std::memcpy(state_.dpiCodes.data(), frame, 8);
        break;
    case Target::ButtonTable:
        // The second frame of the second half goes to 64 * 1 + 32 = 96 and fills bytes 96 to 127,
        // the end of the table.
        std::memcpy(state_.buttonTable.data() + 64 * pending_.index + pending_.offset, frame, 32);
        break;
    case Target::Block:
        std::memcpy(state_.blocks[pending_.index].data() + pending_.offset, frame, 32);
        break;
    case Target::None:
        break;
    }
    pending_.offset += 32;
    // After the last frame the target is None again, so a surplus frame is refused instead of
    // running past the table.
    if (--pending_.framesLeft == 0)
        pending_ = {};
    ++state_.accepted;
    return true;
}

std::string VirtualMouse::StateJson() const {
    using nlohmann::json;
    const MouseState& s = state_;
    char fw[8];
    std::snprintf(fw, sizeof fw, "%02x.%02x", identity_.firmwareHigh, identity_.firmwareLow);
    json buttons = json::array();
    // The 128-byte table is listed as 32 entries of four bytes.
    for (int i = 0; i < 32; ++i) {
        std::array<uint8_t, 4> e;
        std::memcpy(e.data(), s.buttonTable.data() + 4 * i, 4);
        buttons.push_back(Hex(e));
    }
    json blocks = json::object();
    // Only blocks that have been announced appear. Their numbers become string keys, which the
    // JSON object sorts as text, so "10" comes before "2".
    for (const auto& [n, b] : s.blocks)
        blocks[std::to_string(n)] = Hex(b);
    json j = {
        {"plugged", plugged_},
        {"firmware", fw},
        {"register3", Hex(s.register3)},
        {"buttonMode", s.buttonMode},
        {"reportInterval", s.reportInterval},
        {"dpiStage", s.dpiStage},
        {"dpiStageCount", s.dpiStageCount},
        {"dpiCodes", s.dpiCodes},
        {"dpiColors", Colours(s.dpiColors)},
        {"cycleColors", Colours(s.cycleColors)},
        {"singleColor", Colours(s.singleColor)[0]},
        {"lightEffect", Hex(s.lightEffect)},
        {"liftOffCode", s.liftOffCode},
        {"keyResponse", s.keyResponse},
        {"confirmationSeen", s.confirmationSeen},
        {"highRangeMask", s.highRangeMask},
        {"buttonTable", buttons},
        {"blocks", blocks},
        {"gunColors", Hex(s.gunColors)},
        {"accepted", s.accepted},
        {"rejected", s.rejected},
    };
    // Without an indent argument dump writes no line breaks, which keeps the state on one line.
    return j.dump();
}

} // namespace pl::vm
