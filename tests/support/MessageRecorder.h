#pragma once

// Answers the module's message boxes in place of a person, for as long as it
// lives. Every box is recorded; boxes a test scripts with expect() are answered
// as told, in order, and the destructor fails the test for each scripted box
// that never came. Any other box is answered with OK.
//
//   MessageRecorder boxes;
//   boxes.expect("Confirma?", QMessageBox::No);
//   window.doSomething();
//   EXPECT_EQ(boxes.texts(), QStringList{"Confirma?"});

#include "forms/MessageBox.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace r08::testing {

class MessageRecorder {
public:
    struct Message {
        forms::MessageKind kind;
        QString text;
    };

    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The next box must say `text`; it is answered with `answer`.
    MessageRecorder& expect(const QString& text, QMessageBox::StandardButton answer = QMessageBox::Ok);

    // Runs while a box is up, after it was recorded.
    std::function<void(const Message&)> onMessage;

    const std::vector<Message>& messages() const { return m_messages; }
    QStringList texts() const;
    QStringList texts(forms::MessageKind kind) const;
    void clear() { m_messages.clear(); }

private:
    QMessageBox::StandardButton answer(forms::MessageKind kind, const QString& text, QMessageBox::StandardButtons);

    struct Expected {
        QString text;
        QMessageBox::StandardButton answer;
    };
    std::deque<Expected> m_expected;
    std::vector<Message> m_messages;
};

} // namespace r08::testing
