#pragma once
// The picture of a recoil pattern: the path the aim takes over the bullets shown (each bullet's
// x and y corrections added up from the starting point), one dot per bullet, the selected
// bullet marked. Its colours come from the theme (res/theme.qss sets the qproperty-* colours on
// [role="pattern"]); a colour the theme leaves unset falls back to a palette role.
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <vector>

#include "guns/gun_editing.h"

namespace pl {

class GunPatternView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor pathColor READ PathColor WRITE SetPathColor)
    Q_PROPERTY(QColor dotColor READ DotColor WRITE SetDotColor)
    Q_PROPERTY(QColor markColor READ MarkColor WRITE SetMarkColor)
    Q_PROPERTY(QColor gridColor READ GridColor WRITE SetGridColor)
    Q_PROPERTY(QColor textColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(QColor labelBackColor READ LabelBackColor WRITE SetLabelBackColor)

  public:
    explicit GunPatternView(QWidget* parent = nullptr);

    // The points to draw (bullet n is points[n - 1]) and the bullet to mark (1-based; 0: none).
    // Redraws when anything changed.
    void SetPattern(std::vector<PatternPoint> points, int selectedBullet);
    // Text shown instead of a picture when there are no points (no gun, a locked gun).
    void SetPlaceholder(const QString& text);

    const std::vector<PatternPoint>& Points() const { return points_; }
    int SelectedBullet() const { return selected_; }
    const QString& Placeholder() const { return placeholder_; }
    // Where a pattern point lands in the widget (for the look and tests of the mapping).
    QPointF MapPoint(PatternPoint p) const;

    QColor PathColor() const;
    QColor DotColor() const;
    QColor MarkColor() const;
    QColor GridColor() const;
    QColor TextColor() const;
    QColor LabelBackColor() const; // behind the selected bullet's number
    void SetPathColor(const QColor& c) { SetColor(pathColor_, c); }
    void SetDotColor(const QColor& c) { SetColor(dotColor_, c); }
    void SetMarkColor(const QColor& c) { SetColor(markColor_, c); }
    void SetGridColor(const QColor& c) { SetColor(gridColor_, c); }
    void SetTextColor(const QColor& c) { SetColor(textColor_, c); }
    void SetLabelBackColor(const QColor& c) { SetColor(labelBackColor_, c); }

    QSize sizeHint() const override { return {240, 300}; }
    QSize minimumSizeHint() const override { return {120, 120}; }

  protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    void SetColor(QColor& slot, const QColor& c);
    void Refit();

    std::vector<PatternPoint> points_;
    int selected_ = 0;
    QString placeholder_;
    QColor pathColor_, dotColor_, markColor_, gridColor_, textColor_, labelBackColor_;
    // Pattern units to pixels: a point p lands at origin_ + scale_ * p.
    QPointF origin_;
    double scale_ = 1;
};

} // namespace pl
