#include "prepare_window/source_view.h"

#include <QPainter>
#include <QPen>

#include "display/geometry.h"

namespace tavrik {

SourceView::SourceView(QWidget* parent) : QWidget(parent) {
    // Shrinks where the screen is small; the room a larger window gives goes to the dots.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void SourceView::Show(const GreyPicture& picture) {
    read_ = picture;
    Orient();
}

void SourceView::Frame(Orientation orientation, Placement placement) {
    placement_ = placement;
    if (orientation.Rotation != orientation_.Rotation || orientation.Mirror != orientation_.Mirror) {
        orientation_ = orientation;
        Orient();
    }
    update();
}

void SourceView::Orient() {
    // Turned as the dots are, pixel for pixel, so that both show the same way up.
    const GreyPicture turned = Oriented(read_, orientation_);
    picture_ =
        QImage(turned.Pixels.data(), turned.Width, turned.Height, turned.Width, QImage::Format_Grayscale8).copy();
    Scale();
}

QRectF SourceView::Framed() const {
    if (picture_.isNull() || placement_.ScaleX <= 0 || placement_.ScaleY <= 0) return {};
    const QRectF shown = Shown();
    const double perPixelX = shown.width() / picture_.width(), perPixelY = shown.height() / picture_.height();
    // The display's corners in the turned picture's pixels, then in the widget's.
    const double left = -placement_.Left / placement_.ScaleX, top = -placement_.Top / placement_.ScaleY;
    const double width = kDisplayColumns / placement_.ScaleX, height = kDisplayRows / placement_.ScaleY;
    return {shown.left() + left * perPixelX, shown.top() + top * perPixelY, width * perPixelX, height * perPixelY};
}

void SourceView::resizeEvent(QResizeEvent*) { Scale(); }

void SourceView::Scale() {
    scaled_ = picture_.isNull()
                  ? QImage()
                  : picture_.scaled(size() * devicePixelRatio(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled_.setDevicePixelRatio(devicePixelRatio());
    update();
}

QRectF SourceView::Shown() const {
    const QSizeF shown = scaled_.deviceIndependentSize();
    return {QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown};
}

void SourceView::paintEvent(QPaintEvent*) {
    if (scaled_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(Shown().topLeft(), scaled_);
    // Light over dark, so that it shows on any picture.
    const QRectF framed = Framed();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, 3));
    painter.drawRect(framed);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    painter.drawRect(framed);
}

}  // namespace tavrik
