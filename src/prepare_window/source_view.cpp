#include "prepare_window/source_view.h"

#include <QPainter>

namespace tavrik {

SourceView::SourceView(QWidget* parent) : QWidget(parent) {
    // Shrinks where the screen is small; the room a larger window gives goes to the dots.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
}

void SourceView::Show(const GreyPicture& picture) {
    picture_ =
        QImage(picture.Pixels.data(), picture.Width, picture.Height, picture.Width, QImage::Format_Grayscale8).copy();
    Scale();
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
}

}  // namespace tavrik
