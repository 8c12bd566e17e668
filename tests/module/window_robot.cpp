// Plays the person at a plain C host's screen: loaded into the host beside the
// module, it notes every window the module shows (what a person would read
// on it) and closes it, and turns the event loop as a host's message loop
// would. The module itself is driven only through its exports.
//
//   void r08_robot_start(void)         watch from now on (the module's
//                                      application object must exist)
//   void r08_robot_turn(void)          run the event loop until the windows
//                                      noted are closed
//   const char* r08_robot_seen(void)   one line per window seen since the
//                                      last call: "<name> <modal|modeless>
//                                      [line=<id>:<text>] [outline=<node>(<children>)...]"
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <string>

namespace {

std::string seen;
std::string handedOut;
int open = 0;

// What a person reads on the window.
std::string describe(QWidget* window)
{
    QString line = window->objectName().isEmpty() ? window->windowTitle() : window->objectName();
    line += window->isModal() ? QStringLiteral(" modal") : QStringLiteral(" modeless");
    if (auto* lines = window->findChild<QComboBox*>(QStringLiteral("DBLookupComboBoxLinha")))
        line += QStringLiteral(" line=%1:%2").arg(lines->currentData().toString(), lines->currentText());
    if (auto* outline = window->findChild<QTreeWidget*>(QStringLiteral("TreeEstrutura"))) {
        // The preview's outline, once it has taken the pages in.
        const QDeadlineTimer deadline(30000);
        while (outline->topLevelItemCount() == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        line += QStringLiteral(" outline=");
        for (int i = 0; i < outline->topLevelItemCount(); ++i)
            line += QStringLiteral("%1(%2)").arg(outline->topLevelItem(i)->text(0)).arg(outline->topLevelItem(i)->childCount());
    }
    return line.toStdString();
}

class Robot : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QDialog*>(watched);
        if (event->type() == QEvent::Show && window && window->isWindow()) {
            ++open;
            QPointer<QDialog> target(window);
            // Once the window has done what it does on showing.
            QTimer::singleShot(0, window, [target] {
                if (!target)
                    return;
                const std::string line = describe(target);
                std::printf("robot: %s\n", line.c_str());
                std::fflush(stdout);
                seen += line + '\n';
                --open;
                if (target->isModal())
                    target->reject();
                else
                    target->close();
            });
        }
        return false;
    }
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) void r08_robot_start(void)
{
    static Robot* robot = nullptr;
    if (!robot && QCoreApplication::instance()) {
        robot = new Robot;
        QCoreApplication::instance()->installEventFilter(robot);
    }
}

__attribute__((visibility("default"))) void r08_robot_turn(void)
{
    const QDeadlineTimer deadline(60000);
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    while (open > 0 && !deadline.hasExpired());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

__attribute__((visibility("default"))) const char* r08_robot_seen(void)
{
    handedOut = seen;
    seen.clear();
    return handedOut.c_str();
}

} // extern "C"
