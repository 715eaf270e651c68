// pointlarkctl config, default-profile and show: the configuration as the program reads it, a
// default profile record, and record files decoded as JSON.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "config/config.h"
#include "storage/file_io.h"
#include "storage/macro_gun_records.h"
#include "storage/names.h"
#include "storage/paths.h"
#include "storage/profile_defaults.h"
#include "storage/profile_record.h"
#include "storage/record_lists.h"
#include "tools/commands.h"

namespace pl::ctl {

namespace {

using Json = nlohmann::ordered_json;

// Throwing, rather than calling exit, lets destructors such as CloseOnExit run while the error
// travels up to whoever runs the CLI11 parser, with 1 as the exit code. Because it never returns,
// callers carry on below a failed check without a return of their own.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "pointlarkctl: " << message << '\n';
    throw CLI::RuntimeError(1);
}

// The JSON library expects UTF-8 strings and by default throws from dump() on invalid ones, so the
// UTF-16 name is converted before it is stored.
std::string Name(const NameField& f) {
    return Utf16ToUtf8(ReadName(f));
}

// Writes two lower-case digits per byte, high half first and without separators: the bytes 0x0A
// 0xFF become "0aff". With n of 0 the result is an empty string.
std::string Hex(const uint8_t* p, std::size_t n) {
    static const char* digits = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        s.push_back(digits[p[i] >> 4]);
        s.push_back(digits[p[i] & 15]);
    }
    return s;
}

// Taking the array by reference lets the compiler deduce N, so the whole array is printed and a
// bare pointer does not compile.
template <class T, std::size_t N> Json Array(const T (&a)[N]) {
    Json j = Json::array();
    for (const T& v : a)
        j.push_back(v);
    return j;
}

// Json is ordered_json, so keys are printed in the order they are assigned here; moving a line
// changes the output.
Json ConfigJson(const Config& c) {
    Json j;
    j["vendorId"] = c.vendorId;
    j["productId"] = c.productId;
    j["SensorId"] = c.SensorId;
    j["distanceFeature"] = c.distanceFeature;
    j["distanceMin"] = c.distanceMin;
    j["distanceMax"] = c.distanceMax;
    j["distanceValues"] = Array(c.distanceValues);
    Json buttons = Json::array();
    // buttonOverride is two-dimensional, so each row becomes an inner array of its own.
    for (const auto& entry : c.buttonOverride)
        buttons.push_back(Array(entry));
    j["buttonOverride"] = buttons;
    j["linkKeyEnabled"] = c.linkKeyEnabled; // the key itself is never shown
    j["m_iVer_H_"] = c.m_iVer_H_;
    j["m_iVer_L_"] = c.m_iVer_L_;
    j["updateCheck"] = c.updateCheck;
    return j;
}

// A braced list of pairs that each start with a string becomes a JSON object, not an array.
// Reserved fields are printed too, here and in the other records, so that unexpected contents stay
// visible.
Json MacroActionJson(const MacroAction& a) {
    return Json{
        {"reserved0", a.reserved0}, {"code", a.code},           {"kind", a.kind}, {"reserved3", a.reserved3},
        {"delay", a.delay},         {"reserved6", a.reserved6}, {"x", a.x},       {"y", a.y}};
}

Json BulletJson(const GunBullet& b) {
    return Json{{"x", b.x}, {"y", b.y}, {"reserved8", b.reserved8}, {"delay", b.delay}};
}

