#include <gtest/gtest.h>

#include <cstring>

#include "storage/names.h"

TEST(Names, Utf8Conversion) {
    struct Case { std::string utf8; std::u16string want; };
    const Case cases[] = {
        {"Profile", u"Profile"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00e9\u20ac\U0001F600"},
        {"\xE2" "A", u"\uFFFD" "A"},                      // truncated sequence: the next byte is kept
        {"\xC0\xAF" "x", u"\uFFFD\uFFFD" "x"},            // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},          // an encoded surrogate
        {"\xF7\xBF\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // beyond U+10FFFF
        {"a\xFF", u"a\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(pl::Utf8ToUtf16(c.utf8), c.want);
    }
    EXPECT_EQ(pl::Utf16ToUtf8(u"\u00e9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(pl::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"a"), "\xEF\xBF\xBD" "a");
}

TEST(Names, FieldsHoldAtMost49Units) {
    pl::NameField f;
    std::memset(f, 0x41, sizeof f);
    pl::WriteName(f, std::u16string(60, u'n'));
    EXPECT_EQ(pl::ReadName(f), std::u16string(49, u'n'));
    pl::WriteName(f, u"ab");  // the old tail stays behind the NUL
    EXPECT_EQ(pl::ReadName(f), u"ab");
    EXPECT_EQ(f[3], u'n');
    pl::ClearAndWriteName(f, u"ab");
    EXPECT_EQ(f[3], 0);
    // A pair split by the limit is dropped whole.
    std::u16string pairAtEnd = std::u16string(48, u'x') + u"\U0001F600";
    EXPECT_EQ(pl::FitName(pairAtEnd), std::u16string(48, u'x'));
    // A foreign field without NUL reads as all 50 units.
    for (auto& u : f) u = u'z';
    EXPECT_EQ(pl::ReadName(f).size(), 50u);
}

TEST(Names, CaseInsensitiveComparison) {
    EXPECT_TRUE(pl::NamesEqualNoCase(u"Work", u"wORK"));
    EXPECT_TRUE(pl::NamesEqualNoCase(u"\u00c9T\u00c9", u"\u00e9t\u00e9"));
    EXPECT_TRUE(pl::NamesEqualNoCase(u"\u0416\u0401", u"\u0436\u0451"));
    EXPECT_FALSE(pl::NamesEqualNoCase(u"Work", u"Works"));
    EXPECT_FALSE(pl::NamesEqualNoCase(u"\u00d7", u"\u00f7"));  // multiplication and division signs
}

TEST(Names, CaseFoldingCoversEveryScript) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        bool equal;
    } cases[] = {
        {u"\u0100", u"\u0101", true},               // Latin Extended-A: A with macron
        {u"\u0141\u00f3d\u017a", u"\u0142\u00d3D\u0179", true}, // Polish
        {u"\u0130", u"i", false},                   // dotted capital I folds only with full folding
        {u"\u1e9e", u"\u00df", true},               // capital sharp s
        {u"\u03a3", u"\u03c2", true},               // sigma and final sigma
        {u"\u0531", u"\u0561", true},               // Armenian
        {u"\u10a0", u"\u2d00", true},               // Georgian
        {u"\u13f8", u"\u13f0", true},               // Cherokee small letter folds to the capital
        {u"\u212a", u"k", true},                    // Kelvin sign
        {u"\U00010400", u"\U00010428", true},        // Deseret, outside the BMP
        {u"\U00010400", u"\u0400", false},
        {u"\xd801", u"\xd801", true},               // a lone surrogate is itself
        {u"\xd801x", u"\xd801X", true},
        {u"\U0001E900", u"\U0001E922", true},        // Adlam
        {u"ab", u"a", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(pl::Utf16ToUtf8(k.a));
        EXPECT_EQ(pl::NamesEqualNoCase(k.a, k.b), k.equal);
        EXPECT_EQ(pl::NamesEqualNoCase(k.b, k.a), k.equal);
        EXPECT_EQ(pl::FoldName(k.a) == pl::FoldName(k.b), k.equal);
    }
    EXPECT_EQ(pl::FoldCase(U'\u0141'), U'\u0142');
    EXPECT_EQ(pl::FoldCase(U'\u0142'), U'\u0142');
    EXPECT_EQ(pl::FoldCase(U'7'), U'7');
}
