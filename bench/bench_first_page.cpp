// Times a preview as the user gets it: from the click on "Visualiza" in the
// request window to the first page painted in the preview, and to the last page
// produced, for the first click and the clicks after it. Run it under a real
// display (xvfb-run) on a demo database:
//
//   r08 demo-db stress.db --days 1 --animals 16000
//   xvfb-run -a bench_first_page --settings SETTINGS --version 6|8 --line ID --date YYYY-MM-DD [--runs N]
#include "forms/U_Preview7.h"
#include "module/U_Module.h"
#include "platform/report/PageViewer.h"
#include "reports/ReportWindows.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"
#include "search/C_PesquisaGlobal7Report.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace r08;

namespace {

// Notes the first paint of a page in any page view, and the end of the
// production; then closes the preview.
class Watch : public QObject {
public:
    QElapsedTimer clock;
    double firstPage = -1;
    double allPages = -1;
    int pages = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && firstPage < 0 && clock.isValid()) {
            auto* widget = qobject_cast<QWidget*>(watched);
            auto* view = widget ? qobject_cast<platform::report::PageViewer*>(widget->parentWidget()) : nullptr;
            if (view && view->pageCount() > 0) {
                firstPage = clock.nsecsElapsed() / 1e6;
                watchProduction(view);
            }
        }
        return false;
    }

private:
    void watchProduction(platform::report::PageViewer* view)
    {
        auto* poll = new QTimer(view);
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, view, [this, view, poll] {
            if (view->isProducing() || !view->isProduced())
                return;
            poll->stop();
            allPages = clock.nsecsElapsed() / 1e6;
            pages = view->pageCount();
            if (auto* preview = qobject_cast<QDialog*>(view->window()))
                preview->reject();
        });
        poll->start();
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("file"));
    const QCommandLineOption version(QStringLiteral("version"), {}, QStringLiteral("6|8"), QStringLiteral("6"));
    const QCommandLineOption line(QStringLiteral("line"), {}, QStringLiteral("id"), QStringLiteral("1"));
    const QCommandLineOption date(QStringLiteral("date"), {}, QStringLiteral("yyyy-mm-dd"));
    const QCommandLineOption runs(QStringLiteral("runs"), {}, QStringLiteral("n"), QStringLiteral("3"));
    parser.addOptions({settings, version, line, date, runs});
    parser.process(app);

    QFile file(parser.value(settings));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read the settings file\n");
        return 2;
    }
    qputenv("R08_UNATTENDED", "1");
    module::DBSyncXE(QString::fromLocal8Bit(file.readAll()));
    std::unique_ptr<QDialog> dialog(reports::createMapeamentoWindow(
        parser.value(version).toInt(), module::connection(), search::F_PesquisaGlobal7Report, nullptr));
    auto* window = static_cast<reports::MapeamentoWindow*>(dialog.get());
    window->show();
    QApplication::processEvents();
    window->DBLookupComboBoxLinha->setCurrentIndex(window->DBLookupComboBoxLinha->findData(parser.value(line).toDouble()));
    window->cxDateEditDataAbate->setDate(QDate::fromString(parser.value(date), Qt::ISODate));

    std::vector<double> first, all;
    for (int i = 0; i < std::max(1, parser.value(runs).toInt()); ++i) {
        Watch watch;
        app.installEventFilter(&watch);
        watch.clock.start();
        window->B_Visualiza->click();
        app.removeEventFilter(&watch);
        std::printf("run %d: first page %.0f ms, all %d pages %.0f ms\n", i + 1, watch.firstPage, watch.pages,
                    watch.allPages);
        std::fflush(stdout);
        first.push_back(watch.firstPage);
        all.push_back(watch.allPages);
    }
    // The first click reads a database the connection has not read yet; the
    // clicks after it find its pages in memory and the results kept by the
    // queries that reuse an unchanged result.
    std::printf("first click: first page %.0f ms, all pages %.0f ms\n", first.front(), all.front());
    if (first.size() > 1) {
        first.erase(first.begin());
        all.erase(all.begin());
        std::printf("median of the clicks after it: first page %.0f ms, all pages %.0f ms\n", median(first),
                    median(all));
    }
    dialog.reset();
    module::LibExit();
    return 0;
}
