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
