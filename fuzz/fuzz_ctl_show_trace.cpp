// pointlarkctl show and trace on files of any contents, through the commands themselves.
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>

#include <CLI/CLI.hpp>

#include "fuzz/fuzz_support.h"
#include "tools/commands.h"

// Byte 0 chooses the command and the file's name (which decides its type for show); for trace,
// byte 1 splits the rest into the profile record and the configuration.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        // The commands print a lot; the output is not what is tested (libFuzzer reports on the
        // standard error descriptor, which stays).
        std::cerr.rdbuf(nullptr);
        return std::freopen("/dev/null", "w", stdout) != nullptr;
    }();
    (void)quiet;
    if (size < 2)
        return 0;
    static const char* const kNames[] = {"Data.bin", "profile.bin", "macro.bin", "gun.bin", "x.pbin", "x.mbin",
                                         "x.mbins", "x.gbin", "x.gbins", "unknown.dat", "trace"};
    const std::string name = kNames[data[0] % 11];
    const std::string dir = plfuzz::ScratchDir();
    std::vector<std::string> args{"pointlarkctl"};
    if (name == "trace") {
        const std::size_t rest = size - 2;
        const std::size_t split = std::min<std::size_t>(rest, data[1] * rest / 255);
        plfuzz::WriteFile(dir + "/p.pbin", data + 2, split);
        plfuzz::WriteFile(dir + "/Data.ini", data + 2 + split, rest - split);
        args.insert(args.end(), {"trace", "--pbin", dir + "/p.pbin", "--ini", dir + "/Data.ini"});
        if (data[0] & 0x80)
            args.push_back("--scrambled");
    } else {
        plfuzz::WriteFile(dir + "/" + name, data + 1, size - 1);
        args.insert(args.end(), {"show", dir + "/" + name});
    }
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    CLI::App app;
    app.require_subcommand(1);
    pl::ctl::AddConfigCommands(app);
    pl::ctl::AddUploadCommands(app);
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
    } catch (const CLI::Error&) {
        // A refusal with its message and exit status: an answer, not a finding.
    }
    return 0;
}
