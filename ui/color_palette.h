#pragma once
// The colour palette: a hue strip beside a saturation/value field. Dragging reports
// colorChanged at every move, releasing reports colorChangedButtonUp. Skins use it through the
// custom widget class "ColorPalette" (registered with the loader by InitToolkit).
#include <QtGui/QColor>
#include <QtWidgets/QWidget>
#include <cstdint>

namespace pl::ui {

class ColorPalette : public QWidget {
    Q_OBJECT
  public:
    explicit ColorPalette(QWidget* parent = nullptr);

    // 0xAARRGGBB. Setting it moves the markers and raises no signal; the value is kept exactly
    // as given (even where hue/saturation/value cannot express it, e.g. grey hue).
    void SetSelectColor(uint32_t argb);
    uint32_t GetSelectColor() const { return argb_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QRect HueStripRect() const; // widget coordinates, for tests and the look
    QRect FieldRect() const;

  signals:
    void colorChanged(uint32_t argb);
    void colorChangedButtonUp(uint32_t argb);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

  private:
    enum class Drag { None, Hue, Field };
    void PickAt(QPoint p);
    void RebuildField();

    uint32_t argb_ = 0xFFFF0000;
    float hue_ = 0, sat_ = 1, val_ = 1;
    Drag drag_ = Drag::None;
    QImage field_;
    float fieldHue_ = -1;
};

} // namespace pl::ui
