// The real libKestrun.so against a spawned pointlark-virtual-mouse.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "device/device_library.h"
#include "device/link_constants.h"
#include "device/report_channel.h"
#include "tests/device/virtual_mouse_fixture.h"

using namespace pl;
using nlohmann::json;
using Posted = test::MessageRecorder::Posted;

namespace {

// Shared by the virtual mouse and the command-line tool. The ids must match Set_VIDPID in SetUp,
// and Ver_H and Ver_L are what the tool later prints as the expected version.
constexpr const char* kIni = "[Default]\nVID=1209\nPID=0001\nPassword=Kx9#q2\nVer_H=1\nVer_L=2\n";

// Must hold the same six characters as the ini text, copied without the terminator. With a
// different key the mouse would reject the scrambled reports.
LinkKey ProgramKey() {
    LinkKey k;
    k.enabled = true;
    std::memcpy(k.key, "Kx9#q2", 6);
    return k;
}

class NoClock final : public IClock {
  public:
    void SleepMs(int) override {}
};

// The module picks its backend once per process, so every test here talks to the virtual mouse
// at the same socket path; each test starts its own mouse there.
class DeviceLink : public ::testing::Test {
  protected:
    // The path goes into the environment before SetUp first loads the module, because the choice
    // of backend cannot be changed afterwards in this process.
    static void SetUpTestSuite() {
        dir_ = new test::TempDir;
        setenv("KESTRUN_VIRTUAL_MOUSE", dir_->file("mouse.sock").c_str(), 1);
        ini_ = dir_->Write("Data.ini", kIni);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(lib_.Load(test::BinDirectory() + "/libKestrun.so")) << lib_.StatusDetail();
        lib_.Set_VIDPID(0x1209, 0x0001);
    }
    // The monitor has to be closed here and not left to the destructors: members die in reverse
    // order, so recorder_ goes before lib_, and a running monitor could post to a recorder that is
    // gone.
    void TearDown() override {
        lib_.Close_FeatureDevice();
        lib_.Close_ReportDevice();
        lib_.Close_DevMonitor();
        mouse_.Stop();
    }
    bool StartMouse(const std::string& firmware = "") {
        std::filesystem::remove(dir_->file("transfers.log"));
        return mouse_.Start({socket(), ini_, dir_->file("transfers.log"), firmware});
    }
    // Success is judged by the report channel alone; the result of the feature channel is not
    // looked at.
    bool Open() {
        lib_.Open_FeatureDevice();
        return lib_.Open_ReportDevice() != 0;
    }
    static std::string socket() { return dir_->file("mouse.sock"); }
    json State() { return json::parse(mouse_.State()); }

    static test::TempDir* dir_;
    static std::string ini_;
    DeviceLibrary lib_;
    test::VirtualMouseProcess mouse_;
    test::MessageRecorder recorder_;
    NoClock clock_;
};
test::TempDir* DeviceLink::dir_ = nullptr;
std::string DeviceLink::ini_;

} // namespace

TEST_F(DeviceLink, ScrambledReportsArriveUnscrambledWithValidChecksum) {
    ASSERT_TRUE(StartMouse()) << mouse_.error();
    ASSERT_TRUE(Open());
    EXPECT_EQ(lib_.Status(), DeviceStatus::Ok);
    EXPECT_EQ(lib_.StatusDetail(), socket());
    ReportChannel ch(lib_, ProgramKey(), clock_);
    // The checksum makes the eight bytes add up to 0xFF: 0x0B plus 0x03 is 0x0E, which leaves
    // 0xF1, the last byte of the first log line.
    EXPECT_EQ(ch.SendReport({0x0B, 0x03}), 1);
    EXPECT_EQ(
        ch.SendReport({0x08, link::kConfirmPattern[0], link::kConfirmPattern[1], link::kConfirmPattern[2]}),
        1);
    EXPECT_EQ(ch.SendReport({0x11, 2, 8}), 1);
    // The frame is sent as a table, so its second byte, 0x0A, turns up as entry 1 of dpiCodes.
    Frame table{0x05, 0x0A};
    EXPECT_EQ(ch.SendFrame(table, FrameKind::DpiTable), 1);

    const json s = State();
    EXPECT_EQ(s["dpiStage"], 3);
    EXPECT_EQ(s["confirmationSeen"], true);
    EXPECT_EQ(s["dpiStageCount"], 2);
    EXPECT_EQ(s["dpiCodes"][1], 0x0A);
    // The mouse logs reports after unscrambling them, so the lines can be compared with plain
    // bytes.
    const auto log = mouse_.LogLines();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], "set 0b 03 00 00 00 00 00 f1");
    EXPECT_EQ(log[2], "set 11 02 08 00 00 00 00 e4");
    // Only the first 17 characters are compared, which covers the word and four bytes of the
    // longer frame.
    EXPECT_EQ(log[3].substr(0, 17), "write 05 0a 00 00");
}

