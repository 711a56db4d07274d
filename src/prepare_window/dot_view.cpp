/*
 * Draws a grid of dots centred in the widget and turns keys, wheel and drags into calls of Moved
 * and Zoomed. It changes no dots in answer to input: the owner does that and hands the new ones to
 * Show, which has the next paint draw them again. Both callbacks must be set before input arrives,
 * since calling an empty std::function throws. A resize needs no handler, as painting asks for the
 * pitch anew.
 */
#include "prepare_window/dot_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "preview/display_picture.h"
#include "preview/dot_raster.h"

namespace tavrik {
namespace {

// A wheel's notch, in the eighths of a degree Qt gives.
constexpr int kNotch = 120;

// QImage only borrows the buffer it is given, so the copy must be made while `drawn` lives. The
// row length is passed because QImage otherwise takes rows as padded to 4 bytes: 5 pixels are 15
// bytes here, not 16.
QImage ImageOf(const RgbImage& drawn) {
    return QImage(drawn.Pixels.data(), drawn.Width, drawn.Height, qsizetype{drawn.Width} * 3, QImage::Format_RGB888)
        .copy();
}

QImage Drawn(const DotBits& dots, int pitch) {
    DotPicture picture;
    for (int row = 0; row < kDisplayRows; ++row)
        for (int column = 0; column < kDisplayColumns; ++column)
            picture.Set(column, row,
                        dots[static_cast<std::size_t>(row) * kDisplayColumns + static_cast<std::size_t>(column)]);
    return ImageOf(DrawPanels({{Panel{&picture}}}, pitch));
}

QSize DrawnSize(int pitch) {
    const PictureSize size = PanelsSize(1, 1, pitch);
    return {static_cast<int>(size.Width), static_cast<int>(size.Height)};
}

}  // namespace

DotView::DotView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    Show(DotBits{});
}

void DotView::Show(const DotBits& dots) {
    dots_ = dots;
    image_ = Drawn(dots_, kPitch);
    // Pitch() is at least 1, so 0 matches no pitch and forces Shown() to redraw even at an
    // unchanged size.
    shownPitch_ = 0;
    update();
}

QSize DotView::sizeHint() const { return DrawnSize(kPitch).grownBy(QMargins() + kFocusMargin); }

QSize DotView::minimumSizeHint() const { return DrawnSize(kLeastPitch).grownBy(QMargins() + kFocusMargin); }

// Takes the drawn size as growing in step with the pitch. Were it 84 pixels wide at pitch 1, a
// view 426 wide would leave 420 inside the margins: pitch 5 at ratio 1, and 7 (from 7.5) at ratio
// 1.5. The tighter direction decides.
int DotView::Pitch() const {
    const qreal ratio = devicePixelRatio();
    const QSize one = DrawnSize(1);
    const auto fits = [&](int length, int per) {
        return static_cast<int>(std::floor((length - 2 * kFocusMargin) * ratio / per));
    };
    return std::max(1, std::min(fits(width(), one.width()), fits(height(), one.height())));
}

const QImage& DotView::Shown() {
    if (const int pitch = Pitch(); pitch != shownPitch_) {
        shown_ = Drawn(dots_, pitch);
        // Makes one image pixel cover one device pixel, and gives ShownRect the size in window
        // pixels.
        shown_.setDevicePixelRatio(devicePixelRatio());
        shownPitch_ = pitch;
    }
    return shown_;
}

QRect DotView::ShownRect() {
    const QSizeF size = Shown().deviceIndependentSize();
    // Whole pixels of the window, so that no dot is cut between two.
    const QSize whole(static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
    return {QPoint((width() - whole.width()) / 2, (height() - whole.height()) / 2), whole};
}

void DotView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect dots = ShownRect();
    painter.drawImage(dots.topLeft(), Shown());
    if (!hasFocus()) return;
    // A line of the highlight colour in the margin, clear of the dots, in every theme.
    QPen pen(palette().color(QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen, 2 wide, is centred 2 pixels out, so it covers 1 to 3 and just fills kFocusMargin.
    painter.drawRect(QRectF(dots).adjusted(-2, -2, 2, 2));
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
    // Returns without accepting, so that keys such as Escape go on to the dialog.
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void DotView::wheelEvent(QWheelEvent* event) {
    wheel_ += event->angleDelta().y();
    const int steps = wheel_ / kNotch;  // a touchpad gives a notch in pieces
    // Division cuts toward zero, so the rest keeps its sign: 150 gives one step and leaves 30,
    // -150 gives -1 and leaves -30.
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
    // Measured from the press, not the last event, so that rounding never adds up: at pitch 5, 12
    // pixels are 2 dots and 13 are 3, which reports one more.
    const QPoint moved = event->position().toPoint() - pressed_;
    const double pitch = Pitch() / devicePixelRatio();  // window pixels a dot
    const QPoint dots(static_cast<int>(std::lround(moved.x() / pitch)),
                      static_cast<int>(std::lround(moved.y() / pitch)));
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
