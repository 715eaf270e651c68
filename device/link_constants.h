#pragma once
// Firmware-side constants of the link, shared by the program and the virtual mouse.
#include <cstdint>

namespace pl::link {

// Stage 1 of scrambling: output byte i takes input byte kPermutation[i].
inline constexpr uint8_t kPermutation[8] = {5, 2, 7, 0, 3, 6, 1, 4};
// Stage 2: position kKeyPositions[k] is combined with key byte k (six positions, byte 3 and 6 untouched).
inline constexpr uint8_t kKeyPositions[6] = {4, 0, 7, 2, 5, 1};
// Stage 3 rotates the 64-bit block (byte 0 most significant) left by this many bits.
inline constexpr int kRotateBits = 3;
// Stage 4: added to each position modulo 256.
inline constexpr uint8_t kAddConstants[8] = {0x5A, 0x13, 0xC7, 0x2E, 0x91, 0x64, 0xB8, 0x0F};
// Bytes 1..3 of the confirmation report 0x08.
inline constexpr uint8_t kConfirmPattern[3] = {0x5A, 0xA5, 0x3C};

namespace detail {
constexpr bool IsPermutation() {
    bool seen[8] = {};
    for (uint8_t p : kPermutation) {
        if (p > 7 || seen[p])
            return false;
        seen[p] = true;
    }
    return true;
}
constexpr bool KeyPositionsDistinct() {
    bool seen[8] = {};
    for (uint8_t p : kKeyPositions) {
        if (p > 7 || seen[p])
            return false;
        seen[p] = true;
    }
    return true;
}
} // namespace detail
static_assert(detail::IsPermutation(), "stage 1 must move every byte to exactly one place");
static_assert(detail::KeyPositionsDistinct(), "each key byte goes to its own position");
static_assert(kRotateBits > 0 && kRotateBits < 64);

} // namespace pl::link