TEST_F(DeviceLink, CorruptedReportIsRejected) {
    ASSERT_TRUE(StartMouse()) << mouse_.error();
    ASSERT_TRUE(Open());
    FeatureReport r{0x0B, 0x03, 0, 0, 0, 0, 0, 0xF1};
    // The report is valid before the change below, so the flipped bit alone is what gets it
    // rejected.
    ScrambleReport(r, ProgramKey().key);
    r[2] ^= 0x10; // one bit flipped on the way
    EXPECT_EQ(lib_.SetFeature(r.data(), 8), 0);
    FeatureReport plain{0x0B, 0x03, 0, 0, 0, 0, 0, 0xF1}; // right checksum, but not scrambled
    EXPECT_EQ(lib_.SetFeature(plain.data(), 8), 0);
    uint8_t shortBuffer[8] = {};
    // A length of 7 is turned away before it reaches the mouse, which is why the mouse counts 2
    // rejected reports and not 3.
    EXPECT_EQ(lib_.SetFeature(shortBuffer, 7), 0);
    const json s = State();
    EXPECT_EQ(s["rejected"], 2);
    // Stage 3 was asked for twice, yet the mouse stays at its initial stage 1.
    EXPECT_EQ(s["dpiStage"], 1);
}

TEST_F(DeviceLink, FirmwareVersionAndRegisterReadThroughTheModule) {
    // The version is given as hexadecimal text, so "2a.07" comes back as the bytes 0x2A and 0x07.
    ASSERT_TRUE(StartMouse("2a.07")) << mouse_.error();
    ASSERT_TRUE(Open());
    ReportChannel ch(lib_, ProgramKey(), clock_);
    // A read takes two steps: this report asks for the version, and ReadReport then fetches the
    // answer into a buffer that starts with the same code.
    ch.SendReport({0x80});
    FeatureReport v{0x80};
    ASSERT_EQ(ch.ReadReport(v), 1);
    EXPECT_EQ(v[1], 0x2A);
    EXPECT_EQ(v[2], 0x07);

    lib_.SetFeature(std::array<uint8_t, 8>{}.data(), 8); // noise: refused, must not disturb the read
    // Scrambled by hand because it goes straight to the module, past the ReportChannel that would
    // otherwise do it. 0x83 plus 0x7C is 0xFF, as the checksum demands.
    uint8_t req[8] = {0x83, 0, 0, 0, 0, 0, 0, 0x7C};
    FeatureReport r{0x83, 0, 0, 0, 0, 0, 0, 0x7C};
    ScrambleReport(r, ProgramKey().key);
    std::memcpy(req, r.data(), 8);
    EXPECT_EQ(lib_.SetFeature(req, 8), 1);
    // The register is requested with 0x83 but read back under 0x8B, so the buffer must start with
    // the second code.
    FeatureReport reg{0x8B, 0, 0, 0, 0, 0, 0, 0x74};
    ASSERT_EQ(ch.ReadReport(reg), 1);
    EXPECT_EQ(reg, (FeatureReport{0x8B, 0x01, 0x21, 0x08, 0x40, 0x00, 0x10,
                                  ReportChecksum({0x8B, 0x01, 0x21, 0x08, 0x40, 0x00, 0x10})}));
}

