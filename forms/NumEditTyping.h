#pragma once

#include <QChar>
#include <QString>

#include <functional>

namespace r08::forms {

// What the numeric edit box shows while it has the focus: its text, the caret
// and the selection.
struct NumEditState {
    QString text;
    int cursor = 0;
    int selectionStart = -1; // -1: nothing selected
    int selectionLength = 0;

    bool hasSelection() const { return selectionStart >= 0 && selectionLength > 0; }
};

// The numeric edit box's rules for one typed character, apart from the widget.
// Typing alone (pasting aside) keeps the text a number: an optional leading
// minus sign, digits, at most one separator and at most `decimals` digits
// after it; nothing is ever typed in front of the sign.
struct NumEditTyping {
    int decimals = 2;
    QChar separator = QLatin1Char(',');
    bool readOnly = false;
    // Whether a text fits the box; a text that does not is not taken.
    std::function<bool(const QString&)> fits;

    // Applies `ch` (a comma or full stop standing for the separator); false
    // when the character is refused, which the box answers with a beep.
    bool type(NumEditState& state, QChar ch) const;

    // The value the text reads as: the digits and the first separator, negative
    // when the text begins with a minus sign and holds a digit other than 0.
    static double value(const QString& text, const QString& separator);
};

} // namespace r08::forms
