#pragma once
// Test helpers for everything that meets the virtual mouse: a temporary directory, a spawned
// pointlark-virtual-mouse driven through its standard input, and a window handle that records
// what the device module posts.
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window_handle.h"

namespace pl::test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes name with the given text and returns its path.
    std::string Write(const std::string& name, const std::string& text) const;

  private:
    std::string path_;
};

// The build's directory of run-time files (libKestrun.so, pointlark-virtual-mouse, Data.ini ...).
std::string BinDirectory();

// Runs a program to its end with the test's environment; its standard output and error together.
struct ProgramResult {
    int exitCode = -1;
    std::string output;
};
ProgramResult RunProgram(const std::vector<std::string>& argv);

struct VirtualMouseOptions {
    std::string socket;   // required
    std::string ini;      // empty: the program's default (Data.ini beside it)
    std::string log;      // empty: no transfer log
    std::string firmware; // "HH.LL"; empty: from the ini
};

class VirtualMouseProcess {
  public:
    VirtualMouseProcess() = default;
    ~VirtualMouseProcess(); // quits the mouse if it still runs
    VirtualMouseProcess(const VirtualMouseProcess&) = delete;
    VirtualMouseProcess& operator=(const VirtualMouseProcess&) = delete;

    // Spawns the mouse and waits until it listens. False (with the reason in error()) otherwise.
    bool Start(const VirtualMouseOptions& options);
    // Sends one command line and returns the mouse's answer line ("ok dpi 4", JSON for "state").
    std::string Command(const std::string& line);
    // The mouse's state: one JSON object as text.
    std::string State() { return Command("state"); }
    // "quit" and wait for the process; returns its exit status (-1 when it did not end).
    int Stop();
    // Closes the mouse's standard input (end of input) and waits; returns its exit status.
    int CloseInput();
    // Sends a signal and waits for the process; returns its exit status (-1 when it did not end).
    int Signal(int sig);

    bool running() const { return pid_ > 0; }
    const std::string& socketPath() const { return options_.socket; }
    const std::string& error() const { return error_; }
    // The --log file's lines so far.
    std::vector<std::string> LogLines() const;

  private:
    bool ReadLine(std::string* line, int timeoutMs);
    int Wait(int timeoutMs);

    VirtualMouseOptions options_;
    pid_t pid_ = -1;
    int toMouse_ = -1;
    int fromMouse_ = -1;
    std::string buffer_;
    std::string error_;
};

// A window handle whose post records (msg, wparam, lparam), safe from any thread.
class MessageRecorder {
  public:
    struct Posted {
        unsigned msg;
        uintptr_t wparam;
        intptr_t lparam;
        bool operator==(const Posted&) const = default;
    };

    MessageRecorder();
    const PlWindowHandle* handle() const { return &handle_; }
    // Waits until a message equal to expected has been posted (and removes it and all before it).
    bool WaitFor(const Posted& expected, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    std::vector<Posted> Take();

  private:
    static void Post(void* context, unsigned msg, uintptr_t wparam, intptr_t lparam);

    PlWindowHandle handle_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<Posted> posted_;
};

} // namespace pl::test
