/*
 * Moves names between the fixed fields of records, UTF-16 strings and UTF-8, and compares them
 * without regard to case. Both ways of writing a field end in WriteName, which relies on FitName
 * to leave room for the NUL. NamesEqualNoCase and FoldName walk a name with the same CodePointAt
 * and FoldCase, so names that compare equal also have equal folded keys. No state is kept, and
 * malformed text is carried along or replaced rather than reported.
 */
#include "storage/names.h"

#include <algorithm>
#include <cstring>

namespace pl {

std::u16string ReadName(const NameField& field) {
    std::size_t n = 0;
    // The bound is tested before the unit is read, so a field without a NUL ends the loop at 50
    // instead of reading past it.
    while (n < kNameUnits && field[n] != 0)
        ++n;
    return std::u16string(field, n);
}

std::u16string FitName(std::u16string_view name) {
    // A unit is dropped only from a name that is really cut: with 60 units and a high surrogate at
    // index 48, n goes from 49 to 48. A name of exactly 49 units stays whole whatever it ends in.
    std::size_t n = std::min(name.size(), kNameMaxChars);
    // Do not leave half of a surrogate pair at the end.
    if (n > 0 && n < name.size() && name[n - 1] >= 0xD800 && name[n - 1] <= 0xDBFF)
        --n;
    return std::u16string(name.substr(0, n));
}

void WriteName(NameField& field, std::u16string_view name) {
    // FitName returns a copy, so name may be a view into this same field. The copy has at most 49
    // units, which keeps the NUL below at index 49 or lower.
    std::u16string fitted = FitName(name);
    std::copy(fitted.begin(), fitted.end(), field);
    field[fitted.size()] = 0;
}

void ClearAndWriteName(NameField& field, std::u16string_view name) {
    // The field is wiped before name is read, so here name must not point into the field.
    std::memset(field, 0, sizeof(NameField));
    WriteName(field, name);
}

namespace {

struct Folding {
    char32_t from, to;
};
constexpr Folding kFoldings[] = {
#include "case_folding_table.inc"
};

// The code point at s[i] and how many units it takes (a lone surrogate stands for itself).
char32_t CodePointAt(std::u16string_view s, std::size_t i, std::size_t* units) {
    const char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
        *units = 2;
        // Each half carries 10 bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        return 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
    }
    *units = 1;
    return c;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        // The inverse of CodePointAt: 0x1F600 leaves 0xF600, whose upper bits 0x3D and lower bits
        // 0x200 give D83D DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(c));
    }
}

} // namespace

char32_t FoldCase(char32_t c) {
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + 32 : c;
    const auto* end = std::end(kFoldings);
    // The binary search needs the table sorted by ascending from. It stops at the first entry not
    // below c, so a code point without an entry lands on a neighbour or the end and is returned
    // unchanged.
    const auto* it = std::lower_bound(std::begin(kFoldings), end, c,
                                      [](const Folding& f, char32_t v) { return f.from < v; });
    return it != end && it->from == c ? it->to : c;
}

std::u16string FoldName(std::u16string_view name) {
    std::u16string out;
    out.reserve(name.size());
    // CodePointAt sets n to 1 or 2 before the step uses it, so the loop always advances.
    for (std::size_t i = 0, n = 0; i < name.size(); i += n)
        AppendCodePoint(out, FoldCase(CodePointAt(name, i, &n)));
    return out;
}

bool NamesEqualNoCase(std::u16string_view a, std::u16string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        std::size_t n = 0, m = 0;
        if (FoldCase(CodePointAt(a, i, &n)) != FoldCase(CodePointAt(b, j, &m)))
            return false;
        i += n;
        j += m;
    }
    // Both must be used up, otherwise a name would equal any longer name that starts with it.
    return i == a.size() && j == b.size();
}

std::u16string Utf8ToUtf16(std::string_view s) {
    // Well-formed sequences only: an invalid, overlong, truncated or surrogate-coding sequence
    // gives U+FFFD for its first byte and decoding goes on with the next byte.
    std::u16string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        char32_t cp = 0, min = 0;
        std::size_t len = 0;
        // Lead bytes 80..C1 and F5..FF match no branch and leave len at 0, which marks them
        // invalid below.
        if (c >= 0xC2 && c <= 0xDF) {
            cp = c & 0x1F;
            len = 2;
            min = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            cp = c & 0x0F;
            len = 3;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            cp = c & 0x07;
            len = 4;
            min = 0x10000;
        }
        bool ok = len > 0 && i + len <= s.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 0x2)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        // min catches overlong forms: E0 80 AF decodes to 0x2F, below 0x800, and so becomes three
        // U+FFFD, one for each byte.
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        // A complete pair must be tested first; a surrogate reaching the next branch is unpaired
        // and becomes U+FFFD, so such a name does not survive a round trip through UTF-8.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace pl
