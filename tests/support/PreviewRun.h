#pragma once

// Clicks a button that opens the report preview and, once the preview's
// production has ended (all its pages, or a failure), runs `whileOpen` with
// the preview still open, which then closes. False when no preview came
// within half a minute.
#include "forms/U_Preview7.h"
#include "platform/report/PageViewer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include <functional>

namespace r08::testing {

inline bool runPreview(QAbstractButton& button, const std::function<void(forms::TCF_Preview7&)>& whileOpen)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    int polls = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* shown = qobject_cast<forms::TCF_Preview7*>(QApplication::activeModalWidget());
        if (++polls > 1500) {
            if (shown)
                shown->reject();
            return;
        }
        if (!shown || !shown->Executed || shown->ppViewer1->isProducing())
            return;
        poll.stop();
        seen = true;
        whileOpen(*shown);
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    poll.start();
    button.click();
    return seen;
}

} // namespace r08::testing
