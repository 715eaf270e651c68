/*
 * Reads Data.ini into a Config. The bytes are decoded to UTF-16, split into sections and entries
 * in file order, and then looked up by name, so a first match wins over later duplicates.
 * ReadConfiguration starts from the built-in ids and lays the file's values over them, using
 * either the integer rule or scanf formats on narrowed text. A missing key therefore leaves a
 * default, gives -1 or gives an empty text, depending on how it is read.
 */
#include "config/config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/debug_output.h"
#include "storage/file_io.h"
#include "storage/names.h"

namespace pl {

namespace {

// The string read returns at most this many units (a 4096-character buffer with its NUL).
constexpr std::size_t kValueUnits = 4095;

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// The result is a view into the caller's text and is valid only as long as that text is.
std::u16string_view Trim(std::u16string_view s) {
    while (!s.empty() && IsSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
    return NamesEqualNoCase(a, b);
}

std::u16string Widen(std::string_view ascii) {
    return Utf8ToUtf16(ascii);
}

// Decodes UTF-8 where it is valid; any other byte becomes one unit of its own value.
std::u16string DecodeUtf8Lenient(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const auto b0 = static_cast<unsigned char>(s[i]);
        if (b0 < 0x80) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // Stays 0 for bytes that cannot start a sequence, 0x80..0xC1 and 0xF5..0xFF, which sends
        // them to the single-byte path.
        int len = 0;
        // min is the smallest code point that needs this length; it exposes overlong forms such as
        // E0 80 80, which decodes to 0, below 0x800.
        char32_t cp = 0, min = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            len = 2;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            len = 3;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            len = 4;
            cp = b0 & 0x07;
            min = 0x10000;
        }
        // A sequence cut off by the end of the text fails here, before its missing bytes are read.
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (c & 0x3F);
        }
        if (ok && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        // Just the first byte is consumed, so decoding resumes at the next one: E9 61 gives U+00E9
        // and then "a", and no following character is swallowed.
        if (!ok) {
            out.push_back(b0);
            ++i;
            continue;
        }
        // Code points above 0xFFFF need a surrogate pair: U+1F600 leaves 0xF600, which gives
        // 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<std::size_t>(len);
    }
    return out;
}

std::u16string DecodeFile(std::string_view bytes) {
    auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((u8(0) == 0xFF && u8(1) == 0xFE) || (u8(0) == 0xFE && u8(1) == 0xFF))) {
        const bool little = u8(0) == 0xFF;
        std::u16string out;
        out.reserve(bytes.size() / 2);
        // An odd byte at the end has no partner and is dropped.
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            out.push_back(little ? static_cast<char16_t>(u8(i) | (u8(i + 1) << 8))
                                 : static_cast<char16_t>((u8(i) << 8) | u8(i + 1)));
        return out;
    }
    // Left in place, the mark would become the first character of the first line, and a
    // "[section]" there would not be recognised.
    if (bytes.size() >= 3 && u8(0) == 0xEF && u8(1) == 0xBB && u8(2) == 0xBF)
        bytes.remove_prefix(3);
    return DecodeUtf8Lenient(bytes);
}

// The value as text for the scanf-style formats: ASCII as it stands, anything else a character
// that no conversion accepts.
std::string Narrow(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '\x7f');
    return out;
}

} // namespace

bool IniFile::Load(const std::string& path) {
    // Cleared before reading, so a failed load does not leave the entries of an earlier file.
    sections_.clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    LoadBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

void IniFile::LoadBytes(std::string_view bytes) {
    sections_.clear();
    const std::u16string text = DecodeFile(bytes);
    Section* current = nullptr; // keys before the first section belong to none
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Either character ends a line; CR LF yields an extra empty line, which is skipped below.
        std::size_t end = text.find_first_of(u"\r\n", pos);
        if (end == std::u16string::npos)
            end = text.size();
        std::u16string_view line = Trim(std::u16string_view(text).substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == u';')
            continue;
        if (line.front() == u'[') {
            // The last bracket closes the name, so "[a]b]" names the section "a]b", and text after
            // it is ignored.
            std::size_t close = line.rfind(u']');
            if (close != std::u16string_view::npos) {
                sections_.push_back({std::u16string(Trim(line.substr(1, close - 1))), {}});
                // Adding a section may move the vector's elements, so the pointer is taken anew
                // after each addition.
                current = &sections_.back();
                continue;
            }
            // No closing bracket: an ordinary line.
        }
        // The first "=" divides the line: "a=b=c" has the key "a" and the value "b=c".
        std::size_t eq = line.find(u'=');
        if (eq == std::u16string_view::npos || !current)
            continue;
        std::u16string_view key = Trim(line.substr(0, eq));
        if (key.empty())
            continue;
        current->entries.push_back({std::u16string(key), std::u16string(Trim(line.substr(eq + 1)))});
    }
}

std::optional<std::u16string> IniFile::Find(std::string_view section, std::string_view key) const {
    const std::u16string sec = Widen(section), k = Widen(key);
    const std::u16string_view secName = Trim(sec), keyName = Trim(k);
    for (const Section& s : sections_) {
        if (!EqualNoCase(s.name, secName))
            continue;
        // Only the first section of that name is searched.
        for (const Entry& e : s.entries) {
            if (!EqualNoCase(e.key, keyName))
                continue;
            std::u16string v = e.value;
            if (std::size_t nul = v.find(u'\0'); nul != std::u16string::npos)
                v.resize(nul);
            // Quotes go after the trimming done at load, so spaces inside them survive. The size
            // test keeps a lone quote character from counting as a pair.
            if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
                v = v.substr(1, v.size() - 2);
            // Applied after the quotes are removed, so they do not use up any of the limit.
            if (v.size() > kValueUnits)
                v.resize(kValueUnits);
            return v;
        }
        // The search stops even if a later section of the same name has the key.
        return std::nullopt;
    }
    return std::nullopt;
}