TEST_F(DeviceLink, PlugUnplugAndButtonsPostMessages) {
    ASSERT_TRUE(StartMouse()) << mouse_.error();
    // 1325 is the message number for button events and 1326 the one for plugging: 1 for arrival, 0
    // for removal.
    lib_.Open_DevMonitor(recorder_.handle(), 1325, 1326);
    ASSERT_TRUE(Open());
    EXPECT_EQ(mouse_.Command("dpi 4"), "ok dpi 4");
    // The class and value are the pair that DeviceCodeFromEvent combines: 0x0700 for the DPI
    // stage, 0x0500 for the rate, 0x0800 for the button mode.
    EXPECT_TRUE(recorder_.WaitFor({1325, 0x0700, 4}));
    EXPECT_EQ(mouse_.Command("rate 8"), "ok rate 8");
    EXPECT_TRUE(recorder_.WaitFor({1325, 0x0500, 8}));
    EXPECT_EQ(mouse_.Command("mode 2"), "ok mode 2");
    EXPECT_TRUE(recorder_.WaitFor({1325, 0x0800, 2}));

    EXPECT_EQ(mouse_.Command("unplug"), "ok unplug");
    EXPECT_TRUE(recorder_.WaitFor({1326, 0, 0}));
    // The open channels are gone with the mouse, and it cannot be opened while unplugged.
    ReportChannel ch(lib_, ProgramKey(), clock_);
    EXPECT_EQ(ch.SendReport({0x0B, 2}), 0);
    EXPECT_FALSE(Open());
    EXPECT_EQ(lib_.Status(), DeviceStatus::Absent);

    EXPECT_EQ(mouse_.Command("plug"), "ok plug");
    EXPECT_TRUE(recorder_.WaitFor({1326, 1, 0}));
    // Plugging in does not bring the old channels back; they must be opened again. The
    // ReportChannel made while unplugged then works, because it goes through lib_ for its
    // transfers.
    ASSERT_TRUE(Open());
    EXPECT_EQ(ch.SendReport({0x0B, 2}), 1);
    EXPECT_EQ(State()["dpiStage"], 2);
    // WaitFor takes the messages it matches out of the recorder, so anything left here would be an
    // extra or doubled post.
    EXPECT_TRUE(recorder_.Take().empty()); // nothing else was posted
}

TEST_F(DeviceLink, SocketVanishingAndAppearingIsRemovalAndArrival) {
    ASSERT_TRUE(StartMouse()) << mouse_.error();
    lib_.Open_DevMonitor(recorder_.handle(), 1325, 1326);
    ASSERT_TRUE(Open());
    // A clean stop exits with 0 and deletes the socket file, and the monitor reports that as a
    // removal.
    EXPECT_EQ(mouse_.Stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(socket()));
    EXPECT_TRUE(recorder_.WaitFor({1326, 0, 0}));

    ASSERT_TRUE(StartMouse()) << mouse_.error();
    EXPECT_TRUE(recorder_.WaitFor({1326, 1, 0}));
    EXPECT_TRUE(Open());

    // Killed without a chance to clean up: the dropped connection is the removal.
    EXPECT_EQ(mouse_.Signal(SIGKILL), 128 + SIGKILL);
    EXPECT_TRUE(recorder_.WaitFor({1326, 0, 0}));
    // A killed mouse leaves its socket file behind, and the tests of this suite share that path.
    std::filesystem::remove(socket());
}

TEST_F(DeviceLink, TransfersFromAWorkerWhileChannelsOpenAndClose) {
    ASSERT_TRUE(StartMouse()) << mouse_.error();
    ASSERT_TRUE(Open());
    FeatureReport r{0x0B, 0x02, 0, 0, 0, 0, 0, 0xF2};
    ScrambleReport(r, ProgramKey().key);
    int sent = 0, failed = 0;
    // Read by the worker and cleared by this thread, so it has to be atomic.
    std::atomic<bool> churning{true};
    std::thread worker([&] {
        // Sends during the churn, and fifty more once the channels stay open.
        for (int after = 0; after < 50; after += churning ? 0 : 1) {
            // SetFeature takes a writable buffer, so the scrambled original is kept untouched for
            // the next pass.
            FeatureReport copy = r;
            const int result = lib_.SetFeature(copy.data(), 8);
            (result == 1 ? sent : failed) += 1;
            EXPECT_TRUE(result == 0 || result == 1);
        }
    });
    // Every round ends with Open, which leaves the channels open for the worker's final sends.
    for (int i = 0; i < 40; ++i) {
        lib_.Close_FeatureDevice();
        lib_.Close_ReportDevice();
        Open();
    }
    churning = false;
    worker.join();
    EXPECT_GT(sent, 0);
    // Every report the worker saw accepted reached the mouse whole; none arrived garbled.
    const json s = State();
    // Equality works both ways: no report counted as sent was lost, and none that the module
    // called failed was accepted after all. Failures during a closed moment are expected and not
    // checked.
    EXPECT_EQ(s["accepted"], sent);
    EXPECT_EQ(s["rejected"], 0);
}

