/*
 * Holds the page rules as plain functions of a mode number or a profile: a table of visible groups
 * per effect, one setter that keeps the stage within the count, and clamps that read without
 * writing back.
 */
#include "settings/page_rules.h"

#include <algorithm>

#include "storage/profile_record.h"

namespace pl {

LightGroups LightGroupsOf(int lightMode) {
    switch (lightMode) {
    case 1:
    case 5:
    case 8:
        return {true, false, true, false};
    case 2:
        return {false, true, true, false};
    case 3:
    case 4:
    case 10:
        return {true, true, false, false};
    case 6:
    case 7:
        return {false, false, true, true};
    case 9:
        return {true, true, true, false};
    case 11:
        return {true, false, false, false};
    default:
        return {false, false, false, false};
    }
}

bool SetDpiStageCount(ProfileData& p, int count) {
    if (count < 1 || count > 8)
        return false;
    p.dpiStageCount = static_cast<uint8_t>(count);
    // Stages count from 0: with stage 5 current, a count of 3 moves it to 2.
    if (p.dpiStage > count - 1)
        p.dpiStage = count - 1;
    return true;
}

int ShownStageCount(const ProfileData& p) {
    return std::clamp<int>(p.dpiStageCount, 1, 8);
}

int ShownDpiStage(const ProfileData& p) {
    // The limit uses the clamped count, so a stored count of 0 still gives the valid range 0..0.
    return std::clamp<int>(p.dpiStage, 0, ShownStageCount(p) - 1);
}

int ShownReportRate(const ProfileData& p) {
    return std::clamp<int>(p.reportRate, 0, 3);
}

int ShownLightMode(const ProfileData& p) {
    return std::clamp<int>(p.lightMode, 0, 11);
}

int ShownLightColorMode(const ProfileData& p) {
    return std::clamp<int>(p.lightColorMode, 0, 1);
}

} // namespace pl