Json ButtonJson(const ButtonData& b) {
    Json j;
    j["itemFolder"] = Name(b.itemFolder);
    j["itemName"] = Name(b.itemName);
    j["slotIndex"] = b.slotIndex;
    j["actionCode"] = b.actionCode;
    j["reserved202"] = b.reserved202;
    j["reserved203"] = b.reserved203;
    j["gunIndex"] = b.gunIndex;
    j["macroIndex"] = b.macroIndex;
    j["repeatMode"] = b.repeatMode;
    // sizeof gives the full byte count because the field is an array inside the record. It would
    // give the size of a pointer if the field were passed on as one first.
    j["reserved216"] = Hex(b.reserved216, sizeof b.reserved216);
    j["shortcutModifiers"] = b.shortcutModifiers;
    j["shortcutKey"] = b.shortcutKey;
    j["reserved222"] = Hex(b.reserved222, sizeof b.reserved222);
    j["itemCount"] = b.itemCount;
    j["itemParam"] = b.itemParam;
    j["reserved232"] = Hex(b.reserved232, sizeof b.reserved232);
    Json bullets = Json::array();
    // Every slot of the fixed array is printed, whatever itemCount says, and the same goes for
    // macroActions below. Unused slots therefore appear in the output as well.
    for (const GunBullet& g : b.gunBullets)
        bullets.push_back(BulletJson(g));
    j["gunBullets"] = bullets;
    j["gunColor"] = b.gunColor;
    Json actions = Json::array();
    for (const MacroAction& a : b.macroActions)
        actions.push_back(MacroActionJson(a));
    j["macroActions"] = actions;
    j["fireTime"] = b.fireTime;
    j["fireDelay"] = b.fireDelay;
    j["reserved1764"] = Hex(b.reserved1764, sizeof b.reserved1764);
    return j;
}

Json ProfileJson(const ProfileData& p) {
    Json j;
    j["profileName"] = Name(p.profileName);
    j["pointerSpeed"] = p.pointerSpeed;
    j["scrollLines"] = p.scrollLines;
    j["doubleClickSpeed"] = p.doubleClickSpeed;
    j["enhancePrecision"] = p.enhancePrecision;
    j["scrollByPage"] = p.scrollByPage;
    j["reserved120"] = p.reserved120;
    j["reserved124"] = p.reserved124;
    j["reportRate"] = p.reportRate;
    j["dpiStage"] = p.dpiStage;
    j["dpiLevel"] = Array(p.dpiLevel);
    j["reserved168"] = Array(p.reserved168);
    j["dpiEnabled"] = Array(p.dpiEnabled);
    j["dpiColor"] = Array(p.dpiColor);
    j["lightMode"] = p.lightMode;
    j["lightBrightness"] = p.lightBrightness;
    j["lightSpeed"] = p.lightSpeed;
    j["lightColorMode"] = p.lightColorMode;
    j["lightLength"] = p.lightLength;
    j["lightColor"] = p.lightColor;
    j["reserved264"] = Hex(p.reserved264, sizeof p.reserved264);
    j["cycleColor"] = Array(p.cycleColor);
    j["liftOffLevel"] = p.liftOffLevel;
    j["liftOffSwitch"] = p.liftOffSwitch;
    j["keyResponse"] = p.keyResponse;
    j["dpiStageCount"] = p.dpiStageCount;
    j["reserved314"] = Hex(p.reserved314, sizeof p.reserved314);
    j["buttonMode"] = p.buttonMode;
    Json buttons = Json::array();
    // Each button brings its complete bullet and action arrays along, which accounts for much of
    // the size of a decoded profile.
    for (const ButtonData& b : p.buttons)
        buttons.push_back(ButtonJson(b));
    j["buttons"] = buttons;
    return j;
}

Json MacroJson(const MacroData& m) {
    Json j;
    j["folder"] = Name(m.folder);
    j["name"] = Name(m.name);
    j["loopCount"] = m.loopCount;
    j["reserved202"] = m.reserved202;
    j["actionCount"] = m.actionCount;
    j["reserved206"] = m.reserved206;
    j["locked"] = m.locked;
    j["isFolder"] = m.isFolder;
    Json actions = Json::array();
    // The loop covers the whole array and does not stop at actionCount, so a reader of the JSON
    // has to apply the count.
    for (const MacroAction& a : m.actions)
        actions.push_back(MacroActionJson(a));
    j["actions"] = actions;
    return j;
}

