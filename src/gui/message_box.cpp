#include "gui/message_box.h"

#include <QMessageBox>

namespace tavrik {

void ShowErrorBox(const ErrorBox& box, QWidget* parent) {
    QMessageBox message(QMessageBox::Critical, QString::fromStdString(box.Caption), QString::fromStdString(box.Text),
                        QMessageBox::Ok, parent);
    // Messages hold file names, which must never be read as markup.
    message.setTextFormat(Qt::PlainText);
    message.setWindowModality(Qt::ApplicationModal);
    message.exec();
}

}  // namespace tavrik
