/*
 * Paints a hue strip beside a saturation/value field and turns mouse positions over either one
 * into a colour. The markers are drawn from hue_, sat_ and val_, while argb_ is what callers read:
 * SetSelectColor derives the first three from a given colour, and PickAt computes the colour from
 * them. A press decides which area a drag belongs to, moves stay with that area even outside it,
 * and the release ends it. The field's gradients are cached in an image that painting renews when
 * size or hue has changed.
 */
#include "ui/color_palette.h"

#include <QtGui/QLinearGradient>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <algorithm>
#include <cmath>

namespace pl::ui {
namespace {

constexpr int kStripWidth = 18;
constexpr int kGap = 12;
constexpr int kMargin = 6; // room for the markers at the edges
constexpr qreal kRadius = 6;

} // namespace

ColorPalette::ColorPalette(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setFocusPolicy(Qt::ClickFocus);
    SetSelectColor(argb_);
}

QSize ColorPalette::sizeHint() const {
    return {260, 200};
}
QSize ColorPalette::minimumSizeHint() const {
    return {120, 80};
}

QRect ColorPalette::HueStripRect() const {
    return QRect(width() - kMargin - kStripWidth, kMargin, kStripWidth, std::max(1, height() - 2 * kMargin));
}

QRect ColorPalette::FieldRect() const {
    return QRect(kMargin, kMargin, std::max(1, width() - 2 * kMargin - kStripWidth - kGap),
                 std::max(1, height() - 2 * kMargin));
}

void ColorPalette::SetSelectColor(uint32_t argb) {
    argb_ = argb;
    const QColor c = QColor::fromRgba(argb);
    const float h = c.hsvHueF();
    // hsvHueF is -1 for a colour without hue: 0xFF808080 leaves hue_ alone, sets sat_ to 0 and
    // val_ to about 0.5.
    if (h >= 0)
        hue_ = h; // grey keeps the hue the markers had
    // Black says nothing about saturation, so the marker keeps its column and just drops to the
    // bottom.
    if (c.valueF() > 0)
        sat_ = c.hsvSaturationF();
    val_ = c.valueF();
    update();
}

void ColorPalette::RebuildField() {
    const QRect r = FieldRect();
    // Saturation and value are not part of the image, so dragging inside the field reuses it.
    if (field_.size() == r.size() && fieldHue_ == hue_)
        return;
    field_ = QImage(r.size(), QImage::Format_ARGB32_Premultiplied);
    field_.fill(Qt::transparent);
    QPainter p(&field_);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(r.size())), kRadius, kRadius);
    p.setClipPath(clip);
    // The order of the three layers matters: pure hue, white fading out to the right, then black
    // growing downwards over both, so that the whole bottom edge is black.
    p.fillRect(field_.rect(), QColor::fromHsvF(hue_, 1, 1));
    QLinearGradient white(0, 0, r.width(), 0);
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(field_.rect(), white);
    QLinearGradient black(0, 0, 0, r.height());
    black.setColorAt(0, QColor(0, 0, 0, 0));
    black.setColorAt(1, Qt::black);
    p.fillRect(field_.rect(), black);
    fieldHue_ = hue_;
}

void ColorPalette::paintEvent(QPaintEvent*) {
    RebuildField();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect f = FieldRect();
    p.drawImage(f.topLeft(), field_);

    const QRect s = HueStripRect();
    QLinearGradient hue(0, s.top(), 0, s.bottom());
    for (int i = 0; i <= 6; ++i)
        hue.setColorAt(i / 6.0, QColor::fromHsvF(std::min(i / 6.0, 0.9999), 1, 1));
    p.setPen(Qt::NoPen);
    p.setBrush(hue);
    p.drawRoundedRect(s, kRadius, kRadius);

    // Markers: a ring on the field, a bar across the strip.
    const QPointF at(f.left() + sat_ * (f.width() - 1), f.top() + (1 - val_) * (f.height() - 1));
    p.setBrush(Qt::NoBrush);
    // A wider dark outline under the white one keeps the marker visible on light and dark colours
    // alike.
    p.setPen(QPen(QColor(0, 0, 0, 160), 3));
    p.drawEllipse(at, 6, 6);
    p.setPen(QPen(Qt::white, 2));
    p.drawEllipse(at, 6, 6);
    const qreal y = s.top() + hue_ * (s.height() - 1);
    const QRectF bar(s.left() - 3, y - 3, s.width() + 6, 6);
    p.setPen(QPen(QColor(0, 0, 0, 160), 3));
    p.drawRoundedRect(bar, 3, 3);
    p.setPen(QPen(Qt::white, 2));
    p.drawRoundedRect(bar, 3, 3);
}

// Positions are clamped to the area, so a drag beyond it holds the marker at the edge. In a field
// 201 pixels wide, 50 pixels from the left gives 50 / 200 = 0.25 saturation.
void ColorPalette::PickAt(QPoint pos) {
    if (drag_ == Drag::Hue) {
        const QRect s = HueStripRect();
        hue_ = std::clamp(float(pos.y() - s.top()) / float(std::max(1, s.height() - 1)), 0.0f, 0.9999f);
    } else if (drag_ == Drag::Field) {
        const QRect f = FieldRect();
        sat_ = std::clamp(float(pos.x() - f.left()) / float(std::max(1, f.width() - 1)), 0.0f, 1.0f);
        val_ = 1.0f - std::clamp(float(pos.y() - f.top()) / float(std::max(1, f.height() - 1)), 0.0f, 1.0f);
    } else {
        return;
    }
    // fromHsvF is given no alpha, so a picked colour is opaque whatever alpha SetSelectColor
    // received.
    argb_ = QColor::fromHsvF(hue_, sat_, val_).rgba();
    update();
}

void ColorPalette::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const QPoint pos = e->position().toPoint();
    // The grown areas also catch presses on markers that overhang an edge; 6 pixels from each side
    // just fill the 12 pixel gap without overlapping.
    if (HueStripRect().adjusted(-kMargin, -kMargin, kMargin, kMargin).contains(pos))
        drag_ = Drag::Hue;
    else if (FieldRect().adjusted(-kMargin, -kMargin, kMargin, kMargin).contains(pos))
        drag_ = Drag::Field;
    else
        return;
    PickAt(pos);
    emit colorChanged(argb_);
}

void ColorPalette::mouseMoveEvent(QMouseEvent* e) {
    if (drag_ == Drag::None || !(e->buttons() & Qt::LeftButton))
        return;
    PickAt(e->position().toPoint());
    emit colorChanged(argb_);
}

void ColorPalette::mouseReleaseEvent(QMouseEvent* e) {
    if (drag_ == Drag::None || e->button() != Qt::LeftButton)
        return;
    // The last position is taken before drag_ is reset, because PickAt ignores Drag::None.
    PickAt(e->position().toPoint());
    drag_ = Drag::None;
    emit colorChangedButtonUp(argb_);
}

void ColorPalette::resizeEvent(QResizeEvent*) {
    fieldHue_ = -1;
}

} // namespace pl::ui