Json GunJson(const GunData& g) {
    Json j;
    j["folder"] = Name(g.folder);
    j["name"] = Name(g.name);
    j["bulletCount"] = g.bulletCount;
    j["reserved201"] = g.reserved201;
    j["param202"] = g.param202;
    j["reserved203"] = g.reserved203;
    j["locked"] = g.locked;
    j["isFolder"] = g.isFolder;
    j["reserved212"] = g.reserved212;
    Json bullets = Json::array();
    // As with macros, bulletCount does not limit what is printed.
    for (const GunBullet& b : g.bullets)
        bullets.push_back(BulletJson(b));
    j["bullets"] = bullets;
    return j;
}

// A new kind also needs its case in RecordSize, KindName and RecordJson, a name in TypeFromName
// and, to be recognised by size, a place in the list in TypeFromSize.
enum class Kind { State, Profile, Macro, Gun };
struct FileType {
    Kind kind;
    bool list; // a sequence of records (printed as an array) rather than one record
};

// The type a file's name tells, if any.
std::optional<FileType> TypeFromName(std::string path) {
    // Only the part after the last slash counts, so a directory called "x.pbin" has no influence.
    // A path that ends in a slash leaves an empty name, which matches nothing.
    std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Lower-casing makes "Data.bin" and "DATA.BIN" equal to the name tested below. The unsigned
    // char parameter matters: std::tolower is undefined for negative values, which bytes of a
    // UTF-8 name can be where char is signed.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    auto ends = [&](const std::string& suffix) {
        // The length test comes first because the subtraction is unsigned and would wrap around
        // for a name shorter than the suffix.
        return name.size() >= suffix.size() &&
               name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    if (name == "data.bin")
        return FileType{Kind::State, false};
    if (name == "profile.bin")
        return FileType{Kind::Profile, true};
    // The plural extension means a sequence and the singular one a single record: "a.mbins" is a
    // list, "a.mbin" is not. Neither name ends with the other's suffix, so the order of these
    // tests does not matter.
    if (name == "macro.bin" || ends(".mbins"))
        return FileType{Kind::Macro, true};
    if (name == "gun.bin" || ends(".gbins"))
        return FileType{Kind::Gun, true};
    if (ends(".pbin"))
        return FileType{Kind::Profile, false};
    if (ends(".mbin"))
        return FileType{Kind::Macro, false};
    if (ends(".gbin"))
        return FileType{Kind::Gun, false};
    return std::nullopt;
}

std::size_t RecordSize(Kind k) {
    switch (k) {
    case Kind::State:
        return sizeof(AppState);
    case Kind::Profile:
        return sizeof(ProfileData);
    case Kind::Macro:
        return sizeof(MacroData);
    case Kind::Gun:
        return sizeof(GunData);
    }
    // Not reached for the four kinds above. A value other than zero keeps the callers' divisions
    // defined.
    return 1;
}

// The text is completed by Show, which adds "record" or "records" after it.
const char* KindName(Kind k) {
    switch (k) {
    case Kind::State:
        return "state file (Data.bin)";
    case Kind::Profile:
        return "profile";
    case Kind::Macro:
        return "macro";
    case Kind::Gun:
        return "gun";
    }
    return "";
}

// Without a telling name, the size decides when exactly one type fits.
FileType TypeFromSize(std::size_t size) {
    // The state file is tested first and only for an exact match, since it holds one record and
    // never a list.
    if (size == sizeof(AppState))
        return {Kind::State, false};
    std::vector<Kind> fits;
    // Zero is a multiple of everything, so without the size > 0 test an empty file would fit all
    // three kinds. As it is, it fits none and is refused below.
    for (Kind k : {Kind::Profile, Kind::Macro, Kind::Gun})
        if (size > 0 && size % RecordSize(k) == 0)
            fits.push_back(k);
    // Several kinds can fit one size: if two records were 100 and 150 bytes long, a file of 300
    // bytes could be three of one or two of the other.
    if (fits.size() != 1)
        Fail("cannot tell the record type of a file of " + std::to_string(size) +
             " bytes; name it Data.bin, profile.bin, macro.bin, gun.bin or give it a .pbin, .mbin(s) or "
             ".gbin(s) extension");
    // A file of exactly one record is shown as a single object, a larger one as an array.
    return {fits[0], size != RecordSize(fits[0])};
}

