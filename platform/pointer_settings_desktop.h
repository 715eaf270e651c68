#pragma once
// Pointer settings of Linux desktops. GNOME-like desktops keep them in gsettings; the values of
// a profile are mapped onto the keys that exist there. Other desktops get a debug trace only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pointer_settings.h"

namespace pl {

// Runs a program with an argument vector (argv[0] looked up in PATH, no shell) and returns its
// exit status, or -1 when it could not be started or did not exit normally.
int RunProgram(const std::vector<std::string>& argv);

// Whether an executable of this name is found in the directories of PATH.
bool ProgramInPath(std::string_view name);

// GNOME, Unity and Ubuntu sessions (XDG_CURRENT_DESKTOP names one of them, e.g. "ubuntu:GNOME").
bool IsGnomeLikeDesktop(std::string_view xdgCurrentDesktop);

// System pointer speed 1..20 (10 is the neutral middle) as the GNOME speed -1..1.
double GnomeSpeedOfSystemSpeed(int speed);

class GnomePointerSettings final : public IPointerSettings {
  public:
    using Runner = std::function<int(const std::vector<std::string>&)>;
    explicit GnomePointerSettings(Runner runner = RunProgram) : run_(std::move(runner)) {}

    void SetDoubleClickTime(int ms) override;
    void SetMouseAcceleration(int t1, int t2, int accel) override;
    void SetMouseSpeed(int speed) override;
    void SetWheelScrollLines(int lines) override; // GNOME has no such setting: traced only

  private:
    void Set(const char* key, const std::string& value);
    Runner run_;
};

// Desktops without settings we know how to change: every call is only traced.
class TracingPointerSettings final : public IPointerSettings {
  public:
    void SetDoubleClickTime(int ms) override;
    void SetMouseAcceleration(int t1, int t2, int accel) override;
    void SetMouseSpeed(int speed) override;
    void SetWheelScrollLines(int lines) override;
};

} // namespace pl
