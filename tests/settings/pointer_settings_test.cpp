/*
 * Checks how pointer settings in a profile become system settings. ApplyPointerSettings compares
 * the current profile with the one applied before and sends the differences to a pointer-settings
 * object; here a recorder keeps them as text. The desktop half tests the GNOME version, which
 * turns such calls into gsettings commands, along with the helpers that recognise the desktop, run
 * a program and find it in the path. No test here changes the settings of the machine it runs on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/pointer_settings.h"
#include "platform/pointer_settings_desktop.h"
#include "settings/pointer_apply.h"
#include "storage/profile_defaults.h"

using namespace pl;

namespace {
// Zeroing first gives a known value to whatever fields the defaults leave alone, so two new
// profiles compare equal.
ProfileData NewProfile() {
    ProfileData p;
    std::memset(&p, 0, sizeof p);
    ApplyProfileDefaults(p, 3325);
    return p;
}

// A fresh recorder for each call, so the result holds the calls of this one comparison, in order.
std::vector<std::string> Apply(const ProfileData& current, const ProfileData& applied) {
    RecordingPointerSettings rec;
    ApplyPointerSettings(current, applied, rec);
    return rec.calls;
}
} // namespace

// Level 0 and levels outside 0 to 11 fall back to speed 10, the same as level 6.
TEST(PointerSpeedTable, LevelsAndFallback) {
    const int expected[12] = {10, 1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20};
    for (int level = 0; level <= 11; ++level)
        EXPECT_EQ(PointerSpeedTable(level), expected[level]) << level;
    EXPECT_EQ(PointerSpeedTable(12), 10);
    EXPECT_EQ(PointerSpeedTable(-3), 10);
}

TEST(ApplyPointerSettings, ChangesOnlyWhatDiffers) {
    const ProfileData applied = NewProfile();
    ProfileData p = applied;
    EXPECT_TRUE(Apply(p, applied).empty());

    p.doubleClickSpeed = 0;
    EXPECT_EQ(Apply(p, applied), (std::vector<std::string>{"double_click 900"}));
    p = applied;
    p.doubleClickSpeed = 4;
    EXPECT_EQ(Apply(p, applied), (std::vector<std::string>{"double_click 620"}));
    EXPECT_EQ(DoubleClickTimeOf(5), 550);

    p = applied;
    p.scrollByPage = 1;
    // Scrolling by page is sent as -1 in place of a number of lines.
    EXPECT_EQ(Apply(p, applied), (std::vector<std::string>{"wheel -1"}));
    p = applied;
    p.scrollLines = 7;
    EXPECT_EQ(Apply(p, applied), (std::vector<std::string>{"wheel 7"}));

    p = applied;
    p.enhancePrecision = 1;
    // Precision and speed go out as a pair: a change to either one sends both calls.
    EXPECT_EQ(Apply(p, applied), (std::vector<std::string>{"mouse 1 6 10", "speed 10"}));
    p = applied;
    p.pointerSpeed = 12;
    // Level 12 is past the table, so the fallback speed of 10 is sent.
    EXPECT_EQ(Apply(p, applied), (std::vector<std::string>{"mouse 0 0 0", "speed 10"}));

    // Everything at once, in the fixed order.
    p.doubleClickSpeed = 5 + 1;
    p.pointerSpeed = 11;
    p.enhancePrecision = 1;
    p.scrollLines = 1;
    EXPECT_EQ(Apply(p, applied),
              (std::vector<std::string>{"double_click 480", "mouse 1 6 10", "speed 20", "wheel 1"}));
}

TEST(DesktopPointerSettings, GnomeLikeDesktops) {
    for (const char* d : {"GNOME", "ubuntu:GNOME", "Unity", "GNOME-Classic:GNOME", "pop:GNOME"})
        EXPECT_TRUE(IsGnomeLikeDesktop(d)) << d;
    for (const char* d : {"", "KDE", "XFCE", "LXQt", "sway"})
        EXPECT_FALSE(IsGnomeLikeDesktop(d)) << d;
}

TEST(DesktopPointerSettings, GnomeKeysAndValues) {
    std::vector<std::vector<std::string>> runs;
    // The runner notes the command line and reports success, so gsettings is not started.
    GnomePointerSettings g([&](const std::vector<std::string>& argv) {
        runs.push_back(argv);
        return 0;
    });
    g.SetDoubleClickTime(550);
    g.SetMouseAcceleration(1, 6, 10);
    g.SetMouseAcceleration(0, 0, 0);
    // Speeds 1 to 20 map to (speed - 10) / 10, so 1 gives -0.90 and 10 is neutral.
    g.SetMouseSpeed(1);
    g.SetMouseSpeed(10);
    g.SetMouseSpeed(20);
    g.SetWheelScrollLines(3); // no such key: nothing is run
    const std::string s = "org.gnome.desktop.peripherals.mouse";
    const std::vector<std::vector<std::string>> expected = {
        {"gsettings", "set", s, "double-click", "550"},
        {"gsettings", "set", s, "accel-profile", "adaptive"},
        {"gsettings", "set", s, "accel-profile", "flat"},
        {"gsettings", "set", s, "speed", "-0.90"},
        {"gsettings", "set", s, "speed", "0.00"},
        {"gsettings", "set", s, "speed", "1.00"},
    };
    EXPECT_EQ(runs, expected);
}

TEST(DesktopPointerSettings, ProgramsRunWithoutAShell) {
    // Arguments reach the program as they stand: a shell would split or interpret them.
    EXPECT_EQ(RunProgram({"test", "a b;c", "=", "a b;c"}), 0);
    EXPECT_EQ(RunProgram({"test", "$(false)", "=", "$(false)"}), 0);
    // The program's own exit status comes back; -1 means that nothing could be started.
    EXPECT_EQ(RunProgram({"false"}), 1);
    EXPECT_EQ(RunProgram({"no-such-program-pointlark"}), -1);
    EXPECT_EQ(RunProgram({}), -1);
    EXPECT_TRUE(ProgramInPath("sh"));
    EXPECT_FALSE(ProgramInPath("no-such-program-pointlark"));
    // A path is not a name to look up, so it is refused even where the file exists.
    EXPECT_FALSE(ProgramInPath("/bin/sh"));
}
