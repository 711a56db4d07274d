/*
 * Turns an ErrorBox into a message box in one of two ways: on the stack, where exec() holds the
 * caller until it is closed, or on the heap, where the box outlives the call and deletes itself on
 * closing.
 */
#include "gui/message_box.h"

#include <QMessageBox>
#include <QPointer>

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

void ShowBusyBox(const ErrorBox& box, QWidget* parent) {
    // QPointer becomes null once its box is deleted, so a box the user has closed already is not
    // touched again.
    static QPointer<QMessageBox> shown;
    if (shown != nullptr) shown->close();
    auto* message = new QMessageBox(QMessageBox::Information, QString::fromStdString(box.Caption),
                                    QString::fromStdString(box.Text), QMessageBox::Ok, parent);
    message->setObjectName("Busy");
    message->setTextFormat(Qt::PlainText);
    message->setWindowModality(Qt::NonModal);
    message->setAttribute(Qt::WA_DeleteOnClose);
    message->show();
    shown = message;
}

}  // namespace tavrik
