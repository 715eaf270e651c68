// The picture of a pattern on its own: themed colours and where the points land.
#include "guns/gun_pattern_view.h"

#include <QtCore/QRectF>
#include <gtest/gtest.h>

#include "ui/testing/gui_test_base.h"

namespace pl {
namespace {

class GunPatternViewTest : public ui::test::GuiTestBase {};

TEST_F(GunPatternViewTest, ColoursComeFromTheTheme) {
    GunPatternView view;
    view.ensurePolished();
    EXPECT_EQ(view.PathColor(), QColor(0x18, 0xc8, 0xff));
    EXPECT_EQ(view.MarkColor(), QColor(0xff, 0xb5, 0x47));
    EXPECT_NE(view.DotColor(), view.MarkColor());
}

TEST_F(GunPatternViewTest, EveryPointFitsAndKeepsItsDirection) {
    GunPatternView view;
    view.resize(240, 320);
    // A long downward pull drifting left, then right: the box is much taller than wide.
    std::vector<PatternPoint> points;
    PatternPoint at;
    for (int i = 0; i < 30; ++i) {
        at.x += i < 15 ? -3 : 4;
        at.y += 12;
        points.push_back(at);
    }
    view.SetPattern(points, 30);
    EXPECT_EQ(view.SelectedBullet(), 30);
    SaveScreenshot(&view, QStringLiteral("gun_pattern_view_long"));
    const QRectF inside = QRectF(view.rect()).adjusted(4, 4, -4, -4);
    const QPointF start = view.MapPoint({});
    EXPECT_TRUE(inside.contains(start));
    for (const PatternPoint& p : points)
        EXPECT_TRUE(inside.contains(view.MapPoint(p))) << p.x << "," << p.y;
    // Down is down on the screen, and both axes use one scale.
    const QPointF down = view.MapPoint({0, 100}) - start;
    const QPointF right = view.MapPoint({100, 0}) - start;
    EXPECT_GT(down.y(), 0);
    EXPECT_DOUBLE_EQ(down.y(), right.x());

    // A mark past the points is no mark; a short pattern is not blown up to the whole widget.
    view.SetPattern({{1, 1}, {2, 2}}, 5);
    EXPECT_EQ(view.SelectedBullet(), 0);
    const QPointF two = view.MapPoint({2, 2}) - view.MapPoint({});
    EXPECT_LT(two.y(), view.height() / 10.0);
    SaveScreenshot(&view, QStringLiteral("gun_pattern_view_short"));
}

} // namespace
} // namespace pl
