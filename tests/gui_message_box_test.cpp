/*
 * Shows the error box for real and answers it from a callback set up beforehand, then compares
 * what the callback recorded with the report.
 */
#include "gui/message_box.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QMessageBox>

#include "support/modal.h"

namespace tavrik {
namespace {

TEST(ErrorBox, IsAnApplicationModalStopBoxWithOneOkAndPlainText) {
    // The tags make this a text that Qt's automatic format could take for rich text, so the format
    // is checked too.
    const ErrorBox report{"Tavrik", "Cannot open file \"/tmp/<b>x</b>.txt\". No such file or directory."};
    test::SeenBox seen;
    test::WhenShown<QMessageBox>([&](QMessageBox& box) {
        seen = test::Seen(box);
        box.accept();
    });
    ShowErrorBox(report, nullptr);
    EXPECT_EQ(seen.Icon, QMessageBox::Critical);
    EXPECT_EQ(seen.Caption.toStdString(), report.Caption);
    EXPECT_EQ(seen.Text.toStdString(), report.Text);
    EXPECT_EQ(seen.Format, Qt::PlainText);
    EXPECT_EQ(seen.Modality, Qt::ApplicationModal);
    EXPECT_EQ(seen.Buttons, QList<QMessageBox::StandardButton>{QMessageBox::Ok});
}

}  // namespace
}  // namespace tavrik
