/*
 * Edits one number as plain text while focused and paints it formatted otherwise. A key press is
 * turned into a character, judged by NumEditTyping on a copy of the box's state, and the result is
 * written back to the QLineEdit. Value() reads the number from the text each time, so whatever
 * rewrites the text also sets the value. Leaving the box checks the range and either raises OnExit
 * or pulls the focus back.
 */
#include "forms/NumEdit.h"

#include "forms/Beep.h"
#include "forms/NumEditTyping.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace r08::forms {

namespace {

// QLineEdit keeps this much room between its contents rectangle and the text.
constexpr int TextMargin = 2;

QString decimalSeparator()
{
    return QLocale().decimalPoint();
}

// The character a key types, or a null QChar for keys that type nothing
// (navigation, Delete): those keep their usual effect.
QChar typedCharacter(const QKeyEvent* event)
{
    // Backspace and Enter get fixed codes whatever text the event carries. No typing rule accepts
    // 13, so an Enter that reaches the box beeps.
    switch (event->key()) {
    case Qt::Key_Backspace: return QChar(8);
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar(13);
    // Escape belongs to the window (closing a dialog), as Delete to the edit.
    case Qt::Key_Escape:
    case Qt::Key_Delete: return {};
    default: break;
    }
    const QString text = event->text();
    if (text.size() != 1)
        return {};
    const QChar ch = text.at(0);
    if (ch.isPrint())
        return ch;
    // Control characters arrive with Ctrl held; they are refused below.
    return (event->modifiers() & Qt::ControlModifier) ? ch : QChar();
}

} // namespace

TNumEdit::TNumEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0);
}

void TNumEdit::setDecimals(int decimals)
{
    m_decimals = std::clamp(decimals, 0, 255);
    // Rewriting the text rounds the value itself: "12,37" cut to one decimal becomes "12,4".
    setValue(Value());
}

void TNumEdit::setShowSeparator(bool show)
{
    m_showSeparator = show;
    update();
}

double TNumEdit::Value() const
{
    return NumEditTyping::value(text(), decimalSeparator());
}

void TNumEdit::setValue(double value)
{
    setText(plainText(value));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::plainText(double value) const
{
    // QString::number() writes a full stop in any locale, hence the replacement.
    QString text = QString::number(value, 'f', m_decimals);
    if (m_decimals > 0)
        text.replace(QLatin1Char('.'), decimalSeparator());
    return text;
}

QString TNumEdit::formattedText() const
{
    if (!m_showSeparator)
        return plainText(Value());
    QLocale locale;
    // Group separators are forced on here, even if the default locale was set to omit them.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(Value(), 'f', m_decimals);
}

bool TNumEdit::fits(const QString& candidate) const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this)
                        .marginsRemoved(textMargins());
    // Contents 60 pixels wide leave 60 - 4 - 1 = 55 for the text.
    return fontMetrics().horizontalAdvance(candidate) <= r.width() - 2 * TextMargin - 1;
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
    // These come first because the Ctrl test further down would refuse them with a beep.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    QChar ch = typedCharacter(event);
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Accepted even when refused, so the key does not go on to the parent window.
    event->accept();
    if (ch == QChar(8)) {
        if (!isReadOnly())
            QLineEdit::keyPressEvent(event);
        return;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        beep();
        return;
    }
    if (!typeCharacter(ch))
        beep();
}

// Applies one typed character; false when it is refused.
bool TNumEdit::typeCharacter(QChar ch)
{
    NumEditState state{text(), cursorPosition(), hasSelectedText() ? selectionStart() : -1,
                       int(selectedText().size())};
    const NumEditTyping rules{m_decimals, decimalSeparator().at(0), isReadOnly(),
                              [this](const QString& candidate) { return fits(candidate); }};
    const bool accepted = rules.type(state, ch);
    // setText() drops the undo history and moves the caret to the end, so it runs just for a real
    // change, and the caret is set after it.
    if (state.text != text())
        setText(state.text);
    if (state.hasSelection())
        setSelection(state.selectionStart, state.selectionLength);
    else if (hasSelectedText() || cursorPosition() != state.cursor)
        setCursorPosition(state.cursor);
    return accepted;
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    // Normalises what was left behind: a lone "-" reads as 0 and comes back as "0,00" with two
    // decimals.
    setText(plainText(Value()));
    QLineEdit::focusInEvent(event);
    emit OnEnter(this);
    selectAll();
    // The mouse press arrives after the focus and would drop the selection; the flag has
    // mousePressEvent() select again.
    m_selectOnClick = event->reason() == Qt::MouseFocusReason;
    update();
}

void TNumEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    if (m_selectOnClick) {
        m_selectOnClick = false;
        selectAll();
    }
}

void TNumEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    update();
    m_selectOnClick = false;
    // Switching to another window or opening a popup is no leaving of the box.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;

    const double value = Value();
    // Both limits at 0 mean no check, so 500 passes; otherwise the limits themselves are allowed.
    if ((m_minValue == 0 && m_maxValue == 0) || (m_minValue <= value && value <= m_maxValue)) {
        emit OnExit(this);
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
        emit OnOutOfRange(this);
    else
        beep();
    selectAll();
    // A hidden or disabled box does not take the focus back, so its window can close.
    if (isVisible() && isEnabled())
        setFocus(Qt::OtherFocusReason);
}

void TNumEdit::paintEvent(QPaintEvent* event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    r.adjust(TextMargin, 0, -TextMargin, 0);
    const Qt::Alignment horizontal = Alignment();
    // Keeps free the pixel that fits() also leaves out of the width.
    if (horizontal & Qt::AlignRight)
        r.adjust(0, 0, -1, 0);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, int(horizontal | Qt::AlignVCenter), formattedText());
}

} // namespace r08::forms
