#pragma once

#include <QApplication>
#include <QTest>
#include <QString>
#include <QWidget>

#include <ostream>

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace r08::testing {

// Shows a window and makes it the active one, so focus changes send their events.
inline bool showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace r08::testing