// Copying the bytes into a real T avoids reading a byte buffer through a pointer of another type,
// with its alignment and aliasing problems. T must be trivially copyable, and bytes must hold at
// least sizeof(T). The heap keeps large records off the stack.
template <class T> std::unique_ptr<T> RecordAt(const uint8_t* bytes) {
    auto r = std::make_unique<T>();
    std::memcpy(r.get(), bytes, sizeof(T));
    return r;
}

// The caller must supply RecordSize(kind) bytes; nothing here checks the length. Each temporary
// record lives until the end of its return statement, long enough for the converter to read it by
// reference.
Json RecordJson(const uint8_t* bytes, Kind kind) {
    switch (kind) {
    case Kind::State: {
        const auto s = RecordAt<AppState>(bytes);
        return Json{{"currentIndex", s->currentIndex}, {"reserved", s->reserved}};
    }
    case Kind::Profile:
        return ProfileJson(*RecordAt<ProfileData>(bytes));
    case Kind::Macro:
        return MacroJson(*RecordAt<MacroData>(bytes));
    case Kind::Gun:
        return GunJson(*RecordAt<GunData>(bytes));
    }
    return {};
}

// Closes the descriptor on a normal return and also when Fail throws. It must not be copied, as
// each copy would close the same descriptor again.
struct CloseOnExit {
    int fd;
    ~CloseOnExit() { ::close(fd); }
};

// Decodes the file record by record and prints as it goes: a large profile.bin (about 1.8 MB of
// JSON per profile) never has to fit in memory as a whole. The output is that of one dump(2).
void Show(const std::string& path) {
    std::size_t fileSize = 0;
    int err = 0;
    // SIZE_MAX sets no practical limit on the size, which fits reading one record at a time.
    const int fd = OpenDataFile(path, SIZE_MAX, &fileSize, &err);
    if (fd < 0)
        Fail("cannot read " + path + ": " + FileErrorText(err));
    CloseOnExit closer{fd};
    // The name decides when it can; only then is the size asked (it refuses ambiguous sizes).
    const auto named = TypeFromName(path);
    const FileType type = named ? *named : TypeFromSize(fileSize);
    const std::size_t size = RecordSize(type.kind);
    // A list may be empty, because 0 % size is 0, and then prints as "[]". A single record must
    // match its size exactly.
    const bool fits = type.list ? fileSize % size == 0 : fileSize == size;
    if (!fits) {
        Fail(path + " has " + std::to_string(fileSize) + " bytes, which is not " +
             (type.list ? "a whole number of " : "one ") + KindName(type.kind) + " record" +
             (type.list ? "s" : "") + " of " + std::to_string(size) + " bytes");
    }
    // One buffer serves all records; each call of next overwrites it after the previous contents
    // have been turned into JSON.
    std::vector<uint8_t> record(size);
    auto next = [&] {
        const long n = ReadFully(fd, record.data(), size);
        if (n < 0)
            Fail("cannot read " + path + ": " + FileErrorText(errno));
        // The size was taken when the file was opened, so a short read means that the file has
        // shrunk since. Decoding anyway would mix in bytes of the previous record.
        if (static_cast<std::size_t>(n) != size)
            Fail(path + " became shorter while it was read");
        return RecordJson(record.data(), type.kind);
    };
    if (!type.list) {
        std::cout << next().dump(2) << '\n';
        return;
    }
    // The count is fixed from the size at opening, so records appended during the run are not
    // shown.
    const std::size_t count = fileSize / size;
    if (count == 0) {
        std::cout << "[]\n";
        return;
    }
    std::cout << "[\n";
    for (std::size_t i = 0; i < count; ++i) {
        // An element of an array dumped with indent 2: each of its lines two spaces further in.
        std::string text = next().dump(2);
        std::string indented = "  ";
        indented.reserve(text.size() + text.size() / 8);
        // Line breaks inside JSON strings are escaped, so each newline found here belongs to the
        // layout and can take an indent. For example, "{", "  a" and "}" on three lines become "
        // {", "    a" and "  }".
        for (char c : text) {
            indented.push_back(c);
            if (c == '\n')
                indented += "  ";
        }
        std::cout << indented << (i + 1 < count ? ",\n" : "\n");
    }
    // Output is buffered, so a full disk may only show once it is flushed; the stream is therefore
    // tested after the flush.
    std::cout << "]\n" << std::flush;
    if (!std::cout)
        Fail("cannot write the output");
}

