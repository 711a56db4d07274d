#include "gui/message_box.h"

#include <QMessageBox>

namespace tavrik {

namespace {

void ShowBox(QMessageBox::Icon icon, const ErrorBox& box, QWidget* parent) {
    QMessageBox message(icon, QString::fromStdString(box.Caption), QString::fromStdString(box.Text), QMessageBox::Ok,
                        parent);
    // Messages hold file names, which must never be read as markup.
    message.setTextFormat(Qt::PlainText);
    message.setWindowModality(Qt::ApplicationModal);
    message.exec();
}

}  // namespace

void ShowErrorBox(const ErrorBox& box, QWidget* parent) { ShowBox(QMessageBox::Critical, box, parent); }

void ShowWarningBox(const ErrorBox& box, QWidget* parent) { ShowBox(QMessageBox::Warning, box, parent); }

}  // namespace tavrik
