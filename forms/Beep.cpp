/*
 * Routes beep() through one replaceable handler kept in a function-local static, falling back to
 * Qt's own beep while that handler is empty.
 */
#include "forms/Beep.h"

#include <QApplication>

namespace r08::forms {

namespace {

std::function<void()>& beepSlot()
{
    static std::function<void()> handler;
    return handler;
}

} // namespace

void beep()
{
    if (const auto& handler = beepSlot())
        handler();
    else
        QApplication::beep();
}

void setBeepHandler(std::function<void()> handler)
{
    beepSlot() = std::move(handler);
}

} // namespace r08::forms
