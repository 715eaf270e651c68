#pragma once
// Colours as the profile stores them (0x00BBGGRR, red in the low byte) and as controls take
// them (0xAARRGGBB).
#include <cstdint>

namespace pl {

// The stored colour as an opaque control colour.
constexpr uint32_t ShownColor(uint32_t bbggrr) {
    return 0xFF000000u | ((bbggrr & 0xFFu) << 16) | (bbggrr & 0xFF00u) | ((bbggrr >> 16) & 0xFFu);
}

// A control colour as the profile stores it; the alpha is dropped.
constexpr uint32_t StoredColor(uint32_t argb) {
    return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

static_assert(ShownColor(0x000080FFu) == 0xFFFF8000u && StoredColor(0x80FF8000u) == 0x000080FFu);

} // namespace pl