TEST_F(DeviceLink, UnloadingStopsTheMonitor) {
    ASSERT_TRUE(StartMouse()) << mouse_.error();
    // Declared outside the block so that it outlives the library, and a late post would land in a
    // live recorder.
    test::MessageRecorder rec;
    {
        DeviceLibrary lib;
        ASSERT_TRUE(lib.Load(test::BinDirectory() + "/libKestrun.so"));
        lib.Set_VIDPID(0x1209, 0x0001);
        lib.Open_DevMonitor(rec.handle(), 1325, 1326);
        // Proves that the monitor is running before the library is destroyed; otherwise the
        // silence checked below would mean nothing.
        EXPECT_EQ(mouse_.Command("dpi 3"), "ok dpi 3");
        EXPECT_TRUE(rec.WaitFor({1325, 0x0700, 3}));
    } // destroyed with its monitor running
    EXPECT_EQ(mouse_.Command("unplug"), "ok unplug");
    EXPECT_EQ(mouse_.Command("plug"), "ok plug");
    // Absence can only be checked by waiting a while; a monitor still running would have posted
    // the removal from the unplug above.
    EXPECT_FALSE(rec.WaitFor({1326, 0, 0}, std::chrono::milliseconds(200)));
}

TEST_F(DeviceLink, NoMouseOrAnotherMouseIsAbsent) {
    // Nothing listens.
    EXPECT_FALSE(Open());
    EXPECT_EQ(lib_.Status(), DeviceStatus::Absent);
    uint8_t b[8] = {};
    // Transfers without an open channel fail with 0 instead of waiting for a mouse.
    EXPECT_EQ(lib_.SetFeature(b, 8), 0);
    EXPECT_EQ(lib_.GetFeature(b, 8), 0);
    // A mouse with other ids is not ours.
    ASSERT_TRUE(StartMouse()) << mouse_.error();
    // Only the product id differs, so both ids must match before a mouse is accepted. Restoring it
    // makes the same running mouse available again.
    lib_.Set_VIDPID(0x1209, 0x0002);
    EXPECT_FALSE(Open());
    lib_.Set_VIDPID(0x1209, 0x0001);
    EXPECT_TRUE(Open());
}

TEST_F(DeviceLink, SignalOrEndOfInputEndsTheMouseCleanly) {
    // The 0 is not a signal: it selects closing the mouse's input, the third way to end it.
    for (int how : {SIGTERM, SIGINT, 0}) {
        ASSERT_TRUE(StartMouse()) << mouse_.error();
        struct stat st {};
        // lstat looks at the path itself, so a symbolic link to a socket would not pass.
        ASSERT_EQ(lstat(socket().c_str(), &st), 0);
        EXPECT_TRUE(S_ISSOCK(st.st_mode));
        // Read and write for the owner only, so other users cannot connect to the mouse.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // Exit code 0 shows that the signal was handled; a mouse killed by it would give 128 plus
        // the signal number.
        EXPECT_EQ(how ? mouse_.Signal(how) : mouse_.CloseInput(), 0) << how;
        EXPECT_FALSE(std::filesystem::exists(socket())) << how;
    }
}

