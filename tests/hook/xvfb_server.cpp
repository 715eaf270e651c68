/*
 * Forks a child that becomes Xvfb and reads the display number it picks through a pipe. Start()
 * blocks until that number arrives, Stop() ends and reaps the child, and UseDisplayForHooks()
 * reads the stored display, so it belongs after a successful Start().
 */
#include "tests/hook/xvfb_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace pl::test {

XvfbServer::~XvfbServer() {
    Stop();
}

bool XvfbServer::Start() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::strerror(errno);
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid_ == 0) {
        // The write end stays open across exec for -displayfd.
        fcntl(fds[1], F_SETFD, 0);
        const std::string fd = std::to_string(fds[1]);
        const int devnull = open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            dup2(devnull, STDOUT_FILENO);
            dup2(devnull, STDERR_FILENO);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", "-screen", "0",
               "640x480x24", static_cast<char*>(nullptr));
        // Reached only when exec fails; _exit skips the exit handlers and stdio buffers copied
        // from the parent.
        _exit(127);
    }
    // While the parent held its own write end, read() could not report end of file after the child
    // died.
    close(fds[1]);
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    for (;;) {
        if (poll(&p, 1, 20000) <= 0) {
            error_ = "Xvfb did not report a display within 20 s";
            break;
        }
        char c;
        const ssize_t n = read(fds[0], &c, 1);
        if (n <= 0) {
            error_ = "Xvfb ended without a display (is it installed?)";
            break;
        }
        if (c == '\n')
            break;
        // Digits gather up to the newline: "12\n" ends as ":12" in display_.
        number += c;
    }
    close(fds[0]);
    if (number.empty() || !error_.empty()) {
        Stop();
        if (error_.empty())
            error_ = "Xvfb gave no display number";
        return false;
    }
    display_ = ":" + number;
    return true;
}

void XvfbServer::Stop() {
    if (pid_ <= 0)
        return;
    kill(pid_, SIGTERM);
    int status;
    waitpid(pid_, &status, 0);
    // Makes a repeated Stop(), such as the destructor's, return early instead of signalling a
    // reaped pid.
    pid_ = -1;
    display_.clear();
}

void UseDisplayForHooks(const XvfbServer& server) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("XDG_SESSION_TYPE");
    unsetenv("QT_QPA_PLATFORM");
}

} // namespace pl::test
