/*
 * Prepares feature reports and frames for the device, sends them and keeps the pauses between
 * them. SendReport adds the checksum, picks the wait and only then scrambles, since both depend on
 * the plain bytes. ReadReport scrambles the request and unscrambles the answer in one buffer,
 * while SendFrame sends its bytes as they are. Refused sends are counted in an atomic, as more
 * than one thread may use the channel.
 */
#include "device/report_channel.h"

#include <chrono>
#include <thread>

#include "device/link_constants.h"

namespace pl {

void SystemClock::SleepMs(int ms) {
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint8_t ReportChecksum(const FeatureReport& r) {
    unsigned sum = 0;
    for (int i = 0; i < 7; ++i)
        sum += r[i];
    // For command 0x80 followed by six zeros the sum is 0x80 and the checksum 0x7F.
    return static_cast<uint8_t>(0xFF - (sum & 0xFF));
}

namespace {
uint64_t ToWord(const FeatureReport& b) {
    uint64_t w = 0;
    for (int i = 0; i < 8; ++i)
        w = (w << 8) | b[i];
    return w;
}
void FromWord(FeatureReport& b, uint64_t w) {
    for (int i = 7; i >= 0; --i) {
        b[i] = static_cast<uint8_t>(w & 0xFF);
        w >>= 8;
    }
}
} // namespace

namespace detail {
void RotateLeft(FeatureReport& block) {
    const uint64_t w = ToWord(block);
    // Bits leaving byte 0 re-enter at byte 7: with a shift of 3, a block holding only 0x80 in byte
    // 0 becomes 0x04 in byte 7.
    FromWord(block, (w << link::kRotateBits) | (w >> (64 - link::kRotateBits)));
}
void RotateRight(FeatureReport& block) {
    const uint64_t w = ToWord(block);
    FromWord(block, (w >> link::kRotateBits) | (w << (64 - link::kRotateBits)));
}
} // namespace detail

void ScrambleReport(FeatureReport& block, const uint8_t key[6]) {
    // A second array is needed because permuting in place would overwrite bytes not yet moved.
    FeatureReport p;
    for (int i = 0; i < 8; ++i)
        p[i] = block[link::kPermutation[i]];
    for (int k = 0; k < 6; ++k)
        p[link::kKeyPositions[k]] ^= key[k];
    detail::RotateLeft(p);
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(p[i] + link::kAddConstants[i]);
    block = p;
}

// Undoes the stages in reverse order; the XOR is its own inverse. Scrambling took output 0 from
// input 5, so here p[0] returns to block[5].
void UnscrambleReport(FeatureReport& block, const uint8_t key[6]) {
    FeatureReport p = block;
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<uint8_t>(p[i] - link::kAddConstants[i]);
    detail::RotateRight(p);
    for (int k = 0; k < 6; ++k)
        p[link::kKeyPositions[k]] ^= key[k];
    for (int i = 0; i < 8; ++i)
        block[link::kPermutation[i]] = p[i];
}

ReportChannel::WaitRule ReportChannel::ReportWait(const FeatureReport& r) {
    switch (r[0]) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x0B:
    case 0x0C:
    case 0x0D:
        // The flag skips the wait after a refusal: a refused 0x01 returns at once, a refused 0x04
        // still waits 20 ms.
        return {20, true};
    case 0x04:
    case 0x07:
    case 0x08:
    case 0x11:
        return {20, false};
    case 0x10:
        // Colour-table announcements of the settings upload wait 20 ms; the gun colour list of the
        // button table (second byte 3) is paced like the rest of the button table.
        return {r[1] == 3 ? 10 : 20, false};
    case 0x12:
    case 0x13:
        return {10, false};
    case 0x80:
        return {30, false};
    default:
        return {0, false}; // 0x83: the read follows at once
    }
}

// Works on its own copy, so the caller's report stays plain and can be sent again.
int ReportChannel::SendReport(FeatureReport report) {
    report[7] = ReportChecksum(report);
    const WaitRule rule = ReportWait(report);
    if (key_.enabled)
        ScrambleReport(report, key_.key);
    const int result = device_.SetFeature(report.data(), 8);
    if (result == 0)
        refused_.fetch_add(1);
    if (rule.ms > 0 && (!rule.onlyIfSent || result != 0))
        clock_.SleepMs(rule.ms);
    return result;
}

int ReportChannel::ReadReport(FeatureReport& block) {
    if (key_.enabled)
        ScrambleReport(block, key_.key);
    const int result = device_.GetFeature(block.data(), 8);
    if (key_.enabled)
        UnscrambleReport(block, key_.key);
    return result;
}

int ReportChannel::SendFrame(const Frame& frame, FrameKind kind) {
    // WriteUSB takes a non-const pointer, so the caller's frame is shielded by a copy.
    Frame copy = frame;
    const int result = device_.WriteUSB(copy.data(), 32);
    if (result == 0)
        refused_.fetch_add(1);
    switch (kind) {
    case FrameKind::ColourTable:
        clock_.SleepMs(20);
        break;
    case FrameKind::DpiTable:
        // Only this kind skips its wait when the frame was refused.
        if (result != 0)
            clock_.SleepMs(10);
        break;
    case FrameKind::ButtonTable:
        clock_.SleepMs(10);
        break;
    }
    return result;
}

} // namespace pl
