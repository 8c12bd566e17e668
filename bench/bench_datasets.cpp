// Times the opening of every data set of one report run, versions 6 and 8, on
// a demo day of about 3,000 animals on one line in band mode; before that, the
// client data set's own work: 10,000 rows of 15 columns read from the database,
// sorted on three fields and walked, and 1,000 master moves over 100,000 detail
// rows.
//
//   bench_datasets [--animals N]
//   bench_datasets --database DEMO.db --line ID --date YYYY-MM-DD
#include "bench/Timed.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Query.h"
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
    // The colon belongs to the key, so a name matches its whole field and not a longer one that
    // begins with it.
    const QByteArray key = QByteArray(name) + ':';
    // The figures are in kB: for "VmRSS:   204800 kB" the text after the key is trimmed, its first
    // word 204800 is taken, and the division by 1024 gives 200.0 MiB.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The client data set alone, on rows of its own and on a query of the
// connection that makes its rows itself.
void clientDataSets(platform::data::Connection& connection)
{
    using namespace platform::data;
    std::printf("\nclient data sets\n");

    Query q(connection);
    q.setSqlText(QStringLiteral(
        "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10000) "
        "SELECT 'a' || I C0, I C1, I * 1.5 C2, 'b' || I C3, I C4, I * 2.5 C5, 'c' C6, I C7, 0.5 C8, 'd' C9, "
        "I C10, 1.5 C11, '2026-03-02 07:05:09' C12, I C13, I C14 FROM N"));
    ClientDataSet read;
    read.setProvider(&q);
    const double opening = timed([&] { read.open(); });
    std::printf("  %-28s %8.1f ms  (%d rows)\n", "open 10,000 x 15", opening, read.recordCount());

    RowSet rows;
    for (int c = 0; c < 15; ++c)
        rows.columns.append(Column{QStringLiteral("C%1").arg(c), DataType::LargeInt, 0, 0, 0});
    // C1 holds texts from "x0" to "x96", the other columns numbers below 1000: row 1 has 919 in C0
    // and 921 in C2. Since 7919 and 1000 share no factor, a value of C0 comes back on ten rows,
    // 1000 apart. Their C1 texts differ, so C1 settles the ties of C0 and the sort has to compare
    // numbers as well as text.
    for (int r = 0; r < 10000; ++r) {
        QVariantList row;
        for (int c = 0; c < 15; ++c)
            row.append(c == 1 ? QVariant(QStringLiteral("x%1").arg(r % 97)) : QVariant(qlonglong((r * 7919 + c) % 1000)));
        rows.rows.append(row);
    }
    ClientDataSet sorted;
    // The sort fields are set before the rows arrive, so that the clock below covers taking the
    // rows over, sorting them and walking them. The row set is moved in and must not be used
    // afterwards.
    sorted.setIndexFieldNames(QStringLiteral("C0;C1;C2"));
    qlonglong sum = 0;
    const double sorting = timed([&] {
        sorted.setRows(std::move(rows));
        // Looked up once before the loop; the same field then gives the value of whichever row the
        // cursor stands on, so the search by name does not weigh on the walk. Printing the sum
        // keeps the reads from being work without a result.
        const Field f = sorted.fieldByName(QStringLiteral("C3"));
        for (sorted.first(); !sorted.eof(); sorted.next())
            sum += f.asLargeInt();
    });
    std::printf("  %-28s %8.1f ms  (sum %lld)\n", "sort 10,000 on 3 and walk", sorting, sum);

    RowSet masters;
    masters.columns.append(Column{QStringLiteral("ID"), DataType::Unknown, 0, 0, 0});
    // The masters run from 999 down to 0, against the order of the detail index, so the walk does
    // not simply follow the sorted details.
    for (int i = 999; i >= 0; --i)
        masters.rows.append(QVariantList{i});
    RowSet details;
    details.columns.append(Column{QStringLiteral("ID"), DataType::Unknown, 0, 0, 0});
    details.columns.append(Column{QStringLiteral("SEQ"), DataType::Unknown, 0, 0, 0});
    // The sequence is the outer loop, so the 100 rows of one master lie 1,000 rows apart as
    // loaded. They come together only through the index on ID and SEQ.
    for (int s = 0; s < 100; ++s)
        for (int i = 0; i < 1000; ++i)
            details.rows.append(QVariantList{i, s});
    // Declared before the detail set, which keeps a link to it and is therefore destroyed first.
    ClientDataSet master;
    ClientDataSet detail;
    detail.setIndexFieldNames(QStringLiteral("ID;SEQ"));
    // The link uses ID, the leading index field. Walking the details from first to eof then covers
    // the rows of the current master, and the count ends at 1,000 x 100 = 100,000.
    detail.setMasterSource(&master, QStringLiteral("ID"));
    detail.setRows(std::move(details));
    master.setRows(std::move(masters));
    int seen = 0;
    // Both sets are loaded before the clock starts; the figure is for the master moves and the
    // detail walks they cause.
    const double walking = timed([&] {
        for (master.first(); !master.eof(); master.next())
            for (detail.first(); !detail.eof(); detail.next())
                ++seen;
    });
    std::printf("  %-28s %8.1f ms  (%d detail rows)\n", "1,000 masters x 100 details", walking, seen);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Both installs come before the demo database is created and before the connection is opened.
    platform::server::install();
    session::install();
    int animals = 5500; // the day's animals over all lines; the busiest line gets about 3,000
    QString database; // an existing demo database instead of a new one, with --line and --date
    qint64 line = 0;
    QDate day;
    // The step is one argument, so values are compared with the option names too, which does no
    // harm as long as a value does not look like an option. A date that cannot be parsed leaves
    // the day invalid.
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
    // Kept outside the branch because the role password is read from it below in both cases; with
    // an existing database it is the default one, so that database must have been made with the
    // same password.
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
        // Replaces whatever was given on the command line: --line and --date count only together
        // with --database.
        line = summary.busiestLine;
        day = summary.busiestDay;
    } else if (line == 0 || !day.isValid()) {
        std::fprintf(stderr, "--database needs --line and --date\n");
        return 2;
    }

    qputenv("R08_ROLE_PASSWORD", options.rolePassword.toUtf8());
    // The connection is a member of this object and is used by reference from here on, so the
    // object may be deleted only after the last data set is gone.
    session::Global_Library = new session::TGlobal_Library;
    auto& connection = session::Global_Library->DBXConnection;
    connection.setDatabase("sqlite:" + path);
    connection.setUserName(platform::server::kDemoUser);
    connection.setPassword(platform::server::kDemoPassword);
    connection.open();

    clientDataSets(connection);

    // One filter serves both versions, so their figures are for the same line and day.
    const reports::RunFilter filter{double(line), day, 0, 0};
    // The peak already includes the creation of the demo database and the client data set tests
    // above.
    std::printf("resident before the data sets: %.1f MiB (peak so far %.1f MiB)\n",
                memoryMiB("VmRSS"), memoryMiB("VmHWM"));
    for (int version : {6, 8}) {
        // Owned by one turn of the loop: the data sets of version 6 are released before those of
        // version 8 are made. The peak figure belongs to the whole process, though, so the one
        // printed for version 8 can still stem from version 6.
        std::unique_ptr<reports::MapeamentoDataSets> ds;
        if (version == 6)
            ds = std::make_unique<reports::MapeamentoDataSetsV6>(connection);
        else
            ds = std::make_unique<reports::MapeamentoDataSetsV8>(connection);

        std::printf("\nversion %d\n", version);
        // As in a report run: every data set read in one read snapshot.
        connection.beginReadSnapshot();
        double total = 0;
        // Adds the time of the work alone to the total; the printing is left out. The name is
        // padded to 28 characters to keep the columns aligned.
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
        // Walks the chamber rows opened by the cds_Relatorio step and opens the lots again for
        // each, as a single figure: with 12 rows it is the sum of 12 openings. This step therefore
        // has to follow that one.
        step("cds_lotes (every chamber)", [&] {
            for (ds->cds_Relatorio.first(); !ds->cds_Relatorio.eof(); ds->cds_Relatorio.next(), ++chambers)
                ds->openLotes(ds->cds_Relatorio.fieldByName("ID_CAMARA").asFloat(), filter);
        });
        // The keys are filled before the legends are opened, and both count as one step.
        step("legend keys and legends", [&] {
            ds->FillLegendKeys();
            ds->openLegends();
        });
        std::printf("  %-28s %8.1f ms  (%d chamber rows, %d sides, %d summary rows)\n", "whole run", total, chambers,
                    ds->cds_classificado.data().rowCount(), ds->cds_Resumo.recordCount());
        std::printf("  resident with the data sets open: %.1f MiB (peak %.1f MiB)\n", memoryMiB("VmRSS"),
                    memoryMiB("VmHWM"));
        // Ends the snapshot before the next version begins its own, so the two do not nest.
        connection.endReadSnapshot();
    }
    // The connection goes with the object; the data sets that used it were destroyed at the end of
    // their turn in the loop.
    delete session::Global_Library;
    session::Global_Library = nullptr;
    return 0;
}
