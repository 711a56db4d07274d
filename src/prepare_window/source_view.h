#pragma once

#include <QImage>
#include <QWidget>

#include "picture/grey_picture.h"
#include "picture/resample.h"

namespace tavrik {

// The picture being prepared, turned and mirrored as the dots take it, scaled
// to fit the widget with its shape kept, and the part of it that lands on the
// display framed; it takes what room the window leaves it.
class SourceView : public QWidget {
public:
    explicit SourceView(QWidget* parent = nullptr);

    void Show(const GreyPicture& picture);
    // The picture turned as `orientation` says, the display's dots where `placement` puts them.
    void Frame(Orientation orientation, Placement placement);
    // The display's dots, in the widget's coordinates.
    QRectF Framed() const;
    // Where the picture lies in the widget.
    QRectF Shown() const;

    QSize sizeHint() const override { return {320, 240}; }
    QSize minimumSizeHint() const override { return {84, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Scale();
    void Orient();

    GreyPicture read_;
    Orientation orientation_;
    Placement placement_;
    QImage picture_;  // read_ as orientation_ turns it
    QImage scaled_;   // worked out once for each size, not at every paint
};

}  // namespace tavrik
