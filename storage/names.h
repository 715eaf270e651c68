#pragma once
// Names inside records: 50 UTF-16 code units, NUL-terminated, at most 49 characters,
// compared without regard to case.
#include <cstddef>
#include <string>
#include <string_view>

namespace pl {

constexpr std::size_t kNameUnits = 50;
constexpr std::size_t kNameMaxChars = kNameUnits - 1;
using NameField = char16_t[kNameUnits];

// The name up to its NUL (or all 50 units when a foreign record has none).
std::u16string ReadName(const NameField& field);
// Writes at most 49 units and the NUL; the units after the NUL keep what they held.
void WriteName(NameField& field, std::u16string_view name);
// Clears all 100 bytes, then writes the name.
void ClearAndWriteName(NameField& field, std::u16string_view name);
// Shortens a name to what a record can hold (49 units, never splitting a surrogate pair).
std::u16string FitName(std::u16string_view name);

// Names are equal without regard to case when their code points are equal after the simple case
// folding of Unicode (every script, "Ā" = "ā", "Ł" = "ł", "ẞ" = "ß"). Unpaired surrogates compare
// as they are.
bool NamesEqualNoCase(std::u16string_view a, std::u16string_view b);
// The simple case folding of one code point (itself when it has none).
char32_t FoldCase(char32_t c);
// The name with every code point folded (for keys and sorting that must agree with the above).
std::u16string FoldName(std::u16string_view name);

std::u16string Utf8ToUtf16(std::string_view s);
std::string Utf16ToUtf8(std::u16string_view s);

} // namespace pl
