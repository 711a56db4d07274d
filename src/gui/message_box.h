#pragma once

#include <QWidget>

#include "toolkit/application.h"

namespace tavrik {

// The report of a command's error: modal to the whole application, the stop
// icon and one OK button. Returns when the user has closed it.
void ShowErrorBox(const ErrorBox& box, QWidget* parent);

// The same box with the warning icon, for what the window tells beside a
// command's outcome.
void ShowWarningBox(const ErrorBox& box, QWidget* parent);

// A box with the information icon that does not wait for its answer: the
// window goes on with what it was doing. One at a time; a newer one replaces it.
void ShowBusyBox(const ErrorBox& box, QWidget* parent);

}  // namespace tavrik
