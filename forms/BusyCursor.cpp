/*
 * Pushes and pops one entry of Qt's override cursor stack, so instances can nest.
 */
#include "forms/BusyCursor.h"

#include <QApplication>

namespace r08::forms {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace r08::forms
