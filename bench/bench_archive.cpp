// Times what the preview does beside the pages on a stress day (about 16,000
// animals, version 8): writing and reading the report archive, the text search
// over all pages, and drawing page thumbnails.
//
//   bench_archive [--animals N] [--version 6|8]
#include "bench/Timed.h"
#include "module/U_Module.h"
#include "platform/report/Archive.h"
#include "platform/report/Engine.h"
#include "platform/report/Renderer.h"
#include "platform/report/TextSearch.h"
#include "platform/server/DemoDatabase.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace r08;

using bench::timed;

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is being constructed, so the variable has
    // to be in the environment before that line.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int animals = 16000;
    int version = 8;
    // The loop ends one short of argc, so argv[i + 1] exists for whatever option is looked at; an
    // option given last, without a value, is ignored. A value that is not a number becomes 0
    // through toInt.
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--animals")
            animals = QByteArray(argv[i + 1]).toInt();
        if (QByteArray(argv[i]) == "--version")
            version = QByteArray(argv[i + 1]).toInt();
    }

    // Holds both the demo database and the archive; the directory and its contents are removed
    // when main returns.
    QTemporaryDir dir;
    platform::server::DemoOptions options;
    options.days = 1;
    options.animalsPerDay = animals;
    options.hashIterations = 1000;
    const auto summary = platform::server::createDemoDatabase(dir.filePath("bench.db"), options);
    // The password comes from the same options the database was created with, and it is in the
    // environment before DBSyncXE is called.
    qputenv("R08_ROLE_PASSWORD", options.rolePassword.toUtf8());
    qputenv("R08_UNATTENDED", "1");
    module::DBSyncXE(QStringLiteral("SERVER NAME=sqlite:%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=1\n")
                         .arg(dir.filePath("bench.db"), platform::server::kDemoUser, platform::server::kDemoPassword));

    auto run = reports::MapeamentoRun::create(version, module::connection());
    run->start();
    // selectLineRow takes a row, so lineRow first turns the id of the busiest line into one. The
    // request below names the same line and its busiest day, which gives the run the largest load
    // in the demo data.
    run->selectLineRow(run->lineRow(double(summary.busiestLine)));
    reports::MapeamentoRequest request;
    request.lineId = double(summary.busiestLine);
    request.slaughterDate = summary.busiestDay;
    run->prepare(request);
    platform::report::Document doc;
    // Creating the database, starting the run and preparing the request stay outside this figure.
    const double production = timed([&] { platform::report::produce(run->report(), doc); });
    size_t items = 0;
    for (const auto& page : doc.pages)
        items += page.items.size();
    std::printf("version %d, %d records: %zu pages, %zu items, produced in %.0f ms\n", version,
                summary.busiestLineRecords, doc.pages.size(), items, production);

    const QString file = dir.filePath("report.r08");
    const double write = timed([&] { platform::report::writeArchive(doc, file); });
    // Declared outside the lambda so that the pages outlive the timing; their count is printed to
    // be compared with the number of pages produced.
    platform::report::Document back;
    const double read = timed([&] { back = platform::report::readArchive(file); });
    std::printf("archive: %.1f MB, written in %.0f ms, read in %.0f ms (%zu pages)\n",
                QFileInfo(file).size() / 1e6, write, read, back.pages.size());

    platform::report::TextSearch search;
    search.setQuery(QStringLiteral("105"));
    const double scan = timed([&] { search.scan(doc); });
    std::printf("text search over all pages: %.0f ms, %zu hits\n", scan, search.hits().size());

    // At most 50 pages are drawn, and the total is divided by this count: 400 ms for 50 pages
    // prints 8.0 ms a page. The scale passed to pageImage is 120 over the page width, so a page
    // 300 wide is drawn at 0.4.
    const int pictures = std::min<int>(50, int(doc.pages.size()));
    const double thumbnails = timed([&] {
        for (int i = 0; i < pictures; ++i)
            platform::report::pageImage(doc, i, 120 / doc.pageSize.width());
    });
    std::printf("thumbnails: %.1f ms a page\n", thumbnails / pictures);
    // Runs while the application object and the temporary directory still exist, since both go
    // only when main returns.
    module::LibExit();
    return 0;
}
