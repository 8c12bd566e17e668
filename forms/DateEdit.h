#pragma once

#include <QDate>
#include <QLineEdit>

#include <functional>

class QCalendarWidget;
class QFrame;

namespace r08::forms {

// A date box: one edit line for a date "dd/mm/yyyy", which may also be empty,
// and a calendar behind its button (or F4, Alt+Down). The date is typed from
// any state, over a selection or into an empty box, with or without the
// slashes: "4/3/2026", "04032026", "040326" and "4/3" (this year) all read as
// 04/03/2026, and the box shows them so when it is left. A text that is no
// date stays as typed (shown in red) and reads as no date. One tab stop.
class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    // The date the box holds; null when it is empty or holds no date.
    QDate date() const;
    // A null date empties the box.
    void setDate(const QDate& date);
    bool hasDate() const;
    QDate dateOrNull() const { return date(); }
    void clearDate();
    // Something is typed that is no date.
    bool holdsInvalidText() const;

    // A typed text read as a date, as the box reads it; null when it is none.
    static QDate parse(const QString& text, const QDate& today = QDate::currentDate());

    // Today as the box sees it (a date typed without its year is of today's
    // year; an empty box's calendar opens at today): the machine's date,
    // unless a source of its own is given.
    QDate today() const { return m_today ? m_today() : QDate::currentDate(); }
    void setToday(std::function<QDate()> today) { m_today = std::move(today); }

    // The calendar: opens at the box's date, or at today when it has none.
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }
    bool calendarShown() const;

signals:
    void dateChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void typed(const QString& text);
    void tidy();
    void showValidity();

    std::function<QDate()> m_today;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QDate m_lastDate;
    QColor m_textColor;
    // Length of the text before the key being typed: a longer text after it
    // is an insertion.
    int m_typedLength = 0;
};

} // namespace r08::forms
