// The rules of the performance and lighting pages, without a window.
#include <gtest/gtest.h>

#include <climits>

#include "settings/page_rules.h"
#include "storage/profile_record.h"

namespace pl {
namespace {

// A count from 1 to 8 is taken, and the stage, counted from 0, is limited to the last one in use:
// stage 40 with count 2 becomes 1. Counts 0 and 9 return false and leave both fields alone.
TEST(PageRules, StageCountKeepsTheCurrentStageInUse) {
    const struct {
        int stage, count;
        bool taken;
        int stageAfter, countAfter;
    } cases[] = {
        {5, 3, true, 2, 3},  {2, 8, true, 2, 8},  {0, 1, true, 0, 1},  {7, 1, true, 0, 1},
        {4, 0, false, 4, 6}, {4, 9, false, 4, 6}, {40, 2, true, 1, 2},
    };
    for (const auto& c : cases) {
        ProfileData p{};
        p.dpiStage = c.stage;
        p.dpiStageCount = 6;
        EXPECT_EQ(SetDpiStageCount(p, c.count), c.taken) << c.stage << "/" << c.count;
        EXPECT_EQ(p.dpiStage, c.stageAfter) << c.stage << "/" << c.count;
        EXPECT_EQ(p.dpiStageCount, c.countAfter) << c.stage << "/" << c.count;
    }
}

// Foreign values, to the ends of their types, show as the nearest valid one.
TEST(PageRules, ShownValuesStayInsideTheControls) {
    ProfileData p{};
    p.dpiStageCount = 0, p.dpiStage = INT_MAX, p.reportRate = INT_MIN, p.lightMode = INT_MAX;
    p.lightColorMode = -1;
    EXPECT_EQ(ShownStageCount(p), 1);
    // The limit comes from the shown count, not the stored one: count 0 shows as 1, which leaves
    // stage 0 as the only choice.
    EXPECT_EQ(ShownDpiStage(p), 0);
    EXPECT_EQ(ShownReportRate(p), 0);
    EXPECT_EQ(ShownLightMode(p), 11);
    EXPECT_EQ(ShownLightColorMode(p), 0);
    p.dpiStageCount = 255, p.dpiStage = 5, p.reportRate = 4, p.lightMode = -7, p.lightColorMode = 2;
    EXPECT_EQ(ShownStageCount(p), 8);
    EXPECT_EQ(ShownDpiStage(p), 5);
    EXPECT_EQ(ShownReportRate(p), 3);
    EXPECT_EQ(ShownLightMode(p), 0);
    EXPECT_EQ(ShownLightColorMode(p), 1);
    // LightGroupsOf does not limit its argument. Outside 0 to 11 it gives no groups, so a caller
    // with a stored mode needs ShownLightMode first.
    for (int mode : {-1, 12, INT_MIN}) {
        const LightGroups g = LightGroupsOf(mode);
        EXPECT_FALSE(g.brightness || g.breathing || g.color || g.length) << mode;
    }
}

} // namespace
} // namespace pl
