// Pictures of both pages for a person to look at (build/screenshots/): the performance page,
// and the lighting page once for each combination of setting groups its effects show.
#include "tests/settings/pages_fixture.h"

namespace pl {
namespace {

TEST_F(PagesTest, PerformancePageScreenshot) {
    Start();
    ShowPerformance();
    ProcessEvents(20);
    EXPECT_FALSE(SaveScreenshot(wnd->GetWidget(), QStringLiteral("performance_page")).isEmpty());
    // Fewer stages in use, another current stage, the lift-off slider shown.
    P().dpiStage = 2;
    P().dpiStageCount = 6;
    P().liftOffSwitch = 1;
    P().liftOffLevel = 4;
    Perf().ShowProfile();
    ProcessEvents(20);
    EXPECT_FALSE(SaveScreenshot(wnd->GetWidget(), QStringLiteral("performance_page_6_stages")).isEmpty());
}

TEST_F(PagesTest, LightPageScreenshotPerGroupCombination) {
    Start();
    ShowLight();
    // One effect of each distinct set of groups.
    for (int mode : {0, 1, 2, 3, 6, 9, 11}) {
        Click(C(QString::asprintf("light_mode_option_%d", mode + 1)));
        ASSERT_EQ(P().lightMode, mode);
        ProcessEvents(10);
        EXPECT_FALSE(
            SaveScreenshot(wnd->GetWidget(), QStringLiteral("light_page_effect_%1").arg(mode)).isEmpty());
    }
}

} // namespace
} // namespace pl
