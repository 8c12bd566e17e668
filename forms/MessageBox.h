#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>
#include <functional>

namespace r08::forms {

enum class MessageKind { Information, Warning, Error, Confirmation };

// Every message box of the module goes through here, so that tests can answer
// them instead of a person. With the environment variable R08_UNATTENDED set,
// no box is shown: the text goes to standard error and the first button counts.
QMessageBox::StandardButton showMessage(MessageKind kind, const QString& text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok);

// The standard error box of the user interface: what an unhandled failure in an
// event handler ends up as.
void showErrorBox(const QString& text);

// The message of an exception, whatever its type.
QString exceptionMessage(const std::exception_ptr& error);

// Runs an event handler; a failure becomes the standard error box. Returns false
// when the handler failed.
bool runHandler(const std::function<void()>& handler);

// Answers message boxes in place of a person (tests). An empty handler restores
// the real boxes.
using MessageHandler = std::function<QMessageBox::StandardButton(
    MessageKind kind, const QString& text, QMessageBox::StandardButtons buttons)>;
void setMessageHandler(MessageHandler handler);

} // namespace r08::forms