TEST_F(DeviceLink, PointlarkctlReportsTheMouseAndItsFirmware) {
    const std::string ctl = test::BinDirectory() + "/pointlarkctl";
    // Run before the mouse is started, so both commands must exit with 1 and name the ids they
    // looked for.
    auto none = test::RunProgram({ctl, "devices", "--ini", ini_});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.output.find("no mouse 1209:0001"), std::string::npos) << none.output;
    none = test::RunProgram({ctl, "firmware", "--ini", ini_});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.output.find("no mouse 1209:0001"), std::string::npos) << none.output;

    ASSERT_TRUE(StartMouse("2a.07")) << mouse_.error();
    const auto found = test::RunProgram({ctl, "devices", "--ini", ini_});
    EXPECT_EQ(found.exitCode, 0) << found.output;
    EXPECT_NE(found.output.find("mouse 1209:0001 at " + socket()), std::string::npos) << found.output;
    const auto fw = test::RunProgram({ctl, "firmware", "--ini", ini_});
    EXPECT_EQ(fw.exitCode, 0) << fw.output;
    // The device version is printed in hexadecimal as it was given, and the expected one comes
    // from Ver_H=1 and Ver_L=2, padded to two digits.
    EXPECT_NE(fw.output.find("firmware 2a.07\n"), std::string::npos) << fw.output;
    EXPECT_NE(fw.output.find("expected 01.02"), std::string::npos) << fw.output;
    // The version read went scrambled with the ini's key: the mouse took the request.
    const auto log = mouse_.LogLines();
    ASSERT_GE(log.size(), 2u);
    // Request and read appear as two transfers: the request carries the checksum 0x7F, while the
    // read only names the code 0x80.
    EXPECT_EQ(log[0], "set 80 00 00 00 00 00 00 7f");
    EXPECT_EQ(log[1], "get 80 00 00 00 00 00 00 00");
    // The key itself appears nowhere in what the tool prints.
    EXPECT_EQ(fw.output.find("Kx9#q2"), std::string::npos);
}

TEST(PointlarkctlDevices, MissingModuleIsTold) {
    // A copy of the tool in a directory without the module.
    test::TempDir dir;
    const std::string ctl = dir.file("pointlarkctl");
    // The tool looks for the module beside its own executable, so moving a copy here is enough to
    // make the module missing.
    std::filesystem::copy_file(test::BinDirectory() + "/pointlarkctl", ctl);
    std::filesystem::permissions(ctl, std::filesystem::perms::owner_all);
    const std::string ini = dir.Write("Data.ini", kIni);
    for (const char* cmd : {"devices", "firmware"}) {
        const auto r = test::RunProgram({ctl, cmd, "--ini", ini});
        EXPECT_EQ(r.exitCode, 1) << cmd;
        EXPECT_NE(r.output.find("device module missing"), std::string::npos) << r.output;
        // The message must name the full path that was tried, so that a user can see where the
        // module belongs.
        EXPECT_NE(r.output.find(dir.file("libKestrun.so")), std::string::npos) << r.output;
    }
}

// Without /proc the program's directory is unknown: devices and firmware refuse instead of
// loading a module from the working directory (here one that a stranger could have put there).
TEST(PointlarkctlDevices, WithoutProcTheModuleIsNotLoadedFromTheWorkingDirectory) {
    test::TempDir dir;
    // A working module lies in the directory the tool is started from, so falling back to that
    // directory would succeed and be noticed.
    std::filesystem::copy_file(test::BinDirectory() + "/libKestrun.so", dir.file("libKestrun.so"));
    const std::string ini = dir.Write("Data.ini", kIni);
    // A mount namespace of its own with an empty /proc (needs root, as the CI runs).
    if (test::RunProgram({"/usr/bin/unshare", "--mount", "--fork", "true"}).exitCode != 0)
        GTEST_SKIP() << "no mount namespace for this user";
    for (const char* cmd : {"devices", "firmware"}) {
        // The empty file system covers /proc only inside the new mount namespace and vanishes with
        // it. The exec then runs the real tool with the temporary directory as its working
        // directory.
        const auto r = test::RunProgram({"/usr/bin/unshare", "--mount", "--fork", "/bin/sh", "-c",
                                         "mount -t tmpfs none /proc && cd '" + dir.file("") + "' && exec '" +
                                             test::BinDirectory() + "/pointlarkctl' " + cmd + " --ini '" + ini +
                                             "'"});
        EXPECT_EQ(r.exitCode, 1) << cmd;
        EXPECT_NE(r.output.find("cannot tell the program's own directory"), std::string::npos) << r.output;
        // The path of the local module must not appear either, which shows that it was not even
        // tried.
        EXPECT_EQ(r.output.find(dir.file("libKestrun.so")), std::string::npos) << r.output;
    }
}

