/*
 * Turns a line edit into a date box whose text is the only store of the date: date() parses it
 * afresh on each call. Keys are filtered in keyPressEvent, which also records the text length that
 * typed() needs to tell insertion from deletion. Leaving the box runs tidy(), which rewrites a
 * readable date through setDate(). The calendar's choice takes the same way, so dateChanged is
 * emitted from one place, and typing alone does not emit it.
 */
#include "forms/DateEdit.h"

#include "forms/Beep.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace r08::forms {

namespace {

// Capital MM is the month; in Qt formats mm means minutes.
const QString kFormat = QStringLiteral("dd/MM/yyyy");

QIcon calendarIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0, 0, 128));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 60));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            p.drawRect(3 + 4 * column, 8 + 3 * row, 2, 2);
    return QIcon(pixmap);
}

bool allDigits(const QString& text)
{
    // The empty check matters because all_of is true for an empty range; parse() relies on it to
    // refuse a missing day or month.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(10);
    m_textColor = palette().color(QPalette::Text);
    setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    QAction* open = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    open->setToolTip(QStringLiteral("Calendário (F4)"));
    connect(open, &QAction::triggered, this, &DateEdit::showCalendar);
    // textEdited is not emitted by setText, so the text written in typed() and setDate() does not
    // come back here.
    connect(this, &QLineEdit::textEdited, this, &DateEdit::typed);

    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("DateEditPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("DateEditCalendar"));
    // The system's language and its week, whatever the machine's.
    m_calendar->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    auto* layout = new QVBoxLayout(m_popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_calendar);
    // Serves both calendar signals. If one choice raises both, the second run finds the date equal
    // to m_lastDate and emits nothing.
    const auto chosen = [this](const QDate& date) {
        m_popup->hide();
        setDate(date);
        setFocus(Qt::PopupFocusReason);
        selectAll();
    };
    connect(m_calendar, &QCalendarWidget::clicked, this, chosen);
    connect(m_calendar, &QCalendarWidget::activated, this, chosen);
}

QDate DateEdit::parse(const QString& input, const QDate& today)
{
    QString text = input.trimmed();
    text.replace(u'.', u'/').replace(u'-', u'/');
    int day = 0, month = 0, year = today.year();
    bool yearGiven = true;
    QString yearText;
    // Text with a slash splits into at least two parts, so parts[1] exists; "4/" and "/3" fail on
    // the empty part. "4/3" and "4/3/" both leave the year empty and keep today's.
    if (text.contains(u'/')) {
        const QStringList parts = text.split(u'/');
        if (parts.size() > 3 || !allDigits(parts.value(0)) || !allDigits(parts.value(1)) || parts[0].size() > 2
            || parts[1].size() > 2)
            return {};
        day = parts[0].toInt();
        month = parts[1].toInt();
        yearText = parts.value(2);
        yearGiven = !yearText.isEmpty();
    } else if (allDigits(text) && (text.size() == 4 || text.size() == 6 || text.size() == 8)) {
        day = text.left(2).toInt();
        month = text.mid(2, 2).toInt();
        yearText = text.mid(4);
        yearGiven = !yearText.isEmpty();
    } else {
        return {};
    }
    if (yearGiven) {
        if (!allDigits(yearText) || (yearText.size() != 2 && yearText.size() != 4))
            return {};
        // Two digits belong to the 2000s: "26" gives 2026 and "99" gives 2099.
        year = yearText.toInt() + (yearText.size() == 2 ? 2000 : 0);
    }
    // Catches what the digit checks let through, such as 31/02.
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

QDate DateEdit::date() const { return parse(text(), today()); }

void DateEdit::setDate(const QDate& date)
{
    setText(date.isValid() ? date.toString(kFormat) : QString());
    showValidity();
    // m_lastDate holds the date last set here, not the text being typed, so rewriting the same
    // date on leaving the box stays silent. Listeners run after the text and its colour are up to
    // date.
    if (date != m_lastDate) {
        m_lastDate = date;
        emit dateChanged(date);
    }
}

bool DateEdit::hasDate() const { return date().isValid(); }

void DateEdit::clearDate() { setDate({}); }

bool DateEdit::holdsInvalidText() const { return !text().trimmed().isEmpty() && !hasDate(); }

bool DateEdit::calendarShown() const { return m_popup->isVisible(); }

void DateEdit::showCalendar()
{
    const QDate shown = hasDate() ? date() : today();
    m_calendar->setSelectedDate(shown);
    m_calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    // The popup is a window of its own, so its position has to be in screen coordinates.
    m_popup->move(mapToGlobal(rect().bottomLeft()));
    m_popup->show();
    m_calendar->setFocus(Qt::PopupFocusReason);
}

// Slashes come by themselves when the day or the month is typed whole.
void DateEdit::typed(const QString& text)
{
    // Only typing at the end is completed; an edit in the middle gets no slash.
    if (cursorPosition() != text.size())
        return;
    static const QRegularExpression dayOrMonthDone(QStringLiteral("^(\\d{2}|\\d{1,2}/\\d{2})$"));
    // "04" becomes "04/" and "04/03" becomes "04/03/", but "4/3" waits, since a second month digit
    // may follow. Backspacing "04/" leaves 2 characters against a recorded 3, so the slash does
    // not come back.
    if (dayOrMonthDone.match(text).hasMatch() && text.size() > m_typedLength)
        setText(text + u'/');
    m_typedLength = int(this->text().size());
    showValidity();
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && (event->modifiers() & Qt::AltModifier))) {
        showCalendar();
        event->accept();
        return;
    }
    const QString typedText = event->text();
    const bool character = typedText.size() == 1 && typedText.at(0).isPrint()
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    // Shortcuts with Ctrl or Alt skip this filter, so pasted text can hold other characters;
    // parse() judges it later.
    if (character) {
        const QChar c = typedText.at(0);
        if (c == u'/' || c == u'.' || c == u'-') {
            // A separator right after the one that came by itself is not doubled.
            if (!(cursorPosition() == text().size() && text().endsWith(u'/') && !hasSelectedText()))
                insert(QStringLiteral("/"));
            m_typedLength = int(text().size());
            showValidity();
            event->accept();
            return;
        }
        if (!c.isDigit()) {
            beep();
            event->accept();
            return;
        }
    }
    // The key replaces the selection, so the selected part is not counted: with all 10 characters
    // selected the length before insertion is 0.
    m_typedLength = hasSelectedText() ? int(text().size() - selectedText().size()) : int(text().size());
    QLineEdit::keyPressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    showValidity();
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    // Runs before the base handler, which can emit editingFinished, so its listeners read the
    // reformatted text.
    tidy();
    QLineEdit::focusOutEvent(event);
}

// Leaving the box: a date shows as dd/mm/yyyy; anything else stays as typed.
void DateEdit::tidy()
{
    const QDate read = date();
    if (read.isValid())
        setDate(read);
    else if (text().trimmed().isEmpty())
        setDate({});
    // Needed for text that is no date, where setDate() was not called.
    showValidity();
}

void DateEdit::showValidity()
{
    QPalette p = palette();
    // Red waits until the focus is gone, so a half-typed date is not marked as wrong.
    p.setColor(QPalette::Text, holdsInvalidText() && !hasFocus() ? QColor(Qt::red) : m_textColor);
    setPalette(p);
}

} // namespace r08::forms
