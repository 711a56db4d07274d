/*
 * Wraps a bitmap's pixels in a QImage and stretches it over the widget at each paint; an empty
 * bitmap leaves nothing to draw.
 */
#include "gui/picture_view.h"

#include <QPainter>

namespace tavrik {

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

void PictureView::Show(const Bitmap& bitmap) {
    // 0xAARRGGBB words are exactly QImage's ARGB32 layout.
    image_ = bitmap.Empty() ? QImage()
                            : QImage(reinterpret_cast<const uchar*>(bitmap.Pixels.data()), bitmap.Width, bitmap.Height,
                                     qsizetype{bitmap.Width} * 4, QImage::Format_ARGB32);
    // Only schedules a repaint, so the pixels are read later, in paintEvent().
    update();
}

void PictureView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(rect(), image_);
}

}  // namespace tavrik
