/*
 * Puts messages before the user and turns exceptions into messages. An answer comes from the
 * installed handler, else from the unattended rule, else from a real QMessageBox. Failures caught
 * by runHandler() take the same path, so an installed handler sees them too.
 */
#include "forms/MessageBox.h"

#include "platform/Error.h"

#include <QApplication>
#include <QWidget>

#include <cstdio>

namespace r08::forms {

namespace {

// A local static is built at first use, so setting a handler during static initialisation works as
// well.
MessageHandler& handlerSlot()
{
    static MessageHandler handler;
    return handler;
}

QString captionOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QStringLiteral("Informação");
    case MessageKind::Warning: return QStringLiteral("Atenção");
    case MessageKind::Error: return QStringLiteral("Erro");
    case MessageKind::Confirmation: return QStringLiteral("Confirmação");
    }
    return {};
}

QMessageBox::Icon iconOf(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

} // namespace

QMessageBox::StandardButton showMessage(MessageKind kind, const QString& text,
                                        QMessageBox::StandardButtons buttons)
{
    if (const auto& handler = handlerSlot())
        return handler(kind, text, buttons);

    // Unattended runs (scripts, services) have nobody to click: the message goes
    // to standard error and the box's first button is taken.
    if (qEnvironmentVariableIsSet("R08_UNATTENDED")) {
        fprintf(stderr, "%s: %s\n", qPrintable(captionOf(kind)), qPrintable(text));
        // Standard buttons are single bits, so doubling walks them from the lowest up: Yes | No
        // answers Yes.
        for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
            if (buttons & b)
                return static_cast<QMessageBox::StandardButton>(b);
        return QMessageBox::NoButton;
    }

    QMessageBox box(iconOf(kind), captionOf(kind), text, buttons, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void showErrorBox(const QString& text)
{
    showMessage(MessageKind::Error, text, QMessageBox::Ok);
}

QString exceptionMessage(const std::exception_ptr& error)
{
    // `error` must hold an exception, since rethrowing a null pointer is undefined. r08::Error is
    // tried first so that its own message() is used.
    try {
        std::rethrow_exception(error);
    } catch (const r08::Error& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Erro desconhecido.");
    }
}

bool runHandler(const std::function<void()>& handler)
{
    // Nothing may escape from here: Qt does not support exceptions passing through its event loop.
    try {
        handler();
        return true;
    } catch (...) {
        showErrorBox(exceptionMessage(std::current_exception()));
        return false;
    }
}

void setMessageHandler(MessageHandler handler)
{
    handlerSlot() = std::move(handler);
}

} // namespace r08::forms
