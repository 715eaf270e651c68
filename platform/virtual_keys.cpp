#include "platform/virtual_keys.h"

#include <initializer_list>

namespace pl {

namespace {

// evdev code -> virtual key on a US keyboard (0: none).
// clang-format off
constexpr uint8_t kUsPositions[] = {
    /*   0 */ 0,    0x1B, '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',
    /*  10 */ '9',  '0',  0xBD, 0xBB, 0x08, 0x09, 'Q',  'W',  'E',  'R',
    /*  20 */ 'T',  'Y',  'U',  'I',  'O',  'P',  0xDB, 0xDD, 0x0D, 0xA2,
    /*  30 */ 'A',  'S',  'D',  'F',  'G',  'H',  'J',  'K',  'L',  0xBA,
    /*  40 */ 0xDE, 0xC0, 0xA0, 0xDC, 'Z',  'X',  'C',  'V',  'B',  'N',
    /*  50 */ 'M',  0xBC, 0xBE, 0xBF, 0xA1, 0x6A, 0xA4, 0x20, 0x14, 0x70,
    /*  60 */ 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x90,
    /*  70 */ 0x91, 0x67, 0x68, 0x69, 0x6D, 0x64, 0x65, 0x66, 0x6B, 0x61,
    /*  80 */ 0x62, 0x63, 0x60, 0x6E, 0,    0,    0xE2, 0x7A, 0x7B, 0,
    /*  90 */ 0,    0,    0,    0,    0,    0,    0x0D, 0xA3, 0x6F, 0x2C,
    /* 100 */ 0xA5, 0,    0x24, 0x26, 0x21, 0x25, 0x27, 0x23, 0x28, 0x22,
    /* 110 */ 0x2D, 0x2E, 0,    0xAD, 0xAE, 0xAF, 0,    0,    0,    0x13,
    /* 120 */ 0,    0,    0,    0,    0,    0x5B, 0x5C, 0x5D, 0,    0,
    /* 130 */ 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    /* 140 */ 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    /* 150 */ 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    /* 160 */ 0,    0,    0,    0xB0, 0xB3, 0xB1, 0xB2,
};
// clang-format on

// The keys whose code follows what they type: number row, letter rows and their punctuation.
bool InTypingBlock(int evdev) {
    return (evdev >= 2 && evdev <= 13) || (evdev >= 16 && evdev <= 27) ||
           (evdev >= 30 && evdev <= 41) || (evdev >= 43 && evdev <= 53) || evdev == 86;
}

// Latin-1 keysyms equal their character; Unicode keysyms carry the code point + 0x01000000.
uint32_t CharacterOf(uint32_t keysym) {
    if (keysym >= 0x20 && keysym <= 0xFF)
        return keysym;
    if ((keysym & 0xFF000000u) == 0x01000000u)
        return keysym & 0x00FFFFFFu;
    return 0;
}

int LetterOrDigit(uint32_t c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return static_cast<int>(c);
    return 0;
}

int FixedPunctuation(uint32_t c) {
    switch (c) {
    case '+':
        return 0xBB;
    case ',':
        return 0xBC;
    case '-':
        return 0xBD;
    case '.':
        return 0xBE;
    default:
        return 0;
    }
}

} // namespace

int UsVirtualKeyOfPosition(int evdev) {
    if (evdev < 0 || evdev >= static_cast<int>(sizeof kUsPositions))
        return 0;
    return kUsPositions[evdev];
}

int VirtualKeyOfKey(int evdev, uint32_t level1, uint32_t level2) {
    if (!InTypingBlock(evdev))
        return UsVirtualKeyOfPosition(evdev);
    const uint32_t c1 = CharacterOf(level1);
    const uint32_t c2 = CharacterOf(level2);
    // A letter wins over a digit on the same key (a layout with letters on the number row types
    // the letter first); the first level wins over the second.
    for (uint32_t c : {c1, c2})
        if (const int vk = LetterOrDigit(c); vk >= 'A')
            return vk;
    for (uint32_t c : {c1, c2})
        if (const int vk = LetterOrDigit(c))
            return vk;
    for (uint32_t c : {c1, c2})
        if (const int vk = FixedPunctuation(c))
            return vk;
    return UsVirtualKeyOfPosition(evdev);
}

int Set1ScanCodeOfPosition(int evdev) {
    return evdev >= 1 && evdev <= 88 ? evdev : 0;
}

} // namespace pl