TEST(VirtualMouseProgram, RefusesToReplaceAFileOrALiveSocket) {
    test::TempDir dir;
    const std::string file = dir.Write("not-a-socket", "precious");
    test::VirtualMouseProcess mouse;
    EXPECT_FALSE(mouse.Start({file, "", "", ""}));
    // "precious" is 8 bytes long, so an unchanged size means the refused start did not truncate or
    // replace the file.
    EXPECT_EQ(std::filesystem::file_size(file), 8u);

    test::VirtualMouseProcess first, second;
    ASSERT_TRUE(first.Start({dir.file("s"), "", "", ""})) << first.error();
    // A socket with a listening mouse is refused, while the dead one below is replaced although
    // its file looks the same; what counts is whether something still answers.
    EXPECT_FALSE(second.Start({dir.file("s"), "", "", ""}));
    EXPECT_EQ(first.Command("plug"), "ok plug"); // the first one is undisturbed
    // A stale socket left by a killed mouse is replaced.
    first.Signal(SIGKILL);
    EXPECT_TRUE(second.Start({dir.file("s"), "", "", ""})) << second.error();
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix "error:".
    EXPECT_EQ(second.Command("bogus").rfind("error:", 0), 0u);
    EXPECT_EQ(second.Command("dpi 9").rfind("error:", 0), 0u);
    EXPECT_EQ(second.Command("unplug"), "ok unplug");
    EXPECT_EQ(second.Command("dpi 2").rfind("error:", 0), 0u); // no events while unplugged
}

TEST(DeviceLibraryLoad, MissingOrIncompleteModuleLeavesTheDeviceAbsent) {
    // Four ways for a load to fail: no such file, a path that is not absolute, a real library with
    // one function missing, and a file that is no library at all.
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing file", test::BinDirectory() + "/no-such-module.so"},
        {"relative path", "libKestrun.so"},
        {"module lacking WriteUSB", std::string(PL_INCOMPLETE_MODULE)},
        {"not a module", std::string(PL_SOURCE_DIR) + "/tests/device/incomplete_module.cpp"},
    };
    for (const auto& c : cases) {
        DeviceLibrary lib;
        EXPECT_FALSE(lib.Load(c.path)) << c.what;
        // An incomplete module is treated as wholly absent and not used for the functions it does
        // have.
        EXPECT_FALSE(lib.loaded()) << c.what;
        EXPECT_EQ(lib.Status(), DeviceStatus::ModuleMissing) << c.what;
        EXPECT_FALSE(lib.StatusDetail().empty()) << c.what;
        // Every call is harmless and reports failure.
        test::MessageRecorder rec;
        // 32 bytes, enough for the WriteUSB call below; the feature calls use only the first 8.
        uint8_t buf[32] = {};
        lib.Set_VIDPID(0x1209, 1);
        lib.Open_DevMonitor(rec.handle(), 1325, 1326);
        EXPECT_EQ(lib.Open_FeatureDevice(), 0) << c.what;
        EXPECT_EQ(lib.Open_ReportDevice(), 0) << c.what;
        EXPECT_EQ(lib.SetFeature(buf, 8), 0) << c.what;
        EXPECT_EQ(lib.GetFeature(buf, 8), 0) << c.what;
        EXPECT_EQ(lib.WriteUSB(buf, 32), 0) << c.what;
        lib.Close_FeatureDevice();
        lib.Close_ReportDevice();
    }
    DeviceLibrary lib;
    lib.Load(PL_INCOMPLETE_MODULE);
    // The detail names the missing function, which tells an incomplete module apart from a missing
    // file.
    EXPECT_NE(lib.StatusDetail().find("WriteUSB"), std::string::npos);
}