void WriteDefaultProfile(int sensor, const std::string& name, const std::string& out) {
    auto r = std::make_unique<ProfileData>(); // all zero
    ApplyProfileDefaults(*r, sensor);
    // The name goes in after the defaults, so they cannot replace it. Without --name an empty name
    // is written.
    WriteName(r->profileName, Utf8ToUtf16(name));
    // Mode "wb" empties an existing file of that name.
    std::FILE* f = std::fopen(out.c_str(), "wb");
    if (!f)
        Fail("cannot write " + out + ": " + std::strerror(errno));
    bool ok = std::fwrite(r.get(), sizeof(ProfileData), 1, f) == 1;
    // Buffered data may reach the disk only in fclose, so its result counts as well. It stands on
    // the left of && so that the file is closed even when fwrite has failed.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok)
        Fail("cannot write " + out + ": " + std::strerror(errno));
}

} // namespace

// An empty ini means that no file was named. The file name is appended directly to ExeDirectory(),
// which therefore has to end with a separator.
Config ReadConfigOption(const std::string& ini, bool namedMayBeMissing) {
    if (ini.empty())
        return ReadConfiguration(ExeDirectory() + "Data.ini"); // missing: the built-in defaults, as the program
    if (namedMayBeMissing)
        return ReadConfiguration(ini);
    // A file the user named must be there: its defaults would pass for its contents.
    std::size_t size = 0;
    int err = 0;
    // Opening serves only as a test that the file is there and within kMaxDataFileSize. The
    // descriptor is closed again, and ReadConfiguration then works from the path.
    const int fd = OpenDataFile(ini, kMaxDataFileSize, &size, &err);
    if (fd < 0)
        Fail("cannot read the configuration " + ini + ": " + FileErrorText(err));
    ::close(fd);
    return ReadConfiguration(ini);
}

void AddConfigCommands(CLI::App& app) {
    auto* config =
        app.add_subcommand("config", "Print the configuration (Data.ini) as the program reads it, as JSON");
    // The callbacks run during parsing, after this function has returned, and CLI11 stores option
    // values through references. The shared pointers captured by value keep those variables alive
    // until then, which plain locals would not do.
    auto ini = std::make_shared<std::string>();
    config->add_option("--ini", *ini, "The file to read (default: Data.ini beside the executable)");
    // dump() without an argument prints everything on one line, unlike show, which indents by two.
    config->callback([ini] { std::cout << ConfigJson(ReadConfigOption(*ini)).dump() << '\n'; });

    auto* def = app.add_subcommand("default-profile", "Write one profile record with the built-in defaults");
    // The -1 does not reach WriteDefaultProfile, because --sensor is required and parsing fails
    // without it.
    auto sensor = std::make_shared<int>(-1);
    auto name = std::make_shared<std::string>();
    auto out = std::make_shared<std::string>();
    def->add_option("--sensor", *sensor, "Sensor model (the SensorId of Data.ini)")->required();
    def->add_option("--name", *name, "Profile name (UTF-8; shortened to 49 characters)");
    def->add_option("-o,--output", *out, "The file to write")->required();
    def->callback([sensor, name, out] { WriteDefaultProfile(*sensor, *name, *out); });

    auto* show = app.add_subcommand(
        "show", "Decode Data.bin, profile.bin, macro.bin, gun.bin or an exchange file as JSON");
    auto file = std::make_shared<std::string>();
    show->add_option("FILE", *file, "The file to decode")->required();
    // Show reports problems by throwing through Fail, so the callback has no result to check.
    show->callback([file] { Show(*file); });
}

} // namespace pl::ctl
