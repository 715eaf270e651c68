// pointlarkctl trace / upload: the reports and frames a profile record becomes, printed against a
// stand-in device, or sent to the mouse through the real device module.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "config/config.h"
#include "device/device_library.h"
#include "device/report_channel.h"
#include "settings/settings_upload.h"
#include "settings/upload_recorder.h"
#include "storage/file_io.h"
#include "storage/paths.h"
#include "storage/profile_record.h"
#include "tools/commands.h"

namespace pl::ctl {

namespace {

// Being [[noreturn]] lets callers go on after a failed check without an else. It throws, so locals
// are destroyed, but cleanup that needs an explicit call must be done before calling it.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "pointlarkctl: " << message << '\n';
    throw CLI::RuntimeError(1);
}

// Exactly one profile record, or a clear error. A larger file is refused before it is read.
std::unique_ptr<ProfileData> ReadProfileRecord(const std::string& path) {
    std::vector<uint8_t> bytes;
    int err = 0;
    // The size limit makes the reader give up on a larger file with kErrFileTooLarge, which gets
    // its own message because it is not an ordinary read error.
    if (!ReadWholeFile(path, bytes, &err, sizeof(ProfileData))) {
        if (err == kErrFileTooLarge)
            Fail(path + " is larger than a profile record (" + std::to_string(sizeof(ProfileData)) + " bytes)");
        Fail("cannot read " + path + ": " + FileErrorText(err));
    }
    // The limit above stops only larger files. A shorter one, say 59087 bytes against a record of
    // 59088, is read without error and refused here, before the copy could run past the end of
    // bytes.
    if (bytes.size() != sizeof(ProfileData))
        Fail(path + " has " + std::to_string(bytes.size()) + " bytes; a profile record has " +
             std::to_string(sizeof(ProfileData)));
    auto p = std::make_unique<ProfileData>();
    // The file is the in-memory image of ProfileData, so any change to that struct's members or
    // padding changes which files are accepted and how they are read.
    std::memcpy(p.get(), bytes.data(), sizeof(ProfileData));
    return p;
}

// Runs the same UploadProfile as the real upload, but into a recorder, then prints what was
// recorded. No device module is loaded, so it works without a mouse.
void Trace(const std::string& pbin, const std::string& ini, bool scrambled) {
    const auto profile = ReadProfileRecord(pbin);
    // With true, a named configuration that is missing gives the built-in defaults, where Upload
    // would stop with an error.
    const Config config = ReadConfigOption(ini, true);
    RecordingDevice device; // accepts every write, answers no read, records the waits
    const LinkKey key = LinkKeyOf(config);
    // The recorder is passed twice, as the device and as the clock, so writes and waits land in
    // one event list in the order they happened.
    ReportChannel channel(device, key, device);
    UploadProfile(channel, *profile, config);
    std::string out;
    // 48 bytes a line is only an estimate to save reallocations; longer lines still fit, as the
    // string grows.
    out.reserve(device.events.size() * 48);
    for (const UploadEvent& e : device.events) {
        // The key goes to the formatter as well as the channel, and the last argument asks for the
        // plain form, hence the negation.
        out += FormatUploadEvent(e, key, !scrambled);
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

std::string Ids(const Config& c) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04x:%04x", c.vendorId & 0xFFFF, c.productId & 0xFFFF);
    return buf;
}

// Both input files are read and checked before the module is loaded, so a bad record or
// configuration ends the command before the mouse is touched. From there the order is fixed: load,
// set the ids, open both channels, upload, close both.
void Upload(const std::string& pbin, const std::string& ini) {
    const auto profile = ReadProfileRecord(pbin);
    const Config config = ReadConfigOption(ini);
    DeviceLibrary lib;
    // No "/" is added, so this relies on ExeDirectory() ending in one.
    const std::string module = ExeDirectory() + "libKestrun.so";
    if (!lib.Load(module))
        Fail("device module missing or incomplete: " + module);
    lib.Set_VIDPID(config.vendorId, config.productId);
    lib.Open_FeatureDevice();
    if (lib.Open_ReportDevice() == 0) {
        std::string why = "no mouse " + Ids(config) + " found";
        // Lack of permission is tested first because then a device was found, and saying "no
        // mouse" would mislead. The virtual socket is named only when that is not the cause.
        if (lib.Status() == DeviceStatus::NoPermission)
            why = "mouse " + Ids(config) + " found at " + lib.StatusDetail() +
                  ", but this user may not open it";
        else if (const char* v = std::getenv("KESTRUN_VIRTUAL_MOUSE"); v && *v)
            why = "no mouse " + Ids(config) + " at the virtual mouse socket " + v;
        // Fail throws and so skips the closing calls further down; the feature channel, opened
        // just before, is closed here instead.
        lib.Close_FeatureDevice();
        Fail(why);
    }
    SystemClock clock;
    ReportChannel channel(lib, LinkKeyOf(config), clock);
    // The result counts refused transfers. Even one makes the command fail, since the mouse may
    // then hold only part of the profile.
    const int refused = UploadProfile(channel, *profile, config);
    // Both channels are closed before the count is judged, because Fail would leave the function
    // without closing them.
    lib.Close_ReportDevice();
    lib.Close_FeatureDevice();
    if (refused > 0)
        Fail("mouse " + Ids(config) + " refused " + std::to_string(refused) +
             " of the upload's transfers (is LinkKey of the configuration the mouse's?); the profile was not "
             "fully written");
    std::printf("uploaded %s to mouse %s\n", pbin.c_str(), Ids(config).c_str());
}

} // namespace

// The option values are shared_ptrs because parsing and the callbacks happen after this function
// returns. Each subcommand has its own set, so a --pbin given to one is not seen by the other.
void AddUploadCommands(CLI::App& app) {
    auto* trace = app.add_subcommand(
        "trace",
        "Print the reports, frames and waits of uploading a profile record, against a stand-in device");
    auto pbin = std::make_shared<std::string>();
    auto ini = std::make_shared<std::string>();
    // This flag only spells out the default. Trace receives scrambled alone, so when both flags
    // are given the scrambled form is printed.
    auto plain = std::make_shared<bool>(false);
    auto scrambled = std::make_shared<bool>(false);
    trace->add_option("--pbin", *pbin, "The profile record (59088 bytes)")->required();
    trace->add_option("--ini", *ini, "The configuration (default: Data.ini beside the executable)");
    // Plain by default: the scrambled reports of a known upload give the link key away.
    trace->add_flag("--plain", *plain, "Show the reports before scrambling (the default)");
    trace->add_flag("--scrambled", *scrambled,
                    "Show the reports as sent, scrambled with the configuration's link key (reveals the key)");
    trace->callback([pbin, ini, plain, scrambled] { Trace(*pbin, *ini, *scrambled); });

    auto* upload =
        app.add_subcommand("upload", "Upload a profile record to the mouse through the device module");
    auto upPbin = std::make_shared<std::string>();
    auto upIni = std::make_shared<std::string>();
    upload->add_option("--pbin", *upPbin, "The profile record (59088 bytes)")->required();
    upload->add_option("--ini", *upIni, "The configuration (default: Data.ini beside the executable)");
    upload->callback([upPbin, upIni] { Upload(*upPbin, *upIni); });
}

} // namespace pl::ctl
