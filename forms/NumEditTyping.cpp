/*
 * Decides what one typed character does to a numeric text, without needing a widget. type() works
 * on the caller's NumEditState through small helpers that imitate QLineEdit, and a refused
 * character leaves that state as it was. value() is the matching reader, and the sign rule depends
 * on it.
 */
#include "forms/NumEditTyping.h"

#include <QLocale>

#include <algorithm>

namespace r08::forms {

namespace {

// QLineEdit's own edits, as the rules use them.
void setText(NumEditState& s, const QString& text)
{
    // The caret goes to the end, so callers that want it elsewhere call setCursor() afterwards.
    s.text = text;
    s.cursor = int(text.size());
    s.selectionStart = -1;
    s.selectionLength = 0;
}

void setCursor(NumEditState& s, int position)
{
    s.cursor = std::clamp(position, 0, int(s.text.size()));
    s.selectionStart = -1;
    s.selectionLength = 0;
}

void removeSelection(NumEditState& s)
{
    if (!s.hasSelection())
        return;
    s.text.remove(s.selectionStart, s.selectionLength);
    setCursor(s, s.selectionStart);
}

void insert(NumEditState& s, const QString& what)
{
    removeSelection(s);
    s.text.insert(s.cursor, what);
    s.cursor += int(what.size());
}

} // namespace

double NumEditTyping::value(const QString& text, const QString& separator)
{
    // The leading 0 keeps the string convertible when the text has no digits. Other characters are
    // skipped: with a comma as separator, "1.234,56" becomes "01234.56".
    QString number = QStringLiteral("0");
    bool separatorSeen = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number += c;
        } else if (!separatorSeen && !separator.isEmpty() && QStringView(text).mid(i).startsWith(separator)) {
            number += QLatin1Char('.');
            separatorSeen = true;
            i += separator.size() - 1;
        }
    }
    const double result = QLocale::c().toDouble(number);
    if (number != QLatin1String("0") && text.startsWith(QLatin1Char('-')))
        return -result;
    return result;
}

bool NumEditTyping::type(NumEditState& state, QChar ch) const
{
    if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
        ch = separator;
    const bool isDigit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    const bool isMinus = ch == QLatin1Char('-');
    const bool isSeparator = ch == separator;
    if (!isDigit && !isMinus && !isSeparator)
        return false;
    // A read-only box swallows valid characters without a beep.
    if (readOnly)
        return true;

    const NumEditState before = state;
    const QString& current = before.text;
    const int caret = before.hasSelection() ? before.selectionStart : before.cursor;
    // Also true for an empty text without a selection (0 == 0), so a first minus sign is inserted
    // below instead of toggled.
    const bool wholeSelected = (before.hasSelection() ? before.selectionLength : 0) == current.size();
    const bool signed_ = current.startsWith(QLatin1Char('-'));

    // Nothing may be typed in front of the sign: the text's sign, not the
    // value's, since "-" and "-0,00" read as zero and would let digits in
    // before a sign that the value then no longer shows.
    if (signed_ && caret == 0 && !before.hasSelection() && !isMinus)
        return false;
    if (isSeparator && decimals == 0)
        return false;

    // The sign toggles and the caret keeps its place among the digits: "12,00" with the caret at 2
    // becomes "-12,00" with it at 3. A zero without a sign stays as it is.
    if (isMinus && !wholeSelected) {
        if (signed_) {
            setText(state, current.mid(1));
            setCursor(state, caret - 1);
        } else if (value(current, separator) > 0) {
            setText(state, QLatin1Char('-') + current);
            setCursor(state, caret + 1);
        }
        return true;
    }

    if (isSeparator && !wholeSelected) {
        // A second separator just moves the caret past the first: in "12,34" to position 3.
        const qsizetype at = current.indexOf(separator);
        if (at >= 0) {
            setCursor(state, int(at + 1));
            return true;
        }
        // A selection goes first; then at most `decimals` characters may
        // follow the separator.
        removeSelection(state);
        // With two decimals and the caret after the 1, "12345" is cut to "123" and then becomes
        // "1,23".
        if (state.text.size() - state.cursor > decimals) {
            const int at = state.cursor;
            setText(state, state.text.left(at + decimals));
            setCursor(state, at);
        }
        insert(state, QString(separator));
        return true;
    }

    // The decimals are full: a digit typed among them takes the place of the last one.
    const qsizetype at = current.indexOf(separator);
    if (at >= 0 && caret > at && !before.hasSelection() && current.size() - at - 1 >= decimals) {
        // At the very end there is no digit to give way. Typing 9 right after the comma of "12,34"
        // drops the 4 and gives "12,93".
        if (caret >= current.size())
            return false;
        setText(state, current.left(current.size() - 1));
        setCursor(state, caret);
    }

    NumEditState after = state;
    insert(after, QString(ch));
    // A text too wide is undone in full, bringing back a decimal dropped above, and the key counts
    // as accepted, so no beep.
    if (fits && !fits(after.text)) {
        const bool changed = state.text != before.text;
        state = before;
        if (changed)
            setCursor(state, caret);
        return true;
    }
    state = after;
    return true;
}

} // namespace r08::forms
