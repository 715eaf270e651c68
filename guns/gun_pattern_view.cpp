/*
 * Draws a recoil pattern in a Qt widget by mapping pattern units to pixels with one scale and one
 * origin. SetPattern stores the points and has Refit work out scale_ and origin_; resizeEvent
 * calls Refit again when the size changes. paintEvent reads both and layers background, grid,
 * starting point, path, dots and selection mark, later steps covering earlier ones. New points
 * must pass through Refit before the repaint, while a new colour or placeholder needs just the
 * repaint.
 */
#include "guns/gun_pattern_view.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QPalette>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <algorithm>
#include <cmath>

namespace pl {

namespace {
constexpr double kMargin = 22;    // pixels between the pattern and the edge
constexpr int kMinSpan = 24;      // pattern units always shown across, so a short pull is not blown up
constexpr double kMinGridPx = 18; // grid lines no closer than this
} // namespace

GunPatternView::GunPatternView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, true);
    setProperty("role", QStringLiteral("pattern"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Refit();
}

// The selection is brought into range before the comparison: with 10 points, bullet 11 becomes 0,
// no selection. paintEvent relies on this when it indexes points_ with selected_ - 1.
void GunPatternView::SetPattern(std::vector<PatternPoint> points, int selectedBullet) {
    if (selectedBullet < 0 || selectedBullet > static_cast<int>(points.size()))
        selectedBullet = 0;
    if (points == points_ && selectedBullet == selected_)
        return;
    points_ = std::move(points);
    selected_ = selectedBullet;
    Refit();
    update();
}

void GunPatternView::SetPlaceholder(const QString& text) {
    if (text == placeholder_)
        return;
    placeholder_ = text;
    update();
}

// slot is one of the colour members, handed in by the public setters. Storing an invalid QColor
// brings the palette fallback back, since the getters test validity on each call.
void GunPatternView::SetColor(QColor& slot, const QColor& c) {
    slot = c;
    update();
}

QColor GunPatternView::PathColor() const {
    return pathColor_.isValid() ? pathColor_ : palette().color(QPalette::Highlight);
}
QColor GunPatternView::DotColor() const {
    return dotColor_.isValid() ? dotColor_ : palette().color(QPalette::WindowText);
}
QColor GunPatternView::MarkColor() const {
    return markColor_.isValid() ? markColor_ : palette().color(QPalette::BrightText);
}
QColor GunPatternView::GridColor() const {
    return gridColor_.isValid() ? gridColor_ : palette().color(QPalette::Mid);
}
QColor GunPatternView::TextColor() const {
    return textColor_.isValid() ? textColor_ : palette().color(QPalette::PlaceholderText);
}

QColor GunPatternView::LabelBackColor() const {
    return labelBackColor_.isValid() ? labelBackColor_ : palette().color(QPalette::Base);
}

void GunPatternView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    Refit();
}

// Fits the starting point and every point into the widget, the same scale on both axes, the
// pattern's box centred.
void GunPatternView::Refit() {
    // Beginning at 0 keeps the starting point inside the box even when the bullets all lie to one
    // side of it.
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (const PatternPoint& p : points_) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const double spanX = std::max(maxX - minX, kMinSpan);
    const double spanY = std::max(maxY - minY, kMinSpan);
    // At least 1 pixel, so a widget smaller than its margins still gets a positive scale.
    const double w = std::max(1.0, width() - 2 * kMargin);
    const double h = std::max(1.0, height() - 2 * kMargin);
    // The tighter axis decides. A 240 x 300 widget leaves 196 x 256 pixels; a box from (0, 0) to
    // (10, 40) has spans 24 and 40, so the scale is min(8.17, 6.4) = 6.4. The origin becomes (88,
    // 22) and (10, 40) lands at (152, 278).
    scale_ = std::min(w / spanX, h / spanY);
    const double cx = (minX + maxX) / 2.0;
    const double cy = (minY + maxY) / 2.0;
    origin_ = QPointF(width() / 2.0 - cx * scale_, height() / 2.0 - cy * scale_);
}

QPointF GunPatternView::MapPoint(PatternPoint p) const {
    return origin_ + QPointF(p.x, p.y) * scale_;
}

