// Runs the built pointlarkctl macros / guns on temporary Data directories, for both kinds.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "guns/gun_record.h"
#include "macros/library.h"
#include "macros/macro_record.h"
#include "platform/instance_socket.h"
#include "storage/names.h"
#include "storage/profile_defaults.h"

using namespace pl;
using Json = nlohmann::json;

namespace {

// The outcome of one command run. Both streams are captured whole, so a test can check the message
// of a refusal as well as its exit status.
struct Result {
    // -1 when the pipe could not be opened or the shell did not exit normally; real exit statuses
    // are 0 to 255.
    int code;
    std::string out; // standard output
    std::string err; // standard error
};

// A fresh directory for each object, removed with everything in it at the end of the object's
// life. mkdtemp writes the final name over the X's, so the template has to be a writable array.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/pl_ctllib_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here; tests that care ask the file system.
std::vector<uint8_t> ReadBytes(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}
// Replaces what the file held; size 0 leaves an empty file. The temporary stream closes at the end
// of the statement, so the bytes are in place before a command is run on them.
void WriteBytes(const std::string& p, const void* data, std::size_t size) {
    std::ofstream(p, std::ios::binary)
        .write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
}
// The records stand back to back, with no header and no count.
template <class T> void WriteRecords(const std::string& p, const std::vector<T>& records) {
    WriteBytes(p, records.data(), records.size() * sizeof(T));
}
// The count comes from the file size and rounds down: bytes after the last whole record are
// dropped without notice.
template <class T> std::vector<T> ReadRecords(const std::string& p) {
    const auto bytes = ReadBytes(p);
    std::vector<T> out(bytes.size() / sizeof(T));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}

// Makes one shell word of any text: it's becomes 'it'\''s'. An empty text becomes '', so the empty
// names in the refusal tests still arrive as arguments.
std::string Quote(const std::string& a) {
    std::string q = "'";
    for (char c : a)
        q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// What differs between the two kinds in these tests. Only the specializations are defined, so a
// kind without one does not compile.
template <class Record> struct KindCase;
template <> struct KindCase<MacroData> {
    static constexpr const char* file = "macro.bin";
    // The extension of a file with a single item; the next one is that of a file with a whole
    // folder.
    static constexpr const char* one = "mbin";
    static constexpr const char* many = "mbins";
    static constexpr const char* base = "Fire";
    static void SetCount(MacroData& r, int n) { r.actionCount = static_cast<uint16_t>(n); }
};
template <> struct KindCase<GunData> {
    static constexpr const char* file = "gun.bin";
    static constexpr const char* one = "gbin";
    static constexpr const char* many = "gbins";
    static constexpr const char* base = "Ak";
    // The count is stored in one byte here, so keep test counts at 255 or below; the largest in
    // use is 90.
    static void SetCount(GunData& r, int n) { r.bulletCount = static_cast<uint8_t>(n); }
};

// Each test has its own Data directory and talks to the built program only through its arguments,
// its output and the files there. The record type picks the command, the list file and the
// extensions.
template <class Record> class CtlLibraryTest : public ::testing::Test {
  protected:
    using Kind = RecordKind<Record>;
    using Case = KindCase<Record>;

    // The command refuses a --data directory that does not exist, so it is made first.
    void SetUp() override { std::filesystem::create_directories(data); }

    // pointlarkctl <kind> --data <dir> args..., with its own single-instance socket directory.
    Result Run(const std::vector<std::string>& args) {
        // env sets the variable for the command alone, so an instance running in the user's
        // session cannot get its writes refused.
        std::string cmd = "env XDG_RUNTIME_DIR=" + Quote(runtime.path.string()) +
                          " '" PL_BIN_DIR "/pointlarkctl' " + Kind::Names().cliName + " --data " +
                          Quote(data);
        for (const auto& a : args)
            cmd += " " + Quote(a);
        // popen pipes standard output only, so errors go through a file. It lies beside Data, not
        // in it, and each run overwrites it.
        const std::string errFile = dir / "stderr";
        cmd += " 2>" + Quote(errFile);
        Result r{-1, {}, {}};
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return r;
        std::array<char, 4096> buf;
        std::size_t n;
        // Read to the end before pclose: a command with more output than the pipe holds would
        // otherwise not get to finish writing.
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            r.out.append(buf.data(), n);
        const int status = pclose(p);
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const auto e = ReadBytes(errFile);
        r.err.assign(e.begin(), e.end());
        return r;
    }
    // For commands that must succeed. A failure is recorded but does not stop the test; no output
    // gives a null value, and output that is not JSON throws.
    Json Ok(const std::vector<std::string>& args) {
        Result r = Run(args);
        EXPECT_EQ(r.code, 0) << r.err;
        return r.out.empty() ? Json() : Json::parse(r.out);
    }

    // Sets only the count on a new item; tests compare the count and do not look at what it
    // counts.
    Record Item(std::u16string_view folder, std::u16string_view name, int count) {
        Record r = Kind::NewItem(folder, name);
        Case::SetCount(r, count);
        return r;
    }
    std::string ListFile() const { return data + "/" + Case::file; }
    // Reads the file again on every call, so it shows what the last command left.
    std::vector<Record> Records() const { return ReadRecords<Record>(ListFile()); }

    // Declared before data, whose initializer uses dir. The socket directory is a separate one, so
    // it never mixes with the files a test writes.
    TempDir dir, runtime;
    std::string data = dir / "Data";
};

using Kinds = ::testing::Types<MacroData, GunData>;
// Every test below runs once for each kind. The base class depends on the type, hence this-> and
// typename in the bodies.
TYPED_TEST_SUITE(CtlLibraryTest, Kinds);

TYPED_TEST(CtlLibraryTest, ListPrintsEveryRecordInListOrder) {
    // Lost has no marker record, yet its item must be listed too.
    std::vector<TypeParam> records = {TypeParam(RecordKind<TypeParam>::NewMarker(u"Work")),
                                      this->Item(u"Work", u"Jump", 7), this->Item(u"Lost", u"Orphan", 90)};
    records[1].locked = 1;
    WriteRecords(this->ListFile(), records);
    const Json j = this->Ok({"list"});
    const Json expected = Json::parse(R"([
        {"index":0,"folder":"Work","name":"","isFolder":true,"locked":false,"count":0},
        {"index":1,"folder":"Work","name":"Jump","isFolder":false,"locked":true,"count":7},
        {"index":2,"folder":"Lost","name":"Orphan","isFolder":false,"locked":false,"count":90}])");
    // This comparison ignores the order of keys, since the parsed objects sort them; the order is
    // checked on the raw text instead.
    EXPECT_EQ(j, expected);
    // Keys in the stated order.
    EXPECT_LT(this->Run({"list"}).out.find("\"index\""), this->Run({"list"}).out.find("\"folder\""));
    // No file: an empty list, and nothing is created.
    std::filesystem::remove(this->ListFile());
    EXPECT_EQ(this->Ok({"list"}), Json::array());
    EXPECT_FALSE(std::filesystem::exists(this->ListFile()));
    // A --data that names no directory is refused, not made.
    std::filesystem::remove_all(this->data);
    const Result r = this->Run({"add-folder", "A"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no such directory"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(this->data));
}

// Folder names match without regard to case: "a" finds A, and "b" collides with B.
TYPED_TEST(CtlLibraryTest, FolderAndItemOperationsAndTheirRefusals) {
    using Case = typename TestFixture::Case;
    this->Ok({"add-folder", "A"});
    this->Ok({"add-folder", "B"});
    this->Ok({"add", "--folder", "a", Case::base});
    this->Ok({"add", "--folder", "B", Case::base}); // the same name in another folder
    // Every refusal below must leave the list file as it is, byte for byte.
    const auto before = ReadBytes(this->ListFile());
    std::string upper = Case::base;
    // The cast to unsigned char keeps toupper defined for characters that are negative as char.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Refusal {
        std::vector<std::string> args;
        // A part of the message expected on standard error, enough to tell one refusal from
        // another.
        const char* says;
    } refusals[] = {
        {{"add-folder", ""}, "empty"},
        {{"add-folder", "b"}, "already exists"},
        {{"add", "--folder", "A", upper}, "already holds"},
        {{"add", "--folder", "Nope", "x"}, "no "},
        {{"rename-folder", "A", "a"}, "old one"},
        {{"rename-folder", "A", "B"}, "already exists"},
        {{"rename-folder", "A", std::string(50, 'x')}, "longer than 49"},
        {{"rename", "--folder", "A", Case::base, ""}, "empty"},
        {{"delete", "--folder", "A", "missing"}, "no item"},
        {{"delete-folder", "Nope"}, "no "},
    };
    for (const Refusal& r : refusals) {
        const Result got = this->Run(r.args);
        EXPECT_EQ(got.code, 1) << r.args[0] << " " << r.args.back();
        EXPECT_NE(got.err.find(r.says), std::string::npos) << got.err;
        EXPECT_TRUE(got.out.empty());
    }
    EXPECT_EQ(ReadBytes(this->ListFile()), before);

    // Renaming a folder must carry its items along, which the folder name of the third record
    // shows.
    this->Ok({"rename-folder", "A", "C"});
    this->Ok({"rename", "--folder", "C", Case::base, "Other"});
    this->Ok({"delete", "--folder", "B", Case::base});
    const auto records = this->Records();
    ASSERT_EQ(records.size(), 3u); // [C] [B] C/Other
    EXPECT_EQ(ReadName(records[0].folder), u"C");
    EXPECT_EQ(ReadName(records[2].folder), u"C");
    EXPECT_EQ(ReadName(records[2].name), u"Other");
    // The marker goes together with its item: of three records only [B] is left.
    this->Ok({"delete-folder", "c"});
    EXPECT_EQ(this->Records().size(), 1u);
}

// A locked item is renamed like any other and stays locked.
TYPED_TEST(CtlLibraryTest, RenamingALockedItem) {
    TypeParam item = this->Item(u"A", u"Sealed", 3);
    item.locked = 1;
    // The type is spelled out because it cannot be deduced from a braced list.
    WriteRecords<TypeParam>(this->ListFile(), {TypeParam(RecordKind<TypeParam>::NewMarker(u"A")), item});
    const Result r = this->Run({"rename", "--folder", "A", "Sealed", "Open"});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ReadName(this->Records()[1].name), u"Open");
    EXPECT_EQ(this->Records()[1].locked, 1);
}

TYPED_TEST(CtlLibraryTest, ImportsNameAfterTheFileAndTheFolder) {
    using Case = typename TestFixture::Case;
    // The file's name differs from the name stored in the record, so the results show which of the
    // two was used.
    const std::string one = this->dir / (std::string(Case::base) + "." + Case::one);
    const TypeParam src = this->Item(u"Clicks", u"Stored", 3);
    WriteBytes(one, &src, sizeof src);

    // No folder: the record's own folder, then Clicks_1.
    Json j = this->Ok({"import", one});
    EXPECT_EQ(j, Json::parse(R"({"folder":"Clicks","names":["Stored"]})"));
    EXPECT_EQ(this->Ok({"import", one})["folder"], "Clicks_1");
    // Into a folder: named after the file, numbered.
    const std::string b = Case::base;
    // The same file three times: Fire, Fire_1, Fire_2 for macros. The answer gives the folder as
    // the list spells it, not as typed.
    for (const std::string& want : {b, b + "_1", b + "_2"}) {
        j = this->Ok({"import", one, "--folder", "clicks"});
        EXPECT_EQ(j, Json({{"folder", "Clicks"}, {"names", {want}}}));
    }
    // A folder file beside a folder of its name; upper-case extension.
    std::string many = this->dir / "Clicks.";
    // Gives Clicks.MBINS or Clicks.GBINS.
    for (const char* c = Case::many; *c; ++c)
        many += static_cast<char>(std::toupper(*c));
    // The marker's own name X is not used: the folder is named after the file, and as Clicks and
    // Clicks_1 are taken it becomes Clicks_2.
    std::vector<TypeParam> pack = {TypeParam(RecordKind<TypeParam>::NewMarker(u"X")),
                                   this->Item(u"X", u"p", 1), this->Item(u"X", u"q", 1)};
    WriteRecords(many, pack);
    j = this->Ok({"import", many});
    EXPECT_EQ(j, Json::parse(R"({"folder":"Clicks_2","names":["p","q"]})"));
    // Clicks and Clicks_1 with a marker and an item each, three items added to Clicks, then a
    // marker and two items for Clicks_2: ten records.
    EXPECT_EQ(this->Records().size(), 2u + 2u + 3u + 3u);
    // --folder names a folder that must exist; the folder file ignores it otherwise alike.
    EXPECT_EQ(this->Run({"import", one, "--folder", "Nope"}).code, 1);
    // Refusals: short item file, empty folder file, unknown extension, missing file.
    const auto before = ReadBytes(this->ListFile());
    const std::string shortFile = this->dir / (std::string("s.") + Case::one);
    // One byte less than a record.
    WriteBytes(shortFile, &src, sizeof src - 1);
    const std::string emptyFile = this->dir / (std::string("e.") + Case::many);
    WriteBytes(emptyFile, &src, 0);
    const std::string other = this->dir / "x.bin";
    // A whole record, so only the extension can be the reason for the refusal.
    WriteBytes(other, &src, sizeof src);
    for (const std::string& f :
         {shortFile, emptyFile, other, this->dir / (std::string("none.") + Case::one)}) {
        const Result r = this->Run({"import", f});
        EXPECT_EQ(r.code, 1) << f;
        EXPECT_FALSE(r.err.empty());
    }
    EXPECT_EQ(ReadBytes(this->ListFile()), before);
}

TYPED_TEST(CtlLibraryTest, ExportsWriteTheRecordsLockedOrAsTheyStand) {
    // The last item spells its folder "a" and still belongs to A. B has an item but no marker.
    std::vector<TypeParam> records = {TypeParam(RecordKind<TypeParam>::NewMarker(u"A")),
                                      this->Item(u"A", u"one", 2), this->Item(u"B", u"two", 2),
                                      this->Item(u"a", u"three", 2)};
    WriteRecords(this->ListFile(), records);
    const std::string item = this->dir / "item", folder = this->dir / "folder";
    this->Ok({"export", "--folder", "A", "--name", "THREE", "--locked", "-o", item});
    auto got = ReadRecords<TypeParam>(item);
    ASSERT_EQ(got.size(), 1u);
    TypeParam expected = records[3];
    expected.locked = 1;
    // Compared as raw bytes, so the lock must be the only difference from the stored record.
    EXPECT_EQ(std::memcmp(&got[0], &expected, sizeof expected), 0);

    this->Ok({"export", "--folder", "A", "-o", folder});
    got = ReadRecords<TypeParam>(folder);
    // The marker, one and three; two is left out, so the third record here is the fourth of the
    // list.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(std::memcmp(&got[2], &records[3], sizeof records[3]), 0);
    // Writes over the previous export. The lock is set on the marker as well as on the items.
    this->Ok({"export", "--folder", "A", "--locked", "-o", folder});
    for (const TypeParam& r : ReadRecords<TypeParam>(folder))
        EXPECT_EQ(r.locked, 1);
    // The library keeps its own values; nothing of it was written.
    EXPECT_EQ(this->Records().size(), 4u);
    for (const TypeParam& r : this->Records())
        EXPECT_EQ(r.locked, 0);
    EXPECT_EQ(this->Run({"export", "--folder", "B", "-o", folder}).code, 1); // no marker: no folder
    EXPECT_EQ(this->Run({"export", "--folder", "A", "-o", this->dir / "no/such/dir/x"}).code, 1);
}

TYPED_TEST(CtlLibraryTest, DeletionsRenumberTheSlotsOfProfileBin) {
    // A pointer to the button field that holds this kind's list position, so one test body serves
    // both kinds.
    constexpr int32_t ButtonData::*index = RecordKind<TypeParam>::kSlotIndex;
    // The positions the buttons refer to: 0 is A, 1 is a0, 2 is B, 3 is b0.
    std::vector<TypeParam> records = {
        TypeParam(RecordKind<TypeParam>::NewMarker(u"A")), this->Item(u"A", u"a0", 1),
        TypeParam(RecordKind<TypeParam>::NewMarker(u"B")), this->Item(u"B", u"b0", 1)};
    WriteRecords(this->ListFile(), records);
    // Two profiles, so that renumbering has to reach past the first one.
    std::vector<ProfileData> profiles(2);
    for (ProfileData& p : profiles) {
        std::memset(&p, 0, sizeof p);
        ApplyProfileDefaults(p, 3325);
    }
    profiles[0].buttons[2].actionCode = RecordKind<TypeParam>::kFunction;
    profiles[0].buttons[2].*index = 1; // a0
    // A pattern to recognize later: the deletion must leave these bytes alone, so each four-byte
    // value reads 0x33333333.
    std::memset(profiles[0].buttons[2].gunBullets, 0x33, sizeof profiles[0].buttons[2].gunBullets);
    profiles[1].buttons[5].actionCode = RecordKind<TypeParam>::kFunction;
    profiles[1].buttons[5].*index = 3; // b0
    const std::string profileFile = this->data + "/profile.bin";
    WriteRecords(profileFile, profiles);

    // Positions 0 and 1 go away: the button on a0 gets -1 but keeps its function, and the one on
    // b0 moves from 3 to 1.
    this->Ok({"delete-folder", "A"});
    auto after = ReadRecords<ProfileData>(profileFile);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].buttons[2].*index, -1);
    EXPECT_EQ(after[0].buttons[2].actionCode, RecordKind<TypeParam>::kFunction);
    EXPECT_EQ(after[0].buttons[2].gunBullets[0].x, 0x33333333);
    EXPECT_EQ(after[1].buttons[5].*index, 1);
    EXPECT_EQ(ReadName(this->Records()[1].name), u"b0");

    // Deleting a single item goes further than deleting its folder: the button also returns to its
    // default function.
    this->Ok({"delete", "--folder", "B", "b0"});
    after = ReadRecords<ProfileData>(profileFile);
    EXPECT_EQ(after[1].buttons[5].*index, -1);
    EXPECT_EQ(after[1].buttons[5].actionCode, DefaultFunctions[5]);
}

