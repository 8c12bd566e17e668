#pragma once

#include <QElapsedTimer>

#include <functional>

namespace r08::bench {

// Milliseconds that `work` took.
inline double timed(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace r08::bench
