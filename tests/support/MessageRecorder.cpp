/*
 * Takes over the message box handler while the object lives: each box is recorded, matched against
 * the scripted answers in order, and answered at once. Expectations left in the queue become test
 * failures in the destructor.
 */
#include "tests/support/MessageRecorder.h"

#include <gtest/gtest.h>

namespace r08::testing {

MessageRecorder::MessageRecorder()
{
    forms::setMessageHandler([this](forms::MessageKind kind, const QString& text,
                                    QMessageBox::StandardButtons buttons) { return answer(kind, text, buttons); });
}

MessageRecorder::~MessageRecorder()
{
    // The handler holds a pointer to this object, so it must be taken out before the members are
    // destroyed.
    forms::setMessageHandler({});
    for (const Expected& missing : m_expected)
        ADD_FAILURE() << "the box \"" << missing.text.toStdString() << "\" never came";
}

MessageRecorder& MessageRecorder::expect(const QString& text, QMessageBox::StandardButton answer)
{
    m_expected.push_back({text, answer});
    return *this;
}

QMessageBox::StandardButton MessageRecorder::answer(forms::MessageKind kind, const QString& text,
                                                    QMessageBox::StandardButtons)
{
    m_messages.push_back({kind, text});
    QMessageBox::StandardButton reply = QMessageBox::NoButton;
    if (!m_expected.empty()) {
        // A wrong text still uses up the expectation and its answer. The failure does not stop the
        // test, and the following boxes are matched against the following entries.
        EXPECT_EQ(text.toStdString(), m_expected.front().text.toStdString()) << "another box came first";
        reply = m_expected.front().answer;
        m_expected.pop_front();
    }
    if (reply == QMessageBox::NoButton)
        reply = QMessageBox::Ok;
    // A copy: the hook may replace itself while it runs.
    if (const auto hook = onMessage)
        hook(m_messages.back());
    return reply;
}

QStringList MessageRecorder::texts() const
{
    QStringList out;
    for (const Message& m : m_messages)
        out << m.text;
    return out;
}

QStringList MessageRecorder::texts(forms::MessageKind kind) const
{
    QStringList out;
    for (const Message& m : m_messages)
        if (m.kind == kind)
            out << m.text;
    return out;
}

} // namespace r08::testing