void GunPatternView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QStyleOption opt;
    opt.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &painter, this);
    painter.setRenderHint(QPainter::Antialiasing, true);

    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setClipRect(area);

    // Grid in whole pattern units, lines at least kMinGridPx apart, through the starting point.
    int gridStep = 5;
    // Takes the first step that is wide enough: at scale 1, 5 and 10 fall short of 18 pixels and
    // 20 is used.
    for (int s : {5, 10, 20, 25, 50, 100, 200, 500, 1000})
        if (s * scale_ >= kMinGridPx) {
            gridStep = s;
            break;
        }
    const double stepPx = gridStep * scale_;
    QColor grid = GridColor();
    painter.setPen(QPen(grid, 1));
    // The remainder is the first line's position that makes a later one hit the origin: origin 88
    // and step 32 give 24, 56, 88.
    for (double x = std::fmod(origin_.x(), stepPx); x < width(); x += stepPx)
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    for (double y = std::fmod(origin_.y(), stepPx); y < height(); y += stepPx)
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));

    // The starting point: a small cross-hair.
    QColor text = TextColor();
    painter.setPen(QPen(text, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(origin_, 5, 5);
    painter.drawLine(origin_ - QPointF(9, 0), origin_ + QPointF(9, 0));
    painter.drawLine(origin_ - QPointF(0, 9), origin_ + QPointF(0, 9));

    if (points_.empty()) {
        if (!placeholder_.isEmpty()) {
            painter.setPen(text);
            QRectF box = area.adjusted(12, 0, -12, -16);
            // Without points Refit puts the origin at the widget's centre; 16 pixels below it the
            // text clears the cross-hair, which reaches 9.
            box.setTop(origin_.y() + 16);
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, placeholder_);
        }
        return;
    }

    // The path, from the starting point through every bullet.
    QPainterPath path(origin_);
    for (const PatternPoint& p : points_)
        path.lineTo(MapPoint(p));
    QColor line = PathColor();
    line.setAlphaF(line.alphaF() * 0.75);
    painter.setPen(QPen(line, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);

    // One dot per bullet; the later bullets a little larger, so the direction reads at a glance.
    const QColor dot = DotColor();
    painter.setPen(Qt::NoPen);
    painter.setBrush(dot);
    const int n = static_cast<int>(points_.size());
    for (int i = 0; i < n; ++i) {
        // The radius grows evenly from 2.5 to 3.5, for three bullets 2.5, 3 and 3.5. A single
        // bullet is kept apart because n - 1 would be a zero divisor.
        const double r = 2.5 + (n > 1 ? 1.0 * i / (n - 1) : 0);
        painter.drawEllipse(MapPoint(points_[i]), r, r);
    }

    if (selected_ > 0) {
        const QPointF at = MapPoint(points_[selected_ - 1]);
        const QColor mark = MarkColor();
        painter.setBrush(mark);
        painter.drawEllipse(at, 4.5, 4.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(mark, 2));
        painter.drawEllipse(at, 8.5, 8.5);
        // The bullet's number beside the mark: on the side (right, left, above, below) where it
        // covers the fewest dots and stays inside.
        const QString label = QString::number(selected_);
        const QFontMetricsF fm(font());
        const QSizeF size(fm.horizontalAdvance(label) + 6, fm.ascent() + fm.descent() + 2);
        const QPointF offsets[] = {{12, -size.height() / 2},
                                   {-12 - size.width(), -size.height() / 2},
                                   {-size.width() / 2, -12 - size.height()},
                                   {-size.width() / 2, 12}};
        QRectF box;
        int best = -1;
        for (const QPointF& o : offsets) {
            // Leaving the area costs 1000, more than the dots of a pattern with fewer points can
            // add up to, so staying inside comes first. The strict comparison below lets the
            // earlier side win a tie. The selected dot itself is not counted, being 8 pixels
            // outside even the widened box.
            const QRectF candidate(at + o, size);
            int covered = area.contains(candidate) ? 0 : 1000;
            for (const PatternPoint& p : points_)
                covered += candidate.adjusted(-4, -4, 4, 4).contains(MapPoint(p)) ? 1 : 0;
            if (best < 0 || covered < best) {
                best = covered;
                box = candidate;
            }
        }
        // drawText takes the baseline, hence the ascent; 3 and 1 are half of the padding added to
        // size.
        const QPointF textAt(box.left() + 3, box.top() + 1 + fm.ascent());
        painter.setPen(Qt::NoPen);
        painter.setBrush(LabelBackColor());
        painter.drawRoundedRect(box, 4, 4);
        painter.setPen(mark);
        painter.drawText(textAt, label);
    }
}

} // namespace pl
