#pragma once
// The rules behind the performance and lighting pages that decide what happens to a profile or
// what is shown of it (no Qt): the pages show them.
#include <cstdint>

namespace pl {

struct ProfileData;

// Which groups of settings a lighting effect shows (an effect outside 0..11 shows none).
struct LightGroups {
    bool brightness, breathing, color, length;
};
LightGroups LightGroupsOf(int lightMode);

// The number of DPI stages in use becomes count (1..8); a current stage beyond them moves to the
// last one in use. False (and nothing changed) for a count outside 1..8.
bool SetDpiStageCount(ProfileData& p, int count);

// What the controls show of stored values outside their ranges (a foreign or damaged profile):
// the nearest valid one. The profile keeps the stored value until the user changes the control.
int ShownStageCount(const ProfileData& p);     // 1..8
int ShownDpiStage(const ProfileData& p);       // 0..ShownStageCount - 1
int ShownReportRate(const ProfileData& p);     // 0..3
int ShownLightMode(const ProfileData& p);      // 0..11
int ShownLightColorMode(const ProfileData& p); // 0..1

} // namespace pl
