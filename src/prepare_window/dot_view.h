#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>
#include <functional>

#include "picture/halftone.h"

namespace tavrik {

// The 84 x 48 dots as the display shows them, dark on the display's light
// ground, each dot the largest whole number of screen pixels the view holds,
// so that it grows and shrinks with the window and every dot stays alike. The
// picture is moved by dragging it or by the arrow keys, a dot a press, and
// zoomed by the wheel or + and -. The focus is marked around the dots, in a
// margin of its own, never over them.
class DotView : public QWidget {
public:
    explicit DotView(QWidget* parent = nullptr);

    void Show(const DotBits& dots);
    // The dots drawn at the designed pitch, whatever the view's size.
    const QImage& Image() const { return image_; }
    // The dots as they are on the screen: at Pitch() device pixels a dot.
    const QImage& Shown();
    // Device pixels a dot takes on the screen now, its gap included: at least 1.
    int Pitch() const;
    // Where the dots' image lies in the view, in its own coordinates.
    QRect ShownRect();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

    // Dots the picture is to move right and down.
    std::function<void(int across, int down)> Moved;
    // Steps the picture is to grow (or shrink, below 0).
    std::function<void(int steps)> Zoomed;

    // Screen pixels a dot takes, its gap included, when there is room for it.
    static constexpr int kPitch = 5;
    // The least, in the window's pixels, when the screen leaves no more.
    static constexpr int kLeastPitch = 1;
    // Around the dots, where the focus is marked.
    static constexpr int kFocusMargin = 3;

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
    DotBits dots_{};
    QImage image_;
    QImage shown_;  // drawn again only when the pitch changes
    int shownPitch_ = 0;
    QPoint pressed_;  // where a drag began
    QPoint dragged_;  // the dots it has moved the picture so far
    bool dragging_ = false;
    int wheel_ = 0;  // eighths of a degree not yet a step
};

}  // namespace tavrik
