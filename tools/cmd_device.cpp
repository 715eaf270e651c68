// pointlarkctl devices / firmware: what the device module finds, and the mouse's firmware version,
// through the real module beside the executable and the configuration of Data.ini.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "config/config.h"
#include "device/device_library.h"
#include "device/report_channel.h"
#include "tools/commands.h"

namespace pl::ctl {
namespace {

// The program's own directory, where the module is loaded from. Without /proc it cannot be
// known: the module is then not loaded at all (never from the working directory), as in the program.
std::string ModuleDirectory() {
    // The error_code overload keeps a failed lookup from throwing, so it reaches the check below
    // and ends in this command's own message.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.is_absolute()) {
        std::fprintf(stderr, "pointlarkctl: cannot tell the program's own directory (is /proc mounted?); "
                             "the device module is loaded only from there\n");
        // Thrown, not exit(), so destructors run as the error leaves the command's callback with
        // exit code 1.
        throw CLI::RuntimeError(1);
    }
    // parent_path() leaves no trailing slash; OpenSession adds "/" before each file name.
    return exe.parent_path().string();
}

// State of one devices or firmware run. OpenSession returns it even when the module did not load
// or no mouse opened; both commands then pass it to WhyNot, whose empty answer is the condition
// for going on.
struct Session {
    Config config;
    DeviceLibrary lib;
    std::string modulePath;
    bool open = false;
};

// Loads the module, hands it the ids and opens both channels.
std::unique_ptr<Session> OpenSession(const std::string& iniOption) {
    auto s = std::make_unique<Session>();
    const std::string dir = ModuleDirectory();
    // A file named by --ini must be readable: ReadConfigOption is called without its second
    // argument, so a missing one ends the command with exit status 1.
    s->config = iniOption.empty() ? ReadConfiguration(dir + "/Data.ini") : ReadConfigOption(iniOption);
    s->modulePath = dir + "/libKestrun.so";
    // A failed load is not an error at this point. The ids stay unset and the channels unopened,
    // and WhyNot later turns the module's status into the message.
    if (s->lib.Load(s->modulePath)) {
        // The ids come first because the two open calls take no arguments: what they look for must
        // already be set.
        s->lib.Set_VIDPID(s->config.vendorId, s->config.productId);
        s->lib.Open_FeatureDevice();
        s->open = s->lib.Open_ReportDevice() != 0;
    }
    return s;
}

// The masks keep the low 16 bits, so each id prints as exactly four hex digits: 0x12AB and 0x3
// give "12ab:0003". That is nine characters and a terminator, well within buf.
std::string Ids(const Config& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04x:%04x", c.vendorId & 0xFFFF, c.productId & 0xFFFF);
    return buf;
}

// One line on why the mouse cannot be used; empty when it can.
std::string WhyNot(const Session& s) {
    const std::string ids = Ids(s.config);
    const std::string detail = s.lib.StatusDetail();
    // Absent leaves the switch for the lines below it, where the wording depends on whether a
    // virtual mouse was asked for.
    switch (s.lib.Status()) {
    case DeviceStatus::Ok:
        return {};
    case DeviceStatus::ModuleMissing:
        return "device module missing or incomplete: " + detail;
    case DeviceStatus::NoPermission:
        return "mouse " + ids + " found at " + detail +
               ", but this user may not open it: install the udev rule (udev/70-pointlark.rules beside the "
               "program) and reconnect the mouse";
    case DeviceStatus::Absent:
        break;
    }
    // A variable set to an empty string counts as unset here, as it does in Devices.
    if (const char* v = std::getenv("KESTRUN_VIRTUAL_MOUSE"); v && *v)
        return "no mouse " + ids + " at the virtual mouse socket " + std::string(v);
    return "no mouse " + ids + " found";
}

// The module path is printed before the verdict, so a failing run still shows which file was
// tried. The reason goes to stdout because it is this command's answer, while Firmware sends the
// same text to stderr.
void Devices(const std::string& ini) {
    const auto s = OpenSession(ini);
    std::printf("module %s\n", s->modulePath.c_str());
    const std::string why = WhyNot(*s);
    if (!why.empty()) {
        std::printf("%s\n", why.c_str());
        throw CLI::RuntimeError(1);
    }
    const char* v = std::getenv("KESTRUN_VIRTUAL_MOUSE");
    std::printf("mouse %s at %s%s\n", Ids(s->config).c_str(), s->lib.StatusDetail().c_str(),
                v && *v ? " (virtual mouse)" : "");
}

// Reads the version with one request and one answer over the report channel, after the same check
// as Devices. Only the version lines reach stdout, so a script can read them without filtering out
// errors.
void Firmware(const std::string& ini) {
    const auto s = OpenSession(ini);
    const std::string why = WhyNot(*s);
    if (!why.empty()) {
        std::fprintf(stderr, "pointlarkctl: %s\n", why.c_str());
        throw CLI::RuntimeError(1);
    }
    LinkKey key;
    key.enabled = s->config.linkKeyEnabled;
    std::memcpy(key.key, s->config.LinkKey, sizeof key.key);
    SystemClock clock;
    // The key and the clock are declared before the channel, so they outlive it: locals are
    // destroyed in reverse order.
    ReportChannel channel(s->lib, key, clock);
    channel.SendReport({0x80, 0, 0, 0, 0, 0, 0, 0x7F}); // waits 30 ms
    // The buffer starts with the request's first byte, and ReadReport fills in the reply. A return
    // of 0 means there was none, so the buffer must not be printed then.
    FeatureReport answer{0x80, 0, 0, 0, 0, 0, 0, 0};
    if (channel.ReadReport(answer) == 0) {
        std::fprintf(stderr, "pointlarkctl: the mouse did not answer the version read\n");
        throw CLI::RuntimeError(1);
    }
    // Both parts are printed in hex: bytes 0x01 and 0x12 show as 01.12, not 1.18.
    std::printf("firmware %02x.%02x\n", answer[1], answer[2]);
    const Config& c = s->config;
    // A negative part means there is no version to compare with, and the line is left out. The
    // test is for equality, not order: with 01.20 expected, both 01.10 and 01.30 get the update
    // note.
    if (c.m_iVer_H_ >= 0 && c.m_iVer_L_ >= 0)
        std::printf("expected %02x.%02x%s\n", c.m_iVer_H_ & 0xFF, c.m_iVer_L_ & 0xFF,
                    (c.m_iVer_H_ == answer[1] && c.m_iVer_L_ == answer[2])
                        ? ""
                        : " (an update is offered at start-up)");
}

} // namespace

// CLI11 fills the option strings while parsing, after this function has returned. They are
// therefore on the heap, and each callback holds a shared_ptr copy that keeps its string alive.
void AddDeviceCommands(CLI::App& app) {
    auto ini = std::make_shared<std::string>();
    CLI::App* devices =
        app.add_subcommand("devices", "show whether the device module finds the mouse, and why not");
    devices->add_option("--ini", *ini, "configuration file (default: Data.ini beside the program)");
    devices->callback([ini] { Devices(*ini); });

    auto ini2 = std::make_shared<std::string>();
    CLI::App* firmware = app.add_subcommand("firmware", "read the mouse's firmware version");
    firmware->add_option("--ini", *ini2, "configuration file (default: Data.ini beside the program)");
    firmware->callback([ini2] { Firmware(*ini2); });
}

} // namespace pl::ctl
