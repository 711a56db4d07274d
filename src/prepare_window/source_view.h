#pragma once

#include <QImage>
#include <QWidget>

#include "picture/grey_picture.h"

namespace tavrik {

// The picture being prepared, as read, scaled to fit the widget with its
// shape kept; it takes what room the window leaves it.
class SourceView : public QWidget {
public:
    explicit SourceView(QWidget* parent = nullptr);

    void Show(const GreyPicture& picture);
    // Where the picture lies in the widget.
    QRectF Shown() const;

    QSize sizeHint() const override { return {320, 240}; }
    QSize minimumSizeHint() const override { return {84, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Scale();

    QImage picture_;
    QImage scaled_;  // worked out once for each size, not at every paint
};

}  // namespace tavrik
