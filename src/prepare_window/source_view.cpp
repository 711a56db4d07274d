#include "prepare_window/source_view.h"

#include <QPainter>

namespace tavrik {

SourceView::SourceView(QWidget* parent) : QWidget(parent) {}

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

void SourceView::paintEvent(QPaintEvent*) {
    if (scaled_.isNull()) return;
    QPainter painter(this);
    const QSizeF shown = scaled_.deviceIndependentSize();
    painter.drawImage(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), scaled_);
}

}  // namespace tavrik
