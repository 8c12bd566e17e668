// Times the opening of every data set of one report run, versions 6 and 8, on
// a demo day of about 3,000 animals on one line in band mode.
//
//   bench_datasets [--animals N]
//   bench_datasets --database DEMO.db --line ID --date YYYY-MM-DD
#include "bench/Timed.h"
#include "platform/server/DemoDatabase.h"
#include "platform/server/EmbeddedServer.h"
#include "session/Deployment.h"
#include "reports/U_RMapeamentoCamaraResfriamento_DataSets.h"
#include "session/U_Global_Library.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

using namespace r08;

using bench::timed;

namespace {

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM"); 0 where there is none.
double memoryMiB(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::server::install();
    session::install();
    int animals = 5500; // the day's animals over all lines; the busiest line gets about 3,000
    QString database; // an existing demo database instead of a new one, with --line and --date
    qint64 line = 0;
    QDate day;
    for (int i = 1; i + 1 < argc; ++i) {
        const QByteArray option(argv[i]);
        const QByteArray value(argv[i + 1]);
        if (option == "--animals")
            animals = value.toInt();
        else if (option == "--database")
            database = QString::fromLocal8Bit(value);
        else if (option == "--line")
            line = value.toLongLong();
        else if (option == "--date")
            day = QDate::fromString(QString::fromLatin1(value), Qt::ISODate);
    }

    QTemporaryDir dir;
    QString path = database;
    platform::server::DemoOptions options;
    if (path.isEmpty()) {
        path = dir.filePath("bench.db");
        options.days = 1;
        options.animalsPerDay = animals;
        options.hashIterations = 1000;
        platform::server::DemoSummary summary;
        const double creation = timed([&] { summary = platform::server::createDemoDatabase(path, options); });
        std::printf("demo database: %d records in %.0f ms; line %lld has %d records on %s\n", summary.records,
                    creation, summary.busiestLine, summary.busiestLineRecords,
                    qPrintable(summary.busiestDay.toString(Qt::ISODate)));
        line = summary.busiestLine;
        day = summary.busiestDay;
    } else if (line == 0 || !day.isValid()) {
        std::fprintf(stderr, "--database needs --line and --date\n");
        return 2;
    }

    qputenv("R08_ROLE_PASSWORD", options.rolePassword.toUtf8());
    session::Global_Library = new session::TGlobal_Library;
    auto& connection = session::Global_Library->DBXConnection;
    connection.setDatabase("sqlite:" + path);
    connection.setUserName(platform::server::kDemoUser);
    connection.setPassword(platform::server::kDemoPassword);
    connection.open();

    const reports::RunFilter filter{double(line), day, 0, 0};
    std::printf("resident before the data sets: %.1f MiB (peak so far %.1f MiB)\n",
                memoryMiB("VmRSS"), memoryMiB("VmHWM"));
    for (int version : {6, 8}) {
        std::unique_ptr<reports::MapeamentoDataSets> ds;
        if (version == 6)
            ds = std::make_unique<reports::MapeamentoDataSetsV6>(connection);
        else
            ds = std::make_unique<reports::MapeamentoDataSetsV8>(connection);

        std::printf("\nversion %d\n", version);
        // As in a report run: every data set read in one read snapshot.
        connection.beginReadSnapshot();
        double total = 0;
        const auto step = [&](const char* name, const std::function<void()>& work) {
            const double ms = timed(work);
            total += ms;
            std::printf("  %-28s %8.1f ms\n", name, ms);
        };
        step("cds_LinhaProducao", [&] { ds->openLinhaProducao(); });
        step("cds_Relatorio", [&] { ds->openRelatorio(filter); });
        step("cds_classificado (all)", [&] { ds->OpenCarcassDetail(filter); });
        step("cds_Resumo", [&] { ds->openResumo(filter, QString()); });
        int chambers = 0;
        step("cds_lotes (every chamber)", [&] {
            for (ds->cds_Relatorio.first(); !ds->cds_Relatorio.eof(); ds->cds_Relatorio.next(), ++chambers)
                ds->openLotes(ds->cds_Relatorio.fieldByName("ID_CAMARA").asFloat(), filter);
        });
        step("legend keys and legends", [&] {
            ds->FillLegendKeys();
            ds->openLegends();
        });
        std::printf("  %-28s %8.1f ms  (%d chamber rows, %d sides, %d summary rows)\n", "whole run", total, chambers,
                    ds->cds_classificado.data().rowCount(), ds->cds_Resumo.recordCount());
        std::printf("  resident with the data sets open: %.1f MiB (peak %.1f MiB)\n", memoryMiB("VmRSS"),
                    memoryMiB("VmHWM"));
        connection.endReadSnapshot();
    }
    delete session::Global_Library;
    session::Global_Library = nullptr;
    return 0;
}