std::u16string IniFile::ReadIniString(std::string_view section, std::string_view key) const {
    return Find(section, key).value_or(std::u16string());
}

int IniFile::ReadIniInt(std::string_view section, std::string_view key) const {
    std::optional<std::u16string> v = Find(section, key);
    if (!v)
        return -1;
    // A present but empty value gives 0, unlike a missing key. A stored "-1" cannot be told from a
    // missing one.
    return ParseProfileInt(*v);
}

int ParseProfileInt(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] <= u' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    // Unsigned, so that long numbers wrap without undefined behaviour: "4294967295" ends up as -1.
    uint32_t value = 0;
    // The sign comes before the prefix, so "-0x10" gives -16; "0x" with no digits after it gives
    // 0.
    if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        for (i += 2; i < s.size(); ++i) {
            char16_t c = s[i];
            uint32_t d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else
                break;
            value = value * 16u + d;
        }
    } else {
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
            value = value * 10u + (s[i] - u'0');
    }
    if (negative)
        value = 0u - value;
    return static_cast<int32_t>(value);
}

namespace {
int ParseBuiltInId(const char* text) {
    return static_cast<int>(std::strtol(text, nullptr, 16));
}
// Two steps are needed: the outer macro expands the build option to its value before the inner one
// turns it into text. With one step the text would be the option's name.
#define PL_STR2(x) #x
#define PL_STR(x) PL_STR2(x)
} // namespace

// The build's ids are hexadecimal, with or without "0x", as VID and PID are in Data.ini.
int BuiltInVendorId() {
    return ParseBuiltInId(PL_STR(POINTLARK_DEFAULT_VID));
}
int BuiltInProductId() {
    return ParseBuiltInId(PL_STR(POINTLARK_DEFAULT_PID));
}

Config ReadConfiguration(const std::string& iniPath, const std::function<void()>& afterButtons) {
    Config c;
    c.vendorId = BuiltInVendorId();
    c.productId = BuiltInProductId();

    IniFile ini;
    ini.Load(iniPath); // a missing file reads as one without keys
    auto text = [&](const char* section, const char* key) { return Narrow(ini.ReadIniString(section, key)); };
    auto hex = [&](const char* key, const char* format, int& field) {
        unsigned v = 0;
        // The field is written only if a number was converted, so a missing or unreadable value
        // keeps the default set earlier.
        if (std::sscanf(text("Default", key).c_str(), format, &v) == 1)
            field = static_cast<int>(v);
    };

    hex("VID", "%04x", c.vendorId);
    hex("PID", "%04x", c.productId);
    c.SensorId = ini.ReadIniInt("Default", "Sensor");
    c.distanceFeature = ini.ReadIniInt("Default", "Distance");
    hex("Distance_Min", "%02x", c.distanceMin);
    hex("Distance_Max", "%02x", c.distanceMax);

    for (int n = 1; n <= 32; ++n) {
        unsigned b[5] = {};
        const std::string value = text("BUTTON", std::to_string(n).c_str());
        // Conversion stops at the first part that does not fit, so "01,02" sets two bytes and
        // leaves three at 0. An empty value returns a negative count, and the loop below does not
        // run.
        int got = std::sscanf(value.c_str(), "%02x,%02x,%02x,%02x,%02x", &b[0], &b[1], &b[2], &b[3], &b[4]);
        for (int k = 0; k < got; ++k)
            c.buttonOverride[n - 1][k] = static_cast<uint8_t>(b[k]);
    }

    // Calling an empty std::function would throw, and the default argument is empty.
    if (afterButtons)
        afterButtons();

    const std::u16string password = ini.ReadIniString("Default", "Password");
    // The key is enabled for exactly six UTF-16 units; any other length disables it. Each unit
    // gives its low byte.
    c.linkKeyEnabled = password.size() == sizeof c.LinkKey;
    for (std::size_t i = 0; i < sizeof c.LinkKey; ++i)
        c.LinkKey[i] = c.linkKeyEnabled ? static_cast<uint8_t>(password[i] & 0xFF) : 0;

    c.m_iVer_H_ = ini.ReadIniInt("Default", "Ver_H");
    c.m_iVer_L_ = ini.ReadIniInt("Default", "Ver_L");
    DebugOutput("m_iVer_H_: %02x, m_iVer_L_: %02x\r\n", static_cast<unsigned>(c.m_iVer_H_),
                static_cast<unsigned>(c.m_iVer_L_));
    // A missing key reads as -1 and leaves the check on; 0, an empty value or text without leading
    // digits turns it off.
    c.updateCheck = ini.ReadIniInt("Default", "Update") != 0;

    int d[8] = {};
    int got = std::sscanf(text("Default", "Distance_Value").c_str(), "%d,%d,%d,%d,%d,%d,%d,%d", &d[0], &d[1],
                          &d[2], &d[3], &d[4], &d[5], &d[6], &d[7]);
    // These are decimal, unlike the button bytes, and keep just the low byte: 300 is stored as 44.
    // Entries that were not converted stay 0.
    for (int k = 0; k < got; ++k)
        c.distanceValues[k] = static_cast<uint8_t>(d[k]);
    return c;
}

} // namespace pl
