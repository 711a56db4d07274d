#include "gui/message_box.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QMessageBox>

#include "support/modal.h"

namespace tavrik {
namespace {

TEST(ErrorBox, IsAnApplicationModalStopBoxWithOneOkAndPlainText) {
    const ErrorBox report{"Tavrik", "Cannot open file \"/tmp/<b>x</b>.txt\". No such file or directory."};
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QString caption, text;
    Qt::TextFormat format = Qt::AutoText;
    Qt::WindowModality modality = Qt::NonModal;
    QList<QAbstractButton*> buttons;
    QMessageBox::StandardButton okButton = QMessageBox::NoButton;
    test::WhenShown<QMessageBox>([&](QMessageBox& box) {
        icon = box.icon();
        caption = box.windowTitle();
        text = box.text();
        format = box.textFormat();
        modality = box.windowModality();
        buttons = box.buttons();
        if (buttons.size() == 1) okButton = box.standardButton(buttons.front());
        box.accept();
    });
    ShowErrorBox(report, nullptr);
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(caption.toStdString(), report.Caption);
    EXPECT_EQ(text.toStdString(), report.Text);
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_EQ(buttons.size(), 1);
    EXPECT_EQ(okButton, QMessageBox::Ok);
}

}  // namespace
}  // namespace tavrik
