#pragma once

#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace r08::testing {

// Shows a window and makes it the active one, so focus changes send their events.
inline bool showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

} // namespace r08::testing
