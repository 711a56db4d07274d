#include "prepare_window/dot_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <cmath>

#include "preview/display_picture.h"
#include "preview/dot_raster.h"

namespace tavrik {
namespace {

// A wheel's notch, in the eighths of a degree Qt gives.
constexpr int kNotch = 120;

QImage ImageOf(const RgbImage& drawn) {
    return QImage(drawn.Pixels.data(), drawn.Width, drawn.Height, qsizetype{drawn.Width} * 3, QImage::Format_RGB888)
        .copy();
}

}  // namespace

DotView::DotView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    Show(DotBits{});
    setFixedSize(image_.size());
}

void DotView::Show(const DotBits& dots) {
    DotPicture picture;
    for (int row = 0; row < kDisplayRows; ++row)
        for (int column = 0; column < kDisplayColumns; ++column)
            picture.Set(column, row,
                        dots[static_cast<std::size_t>(row) * kDisplayColumns + static_cast<std::size_t>(column)]);
    image_ = ImageOf(DrawPanels({{Panel{&picture}}}, kPitch));
    update();
}

void DotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
    if (!hasFocus()) return;
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

void DotView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left: Moved(-1, 0); break;
    case Qt::Key_Right: Moved(1, 0); break;
    case Qt::Key_Up: Moved(0, -1); break;
    case Qt::Key_Down: Moved(0, 1); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: Zoomed(1); break;  // + unshifted on many keyboards
    case Qt::Key_Minus: Zoomed(-1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void DotView::wheelEvent(QWheelEvent* event) {
    wheel_ += event->angleDelta().y();
    const int steps = wheel_ / kNotch;  // a touchpad gives a notch in pieces
    wheel_ -= steps * kNotch;
    if (steps != 0) Zoomed(steps);
    event->accept();
}

void DotView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    dragging_ = true;
    pressed_ = event->position().toPoint();
    dragged_ = {};
    setCursor(Qt::ClosedHandCursor);
}

void DotView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return QWidget::mouseMoveEvent(event);
    const QPoint moved = event->position().toPoint() - pressed_;
    const QPoint dots(static_cast<int>(std::lround(moved.x() / double{kPitch})),
                      static_cast<int>(std::lround(moved.y() / double{kPitch})));
    if (dots == dragged_) return;
    const QPoint step = dots - dragged_;
    dragged_ = dots;
    Moved(step.x(), step.y());
}

void DotView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
}

void DotView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void DotView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace tavrik
