// Runs the built pointlarkctl on temporary files.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "storage/profile_defaults.h"
#include "storage/record_lists.h"
#include "test_support.h"

namespace {

// code is the exit status, or -1 when popen fails or the command does not exit normally. out holds
// both output streams, because the command sends standard error into the pipe that standard output
// uses.
struct Result {
    int code;
    std::string out;
};

// Runs pointlarkctl with the given arguments (each quoted for the shell); standard error is
// appended to the output after a marker line.
Result RunCtl(const std::vector<std::string>& args) {
    std::string cmd = "'" PL_BIN_DIR "/pointlarkctl'";
    for (const auto& a : args) {
        std::string q = "'";
        // A single quote cannot be escaped inside single quotes, so each one closes the quoting,
        // adds an escaped quote and opens it again: it's becomes 'it'\''s'. The other characters
        // reach the program unchanged.
        for (char c : a) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
        cmd += " " + q + "'";
    }
    // With both streams in one pipe the tests can look for error text in out. It also means that a
    // warning printed beside the JSON would make the parse fail.
    cmd += " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // The pipe is read to its end before this call; closing it earlier could end the program with
    // a broken pipe. pclose waits for the command and returns a wait status, which has to be
    // decoded before it is an exit code.
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

// The values are chosen so that a wrong number base or a missing cut shows: some keys are read as
// hexadecimal, others as decimal, and two values are too long for their field.
TEST(PointlarkctlConfig, PrintsTheConfigurationAsJson) {
    pltest::TempDir dir;
    const std::string ini = dir.Exe() + "Data.ini";
    pltest::WriteBytes(ini, [] {
        std::string s = "[default]\nvid=abc\nPID=12345\nSensor=3050\nDistance=0\nDistance_Min=1\nDistance_Max=1f\n"
                        "Distance_Value=10,20,300\nPassword=abcdef\nVer_H=2\nVer_L=3\nUpdate=0\n[Button]\n5=01,02,03,04,01\n";
        return std::vector<uint8_t>(s.begin(), s.end());
    }());
    Result r = RunCtl({"config", "--ini", ini});
    ASSERT_EQ(r.code, 0) << r.out;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["vendorId"], 0xABC);
    // PID=12345 has one digit too many. The first four are taken as hexadecimal, which gives
    // 0x1234.
    EXPECT_EQ(j["productId"], 0x1234);
    EXPECT_EQ(j["SensorId"], 3050);
    EXPECT_EQ(j["distanceFeature"], 0);
    EXPECT_EQ(j["distanceMin"], 1);
    EXPECT_EQ(j["distanceMax"], 0x1F);
    // List values are decimal and kept in one byte each, so 300 becomes 300 - 256 = 44. The five
    // places that the file does not give are zero.
    EXPECT_EQ(j["distanceValues"], nlohmann::json({10, 20, 44, 0, 0, 0, 0, 0}));
    EXPECT_EQ(j["buttonOverride"].size(), 32u);
    // Button keys count from one and the array from zero, so key 5 fills entry 4.
    EXPECT_EQ(j["buttonOverride"][4], nlohmann::json({1, 2, 3, 4, 1}));
    EXPECT_EQ(j["buttonOverride"][0], nlohmann::json({0, 0, 0, 0, 0}));
    EXPECT_EQ(j["linkKeyEnabled"], true);
    EXPECT_EQ(r.out.find("abcdef"), std::string::npos);  // never the key
    EXPECT_EQ(j["m_iVer_H_"], 2);
    EXPECT_EQ(j["m_iVer_L_"], 3);
    EXPECT_EQ(j["updateCheck"], false);
    // The parsed object cannot show the order, since nlohmann::json sorts its keys. The loop below
    // therefore searches the raw text.
    const std::vector<std::string> keys = {"vendorId", "productId", "SensorId", "distanceFeature", "distanceMin",
                                           "distanceMax", "distanceValues", "buttonOverride", "linkKeyEnabled",
                                           "m_iVer_H_", "m_iVer_L_", "updateCheck"};
    // The search below would pass over an additional key; the count catches it.
    EXPECT_EQ(j.size(), keys.size());
    std::size_t last = 0;
    for (const auto& k : keys) {  // in this order
        std::size_t at = r.out.find("\"" + k + "\"");
        ASSERT_NE(at, std::string::npos) << k;
        EXPECT_GE(at, last) << k;
        last = at;
    }
}

TEST(PointlarkctlConfig, ShippedDataIniAndDefaultTemplate) {
    // Without --ini: Data.ini beside the executable, which the build installs.
    Result r = RunCtl({"config"});
    ASSERT_EQ(r.code, 0) << r.out;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["vendorId"], 0x1209);
    EXPECT_EQ(j["productId"], 0x0001);
    EXPECT_EQ(j["SensorId"], 3335);
    EXPECT_EQ(j["distanceFeature"], 1);
    EXPECT_EQ(j["linkKeyEnabled"], true);
    EXPECT_EQ(j["updateCheck"], true);
    int fromProfile = 0, fixedWithBytes = 0;
    // The fifth number decides the group. An entry of zeros alone belongs to neither, so the two
    // counts need not add up to 32.
    for (const auto& e : j["buttonOverride"]) {
        if (e[4] == 1) ++fromProfile;
        else if (e[0] != 0 || e[1] != 0 || e[2] != 0 || e[3] != 0) ++fixedWithBytes;
    }
    EXPECT_GT(fromProfile, 16);
    EXPECT_GT(fixedWithBytes, 0);

