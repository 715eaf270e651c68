// pointlarkctl trace: exactly one line per event of the upload, and nothing else on stdout.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "settings/settings_upload.h"
#include "tests/device/virtual_mouse_fixture.h"
#include "upload_fixture.h"

extern char** environ;

using namespace pl;

namespace {

struct CtlRun {
    int status = -1;
    std::vector<std::string> lines;
};

// Runs pointlarkctl with its standard output in a file.
CtlRun Ctl(const test::TempDir& dir, std::vector<std::string> args) {
    args.insert(args.begin(), test::BinDirectory() + "/pointlarkctl");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string outPath = dir.file("stdout.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    CtlRun r;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(outPath);
    for (std::string line; std::getline(in, line);)
        r.lines.push_back(line);
    return r;
}

void WriteProfile(const std::string& path, const ProfileData& p, std::size_t size = sizeof(ProfileData)) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&p), static_cast<std::streamsize>(std::min(size, sizeof p)));
    for (std::size_t i = sizeof p; i < size; ++i)
        out.put('\0');
}

} // namespace

// Plain reports by default: the first report's plaintext is known, so one scrambled line gives
// the link key away; the scrambled ones only with the flag that says so.
TEST(TraceCommand, PlainByDefaultScrambledOnlyWhenAsked) {
    test::TempDir dir;
    const std::string ini =
        dir.Write("Data.ini", "[Default]\nSensor=3335\nPassword=k3y!Zz\n[BUTTON]\n1=00,00,00,00,01\n");
    ProfileData p = test::NewProfile(3335);
    p.dpiLevel[5] = 170;
    WriteProfile(dir.file("p.pbin"), p);

    const CtlRun byDefault = Ctl(dir, {"trace", "--pbin", dir.file("p.pbin"), "--ini", ini});
    const CtlRun scrambled = Ctl(dir, {"trace", "--pbin", dir.file("p.pbin"), "--ini", ini, "--scrambled"});
    const CtlRun plain = Ctl(dir, {"trace", "--pbin", dir.file("p.pbin"), "--ini", ini, "--plain"});
    ASSERT_EQ(byDefault.status, 0);
    ASSERT_EQ(scrambled.status, 0);
    ASSERT_EQ(plain.status, 0);
    EXPECT_EQ(byDefault.lines, plain.lines);

    // The same upload in process, against the same stand-in device.
    const Config cfg = ReadConfiguration(ini);
    RecordingDevice dev;
    ReportChannel rc(dev, LinkKeyOf(cfg), dev);
    UploadProfile(rc, p, cfg);
    EXPECT_EQ(scrambled.lines, test::Lines(dev, LinkKeyOf(cfg), false));
    EXPECT_EQ(plain.lines, test::Lines(dev, LinkKeyOf(cfg), true));
    EXPECT_NE(scrambled.lines, plain.lines);

    const std::regex form(R"((set|get)( [0-9a-f]{2}){8}|write( [0-9a-f]{2}){32}|wait [0-9]+)");
    for (const std::string& l : scrambled.lines)
        EXPECT_TRUE(std::regex_match(l, form)) << l;
    EXPECT_EQ(plain.lines.front(), "set 83 00 00 00 00 00 00 7c");
    EXPECT_EQ(plain.lines[plain.lines.size() - 2], "set 07 00 20 00 00 00 00 d8");
    EXPECT_EQ(plain.lines[4], "set 02 01 00 00 00 00 00 fc");
    // Slot 0 from the profile, the other 31 entries zero (no BUTTON entry for them).
    auto it = std::find(plain.lines.begin(), plain.lines.end(), "set 12 01 40 00 00 00 00 ac");
    ASSERT_NE(it, plain.lines.end());
    EXPECT_EQ(*(it + 2),
              "write 01 00 f0 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
              "00 00 00 00");
}

TEST(TraceCommand, RefusesAnythingButOneRecord) {
    test::TempDir dir;
    const ProfileData p = test::NewProfile(3325);
    for (std::size_t size :
         {std::size_t{0}, sizeof(ProfileData) - 1, sizeof(ProfileData) + 1, 2 * sizeof(ProfileData)}) {
        WriteProfile(dir.file("bad.pbin"), p, size);
        const CtlRun r = Ctl(dir, {"trace", "--pbin", dir.file("bad.pbin"), "--ini", dir.file("none.ini")});
        EXPECT_EQ(r.status, 1) << size;
        EXPECT_TRUE(r.lines.empty()) << size;
    }
    const CtlRun missing = Ctl(dir, {"trace", "--pbin", dir.file("missing.pbin")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.lines.empty());

    // A missing configuration file gives the defaults: every slot sent as zeros, no scrambling.
    WriteProfile(dir.file("p.pbin"), p);
    const CtlRun r = Ctl(dir, {"trace", "--pbin", dir.file("p.pbin"), "--ini", dir.file("none.ini")});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.lines.front(), "set 83 00 00 00 00 00 00 7c");
    EXPECT_EQ(r.lines.size(), 46u); // sensor -1 of the defaults: no high-range report
}
