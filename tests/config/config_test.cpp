/*
 * Checks the INI reader and the configuration built on top of it. The IniFile tests feed bytes
 * straight into the parser and cover syntax, encodings and number reading. The Config tests write
 * a real file into a temporary directory, read it through ReadConfiguration and compare the
 * resulting fields, including the defaults left by absent or malformed values. The last test
 * replaces the global debug sink for a while to observe what is traced and when.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/config.h"
#include "platform/debug_output.h"

namespace fs = std::filesystem;
using pl::Config;
using pl::IniFile;

namespace {

// Owns a fresh directory for one test and deletes it with its contents when it goes out of scope.
struct TempDir {
    fs::path path;
    TempDir() {
        // mkdtemp overwrites the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/pl_config_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Binary mode keeps line endings and non-ASCII bytes exactly as given. The temporary stream closes
// at the end of its statement, so the file is complete before the path is returned.
std::string WriteIni(const TempDir& dir, const std::string& bytes) {
    const std::string p = (dir.path / "Data.ini").string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

// The directory lives until the returned Config has been built, so the file still exists during
// the whole read.
Config ReadText(const std::string& text) {
    TempDir dir;
    return pl::ReadConfiguration(WriteIni(dir, text));
}

// Turns a missing key into an empty string; tests that must tell missing from empty use Find
// instead.
std::u16string Str(const IniFile& ini, const char* s, const char* k) { return ini.ReadIniString(s, k); }

} // namespace

TEST(IniFile, PrivateProfileSyntax) {
    IniFile ini;
    ini.LoadBytes(
        "orphan=1\n"                       // before any section: belongs to none
        "  [ DeFault ]  trailing\r\n"
        "  Key One  =   value with  spaces   \r\n"
        "key one=second value loses\n"
        ";Commented=1\n"
        "   ; indented comment=1\n"
        "inline=abc ; not a comment\n"
        "dq=\"quoted \"\n"
        "sq='x'\n"
        "mismatched=\"abc'\n"
        "lone=\"\n"
        "inner=a\"b\"\n"
        "empty=\n"
        "noequals\n"
        "=novalue\n"
        "[Other]\n"
        "k=other\n"
        "[default]\n"
        "late=in a second section of the same name\n");
    // nullopt means the key was not found, while u"" means it was found with an empty value.
    struct Case { const char* section; const char* key; std::optional<std::u16string> want; };
    const Case cases[] = {
        {"default", "KEY ONE", u"value with  spaces"},
        {" DEFAULT ", " key one ", u"value with  spaces"},
        {"Default", "Commented", std::nullopt},
        {"Default", "; indented comment", std::nullopt},
        {"Default", "inline", u"abc ; not a comment"},
        {"Default", "dq", u"quoted "},
        {"Default", "sq", u"x"},
        {"Default", "mismatched", u"\"abc'"},
        {"Default", "lone", u"\""},
        {"Default", "inner", u"a\"b\""},
        {"Default", "empty", u""},
        {"Default", "noequals", std::nullopt},
        {"Default", "orphan", std::nullopt},
        {"Default", "late", std::nullopt},  // only the first matching section is searched
        {"OTHER", "K", u"other"},
        {"Missing", "k", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.Find(c.section, c.key), c.want);
    }
    EXPECT_EQ(Str(ini, "Default", "nothing"), u"");
}

TEST(IniFile, EncodingsAndValueLimit) {
    // The same object is loaded three times with a section S. Since the first matching section
    // wins, the later checks pass only if each load replaces the earlier content.
    IniFile ini;
    // UTF-8 with BOM; an invalid byte stands for itself.
    ini.LoadBytes("\xEF\xBB\xBF[S]\nk=\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xFFz\n");
    EXPECT_EQ(Str(ini, "S", "k"), std::u16string(u"\u00e9\u20ac\U0001F600") + char16_t(0xFF) + u"z");

    // UTF-16LE with BOM.
    std::string le = "\xFF\xFE";
    // Low byte first. U+0100 is stored as 00 01, so a zero byte inside the text must not end it.
    for (char16_t c : std::u16string(u"[S]\r\nk=\u0100b\r\n")) {
        le.push_back(static_cast<char>(c & 0xFF));
        le.push_back(static_cast<char>(c >> 8));
    }
    ini.LoadBytes(le);
    EXPECT_EQ(Str(ini, "s", "K"), u"\u0100b");

    // The string read fills a 4096-character buffer: at most 4095 units.
    ini.LoadBytes("[S]\nk=" + std::string(5000, '7') + "\n");
    EXPECT_EQ(Str(ini, "S", "k").size(), 4095u);
}

TEST(IniFile, IntegerRead) {
    struct Case { const char16_t* value; int want; };
    // Parsing stops at the first character that does not fit, and no digits give 0. Large values
    // wrap modulo 2^32: 4294967297 is 2^32 + 1 and gives 1.
    const Case cases[] = {
        {u"42", 42},       {u"-7", -7},        {u"+5", 5},           {u"0x1A", 26},   {u"0XfF", 255},
        {u"-0x10", -16},   {u"12abc", 12},     {u"abc", 0},          {u"", 0},        {u"-", 0},
        {u"0x", 0},        {u"0xg", 0},        {u"3.9", 3},          {u"1 2", 1},     {u"4294967297", 1},
        {u"2147483648", static_cast<int>(0x80000000u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value, c.value + std::char_traits<char16_t>::length(c.value)));
        EXPECT_EQ(pl::ParseProfileInt(c.value), c.want);
    }
    IniFile ini;
    ini.LoadBytes("[S]\nempty=\nquoted=\"3335\"\nword=abc\n");
    // -1 is the answer for a missing key only by absence; a key that is present but has no digits
    // gives 0.
    EXPECT_EQ(ini.ReadIniInt("S", "missing"), -1);
    EXPECT_EQ(ini.ReadIniInt("S", "empty"), 0);
    EXPECT_EQ(ini.ReadIniInt("S", "quoted"), 3335);
    EXPECT_EQ(ini.ReadIniInt("S", "word"), 0);
}

TEST(Config, MissingFileGivesEveryDefault) {
// Two steps are needed: PL_Q expands its argument first and PL_Q2 then quotes the result. Quoting
// directly would give the macro's name instead of its value.
#define PL_Q2(x) #x
#define PL_Q(x) PL_Q2(x)
    EXPECT_EQ(pl::BuiltInVendorId(), static_cast<int>(std::strtol(PL_Q(PL_TEST_DEFAULT_VID), nullptr, 16)));
    EXPECT_EQ(pl::BuiltInProductId(), static_cast<int>(std::strtol(PL_Q(PL_TEST_DEFAULT_PID), nullptr, 16)));
    bool hookRan = false;
    Config c = pl::ReadConfiguration("/nonexistent/dir/Data.ini", [&] { hookRan = true; });
    // The hook has to run even when there is no file to read.
    EXPECT_TRUE(hookRan);
    EXPECT_EQ(c.vendorId, pl::BuiltInVendorId());
    EXPECT_EQ(c.productId, pl::BuiltInProductId());
    EXPECT_EQ(c.SensorId, -1);
    EXPECT_EQ(c.distanceFeature, -1);
    EXPECT_EQ(c.distanceMin, 0);
    EXPECT_EQ(c.distanceMax, 0);
    for (uint8_t v : c.distanceValues) EXPECT_EQ(v, 0);
    for (const auto& e : c.buttonOverride)
        for (uint8_t b : e) EXPECT_EQ(b, 0);
    EXPECT_FALSE(c.linkKeyEnabled);
    EXPECT_EQ(c.m_iVer_H_, -1);
    EXPECT_EQ(c.m_iVer_L_, -1);
    EXPECT_TRUE(c.updateCheck);
}

TEST(Config, HexFieldsFollowScanfWidths) {
    struct Case { const char* vid; int want; };
    // At most four characters are read, sign and prefix included: "12345" stops after 1234, and
    // "0x1209" is cut to "0x12", which gives 0x12.
    const Case cases[] = {
        {"abc", 0xABC},   {"12345", 0x1234}, {"  1209", 0x1209}, {"0x1209", 0x12},  // the prefix counts in the width
        {"-1", -1},       {"1g", 0x1},       {"\"04d8\"", 0x4D8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vid);
        EXPECT_EQ(ReadText(std::string("[Default]\nVID=") + c.vid + "\n").vendorId, c.want);
    }
    // No digit at all keeps the built-in value.
    EXPECT_EQ(ReadText("[Default]\nVID=zz\nPID=\n").vendorId, pl::BuiltInVendorId());
    // The distance limits are two characters wide, so 1ff gives 0x1F; text without a hex digit
    // leaves 0.
    Config c = ReadText("[Default]\nPID=beef1\nDistance_Min=1ff\nDistance_Max=x\n");
    EXPECT_EQ(c.productId, 0xBEEF);
    EXPECT_EQ(c.distanceMin, 0x1F);
    EXPECT_EQ(c.distanceMax, 0);
}

TEST(Config, IntegerKeysAndFlags) {
    Config c = ReadText("[Default]\nSensor=3335\nDistance=0\nVer_H=0x12\nVer_L=7\nUpdate=0\n");
    EXPECT_EQ(c.SensorId, 3335);
    EXPECT_EQ(c.distanceFeature, 0);  // lift-off controls and reports off
    EXPECT_EQ(c.m_iVer_H_, 0x12);
    EXPECT_EQ(c.m_iVer_L_, 7);
    EXPECT_FALSE(c.updateCheck);

    // A value other than 0 or 1 still turns the update check on, as does a missing key in the
    // defaults test.
    c = ReadText("[Default]\nUpdate=2\n");
    EXPECT_TRUE(c.updateCheck);
    EXPECT_EQ(c.distanceFeature, -1);  // a missing Distance counts as present
    EXPECT_EQ(c.SensorId, -1);
}

TEST(Config, ButtonEntries) {
    Config c = ReadText(
        "[BUTTON]\n5=01,02,03,04,01\n6=01,02,03,04,00\n7=ff,1,zz,04,01\n8= a , b\n9=1ff,2\n32=10,20,30,40,50,60\n");
    // Key n fills slot n - 1, so this list starts at slot 4 for key 5. Reading stops at the first
    // mismatch and the rest stay 0: "zz" ends key 7 after two values, the space before the comma
    // ends key 8 after 0x0A, and in key 9 the third digit stands where a comma is expected.
    const std::vector<std::vector<int>> want = {
        {1, 2, 3, 4, 1}, {1, 2, 3, 4, 0}, {0xFF, 1, 0, 0, 0}, {0x0A, 0, 0, 0, 0}, {0x1F, 0, 0, 0, 0},
    };
    for (int slot = 4; slot <= 8; ++slot)
        for (int k = 0; k < 5; ++k) EXPECT_EQ(c.buttonOverride[slot][k], want[slot - 4][k]) << slot << "/" << k;
    // Key 32 lands in slot 31; its sixth value is dropped.
    EXPECT_EQ(std::vector<int>(c.buttonOverride[31], c.buttonOverride[31] + 5), (std::vector<int>{0x10, 0x20, 0x30, 0x40, 0x50}));
    for (uint8_t b : c.buttonOverride[0]) EXPECT_EQ(b, 0);
}

TEST(Config, DistanceValuesKeepLowByte) {
    struct Case { const char* value; std::vector<int> want; };
    // Each number is cut to a byte: 300 - 256 = 44, and -1 becomes 255. A ninth value is ignored.
    const Case cases[] = {
        {"10,20,300", {10, 20, 44, 0, 0, 0, 0, 0}},
        {"1,2,3,4,5,6,7,8,9", {1, 2, 3, 4, 5, 6, 7, 8}},
        {"-1, 256 ,3", {255, 0, 0, 0, 0, 0, 0, 0}},  // a space before ',' stops the match
        {"4294967297,x", {1, 0, 0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Config cfg = ReadText(std::string("[Default]\nDistance_Value=") + c.value + "\n");
        EXPECT_EQ(std::vector<int>(cfg.distanceValues, cfg.distanceValues + 8), c.want);
    }
}

TEST(Config, PasswordOfExactlySixCharacters) {
    struct Case { std::string value; bool enabled; std::vector<int> key; };
    // The length is counted after trimming and after removing a matching pair of quotes. The
    // literals are split before "abcd" because a hex escape would otherwise take those letters as
    // further digits. The last case is the surrogate pair D83D DE00, whose low bytes are 3D and
    // 00; with four letters it makes six units.
    const Case cases[] = {
        {"abcde", false, {0, 0, 0, 0, 0, 0}},
        {"abcdefg", false, {0, 0, 0, 0, 0, 0}},
        {"", false, {0, 0, 0, 0, 0, 0}},
        {"Pk7#qZ", true, {'P', 'k', '7', '#', 'q', 'Z'}},
        {"\"a b c\"", false, {0, 0, 0, 0, 0, 0}},        // quotes removed: five characters
        {"\"ab cd\"x", false, {0, 0, 0, 0, 0, 0}},
        {"  abcdef  ", true, {'a', 'b', 'c', 'd', 'e', 'f'}},
        // UTF-8 characters count once; each key byte is the low 8 bits of its character.
        {"\xC4\x80\xE2\x82\xAC" "abcd", true, {0x00, 0xAC, 'a', 'b', 'c', 'd'}},
        // A character outside the basic plane is two UTF-16 units.
        {"\xF0\x9F\x98\x80" "abcd", true, {0x3D, 0x00, 'a', 'b', 'c', 'd'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Config cfg = ReadText("[Default]\nPassword=" + c.value + "\n");
        // A password of the wrong length leaves the link key off and its bytes at zero.
        EXPECT_EQ(cfg.linkKeyEnabled, c.enabled);
        EXPECT_EQ(std::vector<int>(cfg.LinkKey, cfg.LinkKey + 6), c.key);
    }
}

TEST(Config, ReadOrderHookAndTrace) {
    std::vector<std::string> traces;
    // The sink refers to the local vector, so the previous sink must be put back before the vector
    // goes away.
    auto old = pl::SetDebugSink([&](std::string_view s) { traces.emplace_back(s); });
    // 99 cannot be mistaken for the expected 0, so a hook that never runs fails the check below.
    size_t tracesAtHook = 99;
    TempDir dir;
    const std::string path = WriteIni(dir, "[Default]\nPassword=secret\nVer_H=1\nVer_L=0x2b\n[BUTTON]\n1=01,02,03,04,01\n");
    Config c = pl::ReadConfiguration(path, [&] { tracesAtHook = traces.size(); });
    // Restored ahead of the checks, because a failing ASSERT leaves the test at once and would
    // skip it.
    pl::SetDebugSink(old);
    // The hook comes before the version trace.
    EXPECT_EQ(tracesAtHook, 0u);
    EXPECT_EQ(c.buttonOverride[0][4], 1);
    EXPECT_TRUE(c.linkKeyEnabled);
    ASSERT_EQ(traces.size(), 1u);
    // Versions are printed in hex with at least two digits, so 1 appears as 01; the missing
    // versions further down are -1 and appear as ffffffff.
    EXPECT_EQ(traces[0], "m_iVer_H_: 01, m_iVer_L_: 2b\r\n");
    EXPECT_EQ(traces[0].find("secret"), std::string::npos);

    // Emptied so that the count below covers the second read alone.
    traces.clear();
    old = pl::SetDebugSink([&](std::string_view s) { traces.emplace_back(s); });
    pl::ReadConfiguration("/nonexistent/Data.ini");
    pl::SetDebugSink(old);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0], "m_iVer_H_: ffffffff, m_iVer_L_: ffffffff\r\n");
}