    // The generated template is the default record of that sensor with an empty name.
    auto want = std::make_unique<pl::ProfileData>();
    // make_unique zeroes the record first. ApplyProfileDefaults leaves the name alone, so the name
    // bytes stay zero for the comparison.
    pl::ApplyProfileDefaults(*want, 3335);
    const auto got = pltest::ReadBytes(PL_BIN_DIR "/Data/Default.pbin");
    // This must stop the test on a wrong size, because memcmp reads got.size() bytes from a record
    // that is only sizeof(ProfileData) long.
    ASSERT_EQ(got.size(), sizeof(pl::ProfileData));
    EXPECT_EQ(std::memcmp(got.data(), want.get(), got.size()), 0);
}

TEST(PointlarkctlConfig, DefaultProfileRecord) {
    // extra holds the further arguments and name the text that the record must contain. A name of
    // 60 letters is cut to 49, so the last unit of the field can stay NUL.
    struct Case { std::vector<std::string> extra; int sensor; std::u16string name; };
    const Case cases[] = {
        {{}, 3104, u""},
        {{"--name", "Gaming \xC3\xA9t\xC3\xA9"}, -1, u"Gaming \u00e9t\u00e9"},
        {{"--name", std::string(60, 'n')}, 5050, std::u16string(49, u'n')},
    };
    for (const Case& c : cases) {
        pltest::TempDir dir;
        const std::string out = dir.Exe() + "p.pbin";
        std::vector<std::string> args = {"default-profile", "--sensor", std::to_string(c.sensor), "-o", out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        Result r = RunCtl(args);
        ASSERT_EQ(r.code, 0) << r.out;
        auto want = std::make_unique<pl::ProfileData>();
        pl::ApplyProfileDefaults(*want, c.sensor);
        // The field is still zero here, so the bytes behind the name are zero too. The tool must
        // write them the same way to pass the byte comparison.
        pl::WriteName(want->profileName, c.name);
        const auto got = pltest::ReadBytes(out);
        ASSERT_EQ(got.size(), sizeof(pl::ProfileData));
        EXPECT_EQ(std::memcmp(got.data(), want.get(), got.size()), 0) << c.sensor;

        // show decodes it with the record's field names.
        r = RunCtl({"show", out});
        ASSERT_EQ(r.code, 0) << r.out;
        auto j = nlohmann::json::parse(r.out);
        EXPECT_EQ(j["profileName"], pl::Utf16ToUtf8(c.name));
        EXPECT_EQ(j["pointerSpeed"], 6);
        EXPECT_EQ(j["dpiStageCount"], 8);
        ASSERT_EQ(j["buttons"].size(), 32u);
        EXPECT_EQ(j["buttons"][16]["actionCode"], 25);
        EXPECT_EQ(j["buttons"][31]["slotIndex"], 31);
        EXPECT_EQ(j["buttons"][3]["fireDelay"], 2);
        EXPECT_EQ(j["buttons"][3]["macroIndex"], -1);
    }
}

TEST(PointlarkctlConfig, ShowFilesAndRejectWrongSizes) {
    pltest::TempDir dir;
    // The state is two 32-bit little-endian numbers, and the first is the current index: 3, 0, 0,
    // 0 reads as 3.
    pltest::WriteBytes(dir.Exe() + "Data.bin", {3, 0, 0, 0, 0, 0, 0, 0});
    Result r = RunCtl({"show", dir.Exe() + "Data.bin"});
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(nlohmann::json::parse(r.out)["currentIndex"], 3);

    pl::MacroData m{};
    pl::WriteName(m.folder, u"Work");
    m.actionCount = 2;
    std::vector<uint8_t> two(2 * sizeof m);
    std::memcpy(two.data(), &m, sizeof m);
    std::memcpy(two.data() + sizeof m, &m, sizeof m);
    pltest::WriteBytes(dir.Exe() + "macro.bin", two);
    r = RunCtl({"show", dir.Exe() + "macro.bin"});
    ASSERT_EQ(r.code, 0) << r.out;
    auto j = nlohmann::json::parse(r.out);
    ASSERT_EQ(j.size(), 2u);
    // The second record is the one checked, which shows that the decoder steps forward by exactly
    // one record.
    EXPECT_EQ(j[1]["folder"], "Work");
    EXPECT_EQ(j[1]["actionCount"], 2);

    // A profile record is 336 + 32 * 1836 = 59088 bytes, so the first two sizes miss it by one
    // byte each way. 4 is half a state, and 1152 is two guns of 576 bytes under a name that may
    // hold just one.
    struct Bad { const char* name; std::size_t size; };
    for (Bad b : {Bad{"x.pbin", 59087}, Bad{"profile.bin", 59089}, Bad{"Data.bin", 4}, Bad{"g.gbin", 1152},
                  Bad{"unknown.dat", 61632 /* both 72 macros and 107 guns */}, Bad{"unknown2.dat", 7}}) {
        SCOPED_TRACE(b.name);
        pltest::WriteBytes(dir.Exe() + b.name, std::vector<uint8_t>(b.size, 0));
        r = RunCtl({"show", dir.Exe() + b.name});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find("pointlarkctl: "), std::string::npos) << r.out;
    }
    r = RunCtl({"show", dir.Exe() + "missing.pbin"});
    EXPECT_EQ(r.code, 1);

    // A file whose name says its type is decoded by that type, whatever its size could also be.
    struct Named { const char* name; std::size_t size; std::size_t records; };
    // 61632 is 107 * 576 as guns and 72 * 856 as macros, so the number of records tells which type
    // was used. An empty list file is an empty array, not an error.
    for (Named n : {Named{"macro.bin", 0, 0}, Named{"gun.bin", 61632, 107}, Named{"macro2.mbins", 61632, 72}}) {
        SCOPED_TRACE(n.name);
        pltest::WriteBytes(dir.Exe() + n.name, std::vector<uint8_t>(n.size, 0));
        r = RunCtl({"show", dir.Exe() + n.name});
        ASSERT_EQ(r.code, 0) << r.out;
        auto list = nlohmann::json::parse(r.out);
        ASSERT_TRUE(list.is_array());
        EXPECT_EQ(list.size(), n.records);
    }
    // A wrong size of a named type is told as such.
    pltest::WriteBytes(dir.Exe() + "short.pbin", std::vector<uint8_t>(100, 0));
    r = RunCtl({"show", dir.Exe() + "short.pbin"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("100 bytes"), std::string::npos) << r.out;
}

// A configuration file named with --ini that is not there is an error, not the defaults.
TEST(PointlarkctlConfig, MissingIniFileIsAnError) {
    pltest::TempDir dir;
    for (const char* cmd : {"config", "devices"}) {
        SCOPED_TRACE(cmd);
        Result r = RunCtl({cmd, "--ini", dir.Exe() + "nothing.ini"});
        EXPECT_EQ(r.code, 1);
        EXPECT_NE(r.out.find("cannot read the configuration"), std::string::npos) << r.out;
        // No brace in the output means that no JSON was printed along with the message.
        EXPECT_EQ(r.out.find("{"), std::string::npos) << r.out;
    }
}

// show of a large profile.bin prints as it decodes: memory stays bounded (the whole document
// used to be built first: about 2.5 MB per profile in memory, 295 MB ended in bad_alloc), and
// the output is still exactly one JSON document as dump(2) writes it.
TEST(PointlarkctlConfig, ShowStreamsALargeProfileFileInBoundedMemory) {
#if defined(PL_SANITIZED)
    GTEST_SKIP() << "an address-space limit cannot be combined with the sanitizers' shadow memory";
#endif
    pltest::TempDir dir;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 40; ++i) {
        pl::ProfileData p{};
        pl::ApplyProfileDefaults(p, 3335);
        // Each record carries its own number, so a lost, repeated or misplaced record can be
        // noticed.
        p.pointerSpeed = i;
        const auto* b = reinterpret_cast<const uint8_t*>(&p);
        bytes.insert(bytes.end(), b, b + sizeof p);
    }
    pltest::WriteBytes(dir.Exe() + "profile.bin", bytes);
    // ulimit -v counts in units of 1024 bytes, so the limit is about 30.7 MB of address space,
    // against an input of 40 * 59088 = 2363520 bytes. && stops the run if the limit cannot be set,
    // and exec puts the tool in the shell's place, so the status read below is its own.
    const std::string cmd = "ulimit -v 30000 && exec '" PL_BIN_DIR "/pointlarkctl' show '" + dir.Exe() +
                            "profile.bin' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    std::array<char, 65536> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out.substr(0, 300);
    // ordered_json keeps the keys in the order of the text. Plain json would sort them, and the
    // comparison with dump(2) would then fail on order alone.
    const auto j = nlohmann::ordered_json::parse(out);
    ASSERT_EQ(j.size(), 40u);
    EXPECT_EQ(j[39]["pointerSpeed"], 39);
    EXPECT_EQ(out, j.dump(2) + "\n");
}
