#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>
#include <functional>

#include "picture/halftone.h"

namespace tavrik {

// The 84 x 48 dots as the display shows them, each dot at its pitch, dark on
// the display's light ground. The picture is moved by dragging it or by the
// arrow keys, a dot a press, and zoomed by the wheel or + and -.
class DotView : public QWidget {
public:
    explicit DotView(QWidget* parent = nullptr);

    void Show(const DotBits& dots);
    const QImage& Image() const { return image_; }

    // Dots the picture is to move right and down.
    std::function<void(int across, int down)> Moved;
    // Steps the picture is to grow (or shrink, below 0).
    std::function<void(int steps)> Zoomed;

    // Screen pixels a dot takes, its gap included.
    static constexpr int kPitch = 5;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QImage image_;
    QPoint pressed_;  // where a drag began
    QPoint dragged_;  // the dots it has moved the picture so far
    bool dragging_ = false;
    int wheel_ = 0;  // eighths of a degree not yet a step
};

}  // namespace tavrik
