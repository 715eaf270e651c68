#pragma once
// A private X server for tests: Xvfb on a display number it picks itself (-displayfd), stopped
// with the object. Never a display the test did not start.
#include <string>
#include <sys/types.h>

namespace pl::test {

class XvfbServer {
  public:
    XvfbServer() = default;
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts the server and waits until it accepts clients; false (with Error()) when it cannot.
    bool Start();
    void Stop();
    // ":N", for DISPLAY.
    const std::string& Display() const { return display_; }
    const std::string& Error() const { return error_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};

// Points this process at the server for X clients, and makes sure nothing names another
// window system: a system-wide hook is only chosen on X.
void UseDisplayForHooks(const XvfbServer& server);

} // namespace pl::test
