/*
 * Applies pointer settings on non-Windows desktops by running the gsettings command, or only
 * traces them. CreateSystemPointerSettings picks the implementation from the session name and the
 * presence of the tool. The GNOME setters turn each value into key and text and pass them through
 * Set to the injected runner, by default RunProgram. Failures end in the debug trace, as the
 * setters return nothing.
 */
#include "platform/pointer_settings_desktop.h"

#ifndef _WIN32

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdlib>

#include "platform/debug_output.h"

// POSIX leaves the declaration of environ to the program; it hands the child this process's
// environment.
extern char** environ;

namespace pl {

namespace {
constexpr const char* kMouseSchema = "org.gnome.desktop.peripherals.mouse";

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}
} // namespace

// Blocks until the child exits. The argument pointers borrow from argv, which outlives the call,
// and the list needs a closing null pointer.
int RunProgram(const std::vector<std::string>& argv) {
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
        return -1;
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again; giving up there would leave the child
    // unreaped.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Accepts bare names only. Empty PATH entries are skipped, and the regular-file test is needed
// because directories can pass the X_OK check too.
bool ProgramInPath(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos)
        return false;
    const char* path = std::getenv("PATH");
    if (!path)
        return false;
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        if (!dir.empty()) {
            const std::string full = dir + "/" + std::string(name);
            struct stat st {};
            if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
                return true;
        }
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return false;
}

// A case-insensitive substring search, so one matching part of a colon-separated list is enough.
bool IsGnomeLikeDesktop(std::string_view xdg) {
    const std::string s = Lower(xdg);
    return s.find("gnome") != std::string::npos || s.find("unity") != std::string::npos ||
           s.find("ubuntu") != std::string::npos;
}

// Speed 10 gives 0, 15 gives 0.5 and 1 gives -0.9; the clamp holds values outside the range, so 30
// still gives 1.
double GnomeSpeedOfSystemSpeed(int speed) {
    return std::clamp((speed - 10) / 10.0, -1.0, 1.0);
}

// The value travels as its own argument and no shell parses it, so it needs no shell quoting.
void GnomePointerSettings::Set(const char* key, const std::string& value) {
    const int rc = run_({"gsettings", "set", kMouseSchema, key, value});
    if (rc != 0)
        DebugOutput("gsettings set %s %s failed: %d\n", key, value.c_str(), rc);
}

void GnomePointerSettings::SetDoubleClickTime(int ms) {
    Set("double-click", std::to_string(ms));
}

// Only on or off survives: 1, 6, 10 becomes adaptive and 0, 0, 0 becomes flat, while the sizes of
// the thresholds are dropped.
void GnomePointerSettings::SetMouseAcceleration(int t1, int t2, int accel) {
    const bool on = t1 != 0 || t2 != 0 || accel != 0;
    Set("accel-profile", on ? "adaptive" : "flat");
}

void GnomePointerSettings::SetMouseSpeed(int speed) {
    char buf[32];
    // Locale-independent: gsettings parses a GVariant double, always with a decimal point.
    auto res =
        std::to_chars(buf, buf + sizeof buf, GnomeSpeedOfSystemSpeed(speed), std::chars_format::fixed, 2);
    // to_chars writes no terminating null, so the string is built from the end pointer; speed 15
    // is sent as 0.50.
    Set("speed", std::string(buf, res.ptr));
}

void GnomePointerSettings::SetWheelScrollLines(int lines) {
    DebugOutput("wheel scroll lines %d: no desktop setting\n", lines);
}

void TracingPointerSettings::SetDoubleClickTime(int ms) {
    DebugOutput("double-click time %d: no desktop setting\n", ms);
}
void TracingPointerSettings::SetMouseAcceleration(int t1, int t2, int accel) {
    DebugOutput("mouse acceleration %d %d %d: no desktop setting\n", t1, t2, accel);
}
void TracingPointerSettings::SetMouseSpeed(int speed) {
    DebugOutput("mouse speed %d: no desktop setting\n", speed);
}
void TracingPointerSettings::SetWheelScrollLines(int lines) {
    DebugOutput("wheel scroll lines %d: no desktop setting\n", lines);
}

std::unique_ptr<IPointerSettings> CreateSystemPointerSettings() {
    const char* xdg = std::getenv("XDG_CURRENT_DESKTOP");
    if (xdg && IsGnomeLikeDesktop(xdg) && ProgramInPath("gsettings"))
        return std::make_unique<GnomePointerSettings>();
    return std::make_unique<TracingPointerSettings>();
}

} // namespace pl

#endif // !_WIN32
