#include "forms/NumEdit.h"

#include "forms/Beep.h"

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
    setValue(Value());
}

void TNumEdit::setShowSeparator(bool show)
{
    m_showSeparator = show;
    update();
}

double TNumEdit::Value() const
{
    const QString sep = decimalSeparator();
    const QString source = text();
    QString number = QStringLiteral("0");
    bool separatorSeen = false;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            number += c;
        } else if (!separatorSeen && QStringView(source).mid(i).startsWith(sep)) {
            number += QLatin1Char('.');
            separatorSeen = true;
            i += sep.size() - 1;
        }
    }
    const double value = QLocale::c().toDouble(number);
    if (number != QLatin1String("0") && source.startsWith(QLatin1Char('-')))
        return -value;
    return value;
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
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(Value(), 'f', m_decimals);
}

bool TNumEdit::fits(const QString& candidate) const
{
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    const QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this)
                        .marginsRemoved(textMargins());
    return fontMetrics().horizontalAdvance(candidate) <= r.width() - 2 * TextMargin - 1;
}

void TNumEdit::keyPressEvent(QKeyEvent* event)
{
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
    const QString sep = decimalSeparator();
    if (ch == QLatin1Char(',') || ch == QLatin1Char('.'))
        ch = sep.at(0);
    const bool isDigit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    const bool isMinus = ch == QLatin1Char('-');
    const bool isSeparator = ch == sep.at(0);
    if (!isDigit && !isMinus && !isSeparator)
        return false;
    if (isReadOnly())
        return true;

    const QString current = text();
    const int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    const bool wholeSelected = selectedText().size() == current.size();

    // Nothing may be typed in front of the sign.
    if (Value() < 0 && caret == 0 && !hasSelectedText() && !isMinus)
        return false;
    if (isSeparator && m_decimals == 0)
        return false;

    if (isMinus && !wholeSelected) {
        const double value = Value();
        if (value > 0) {
            setText(QLatin1Char('-') + current);
            setCursorPosition(caret + 1);
        } else if (value < 0) {
            setText(current.mid(1));
            setCursorPosition(std::max(0, caret - 1));
        }
        return true;
    }

    if (isSeparator && !wholeSelected) {
        const qsizetype at = current.indexOf(sep);
        if (at >= 0) {
            setCursorPosition(int(at + sep.size()));
            return true;
        }
        if (!hasSelectedText() && current.size() - caret > m_decimals) {
            setText(current.left(caret + m_decimals));
            setCursorPosition(caret);
        }
        insert(sep);
        return true;
    }

    // The decimals are full: a digit typed among them takes the place of the last one.
    const qsizetype at = current.indexOf(sep);
    if (at >= 0 && caret > at && !hasSelectedText() && current.size() - at - sep.size() >= m_decimals) {
        if (caret >= current.size())
            return false;
        setText(current.left(current.size() - 1));
        setCursorPosition(caret);
    }

    QString after = text();
    if (hasSelectedText())
        after.remove(selectionStart(), selectedText().size());
    after.insert(hasSelectedText() ? selectionStart() : cursorPosition(), ch);
    if (!fits(after)) {
        if (text() != current) {
            setText(current);
            setCursorPosition(caret);
        }
        return true;
    }
    insert(QString(ch));
    return true;
}

void TNumEdit::focusInEvent(QFocusEvent* event)
{
    setText(plainText(Value()));
    QLineEdit::focusInEvent(event);
    emit OnEnter(this);
    selectAll();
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
    if ((m_minValue == 0 && m_maxValue == 0) || (m_minValue <= value && value <= m_maxValue)) {
        emit OnExit(this);
        return;
    }
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::OnOutOfRange)))
        emit OnOutOfRange(this);
    else
        beep();
    selectAll();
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
    if (horizontal & Qt::AlignRight)
        r.adjust(0, 0, -1, 0);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(r, int(horizontal | Qt::AlignVCenter), formattedText());
}

} // namespace r08::forms