TYPED_TEST(CtlLibraryTest, WritesAreRefusedWhileTheProgramRuns) {
    this->Ok({"add-folder", "A"});
    const auto before = ReadBytes(this->ListFile());
    // The socket path the command will look at, from the same XDG_RUNTIME_DIR.
    const char* old = getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    setenv("XDG_RUNTIME_DIR", this->runtime.path.c_str(), 1);
    const std::string path = InstanceSocket::DefaultPath();
    // Put back at once, or unset if it was not set, so that later tests see the environment
    // unchanged.
    old ? setenv("XDG_RUNTIME_DIR", saved.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR");
    // Makes sure the path lies in the test's own directory before a socket is made there.
    ASSERT_EQ(path.rfind(this->runtime.path.string(), 0), 0u) << path;
    // The test process plays the running program. It has to hold the socket until the last command
    // below has run.
    InstanceSocket program;
    ASSERT_EQ(program.Acquire(path), InstanceSocket::Outcome::First);
    // The first entry spells out its type so that the element type of the list can be deduced.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"add-folder", "B"}, {"delete-folder", "A"}, {"rename-folder", "A", "C"}}) {
        const Result r = this->Run(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_NE(r.err.find("running"), std::string::npos) << r.err;
    }
    EXPECT_EQ(ReadBytes(this->ListFile()), before);
    // Reading and exporting go on.
    EXPECT_EQ(this->Ok({"list"}).size(), 1u);
    this->Ok({"export", "--folder", "A", "-o", this->dir / "out"});
}

} // namespace
