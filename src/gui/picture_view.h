#pragma once

#include <QImage>
#include <QWidget>

#include "toolkit/bmp.h"

namespace tavrik {

// Shows a picture stretched over the whole widget, proportions not kept. Each
// source pixel becomes a block of whole screen pixels (no smoothing), as a dot
// of the display would.
class PictureView : public QWidget {
public:
    explicit PictureView(QWidget* parent = nullptr);

    // Shows `bitmap` without copying it; it must live until the next call.
    void Show(const Bitmap& bitmap);
    const QImage& Image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace tavrik
