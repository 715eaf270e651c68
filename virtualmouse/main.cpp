// pointlark-virtual-mouse: a mouse on a Unix socket, for the program, its tests and demos when
// no hardware is attached.
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "virtualmouse/mouse_server.h"
#include "virtualmouse/virtual_mouse.h"

namespace {

std::string ExeDirectory() {
    // With an error_code read_symlink does not throw; on failure the current directory stands in
    // for the program's own.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

bool ParseFirmware(const std::string& text, uint8_t* high, uint8_t* low) {
    unsigned h = 0, l = 0;
    char tail = 0;
    // The extra %c catches trailing text: "01.02" converts two items and passes, "01.02x" converts
    // three and is refused. "1.100" fails the range test, as 0x100 does not fit a byte. The
    // outputs are written only on success.
    if (std::sscanf(text.c_str(), "%x.%x%c", &h, &l, &tail) != 2 || h > 0xFF || l > 0xFF)
        return false;
    *high = static_cast<uint8_t>(h);
    *low = static_cast<uint8_t>(l);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"pointlark-virtual-mouse: a virtual mouse on a Unix socket; commands on standard input:\n"
                 "plug, unplug, dpi N, rate MS, mode N, state, quit"};
    std::string socketPath, iniPath, firmware, logPath;
    app.add_option("--socket", socketPath, "Unix socket to serve (created with mode 0600)")->required();
    app.add_option("--ini", iniPath,
                   "Data.ini giving ids, link key and firmware version (default: beside the program)");
    app.add_option("--firmware", firmware,
                   "firmware version HH.LL in hexadecimal (default: Ver_H.Ver_L of the ini)");
    app.add_option("--log", logPath, "write every transfer received, unscrambled, one per line");
    CLI11_PARSE(app, argc, argv);

    if (iniPath.empty())
        iniPath = ExeDirectory() + "/Data.ini";
    pl::vm::MouseIdentity identity = pl::vm::IdentityFromIni(iniPath);
    // The option is applied over the ini's values, so it replaces the version and leaves the ids
    // alone.
    if (!firmware.empty() && !ParseFirmware(firmware, &identity.firmwareHigh, &identity.firmwareLow)) {
        std::fprintf(stderr, "pointlark-virtual-mouse: --firmware wants HH.LL in hexadecimal, e.g. 01.02\n");
        return 2;
    }

    pl::vm::VirtualMouse mouse(identity);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> log(nullptr, &std::fclose);
    if (!logPath.empty()) {
        log.reset(std::fopen(logPath.c_str(), "w"));
        if (!log) {
            std::perror(("pointlark-virtual-mouse: " + logPath).c_str());
            return 1;
        }
        std::FILE* f = log.get();
        mouse.SetLog([f](const std::string& line) {
            std::fprintf(f, "%s\n", line.c_str());
            // Flushed line by line, so a test can read a transfer while the program is still
            // running.
            std::fflush(f);
        });
    }

    // SIGINT and SIGTERM end the loop cleanly (the socket is removed); a closed reader of our
    // output must not kill us either.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    // The signals must be blocked to be read through signalfd; unblocked, their default action
    // would end the process before Run could clean up.
    sigprocmask(SIG_BLOCK, &mask, nullptr);
    const int sigFd = signalfd(-1, &mask, SFD_CLOEXEC);
    signal(SIGPIPE, SIG_IGN);

    // Declared after mouse, which it works on, and therefore destroyed before it.
    pl::vm::MouseServer server(mouse);
    std::string error;
    if (!server.Listen(socketPath, &error)) {
        std::fprintf(stderr, "pointlark-virtual-mouse: %s\n", error.c_str());
        return 1;
    }
    // Printed only after Listen succeeded, so whoever waits for this line can connect. The flush
    // is needed because stdout is block-buffered when it is a pipe.
    std::printf("ready %s\n", socketPath.c_str());
    std::fflush(stdout);
    server.Run(STDIN_FILENO, sigFd, stdout);
    return 0;
}
