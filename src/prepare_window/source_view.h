#pragma once

#include <QImage>
#include <QWidget>

#include "picture/grey_picture.h"

namespace tavrik {

// The picture being prepared, as read, scaled to fit the widget with its
// shape kept.
class SourceView : public QWidget {
public:
    explicit SourceView(QWidget* parent = nullptr);

    void Show(const GreyPicture& picture);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Scale();

    QImage picture_;
    QImage scaled_;  // worked out once for each size, not at every paint
};

}  // namespace tavrik
