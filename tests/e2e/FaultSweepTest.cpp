// One database fault at every statement position of a whole export, both
// versions: each run either writes the report the fault-free run writes, or
// fails (exit 1) and writes no file. The export runs in this process, through
// the tool's own command, so that the data layer's fault hook reaches it.
#include "platform/ScopeGuard.h"
#include "platform/data/StatementFaults.h"
#include "tests/e2e/ExportSupport.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/QtPrinters.h"
#include "tools/Command.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace r08::platform::data;
using r08::testing::Scenario;

namespace {

// What the export did: its exit code, as the tool's main gives it.
int exportInProcess(const QStringList& arguments)
{
    try {
        return r08::tools::exportReport(arguments);
    } catch (const std::exception&) {
        return r08::tools::kExitFailure;
    }
}

// The report's text without the emission time, which is the run's own.
QString reportText(const QString& pdf)
{
    static const QRegularExpression emission(QStringLiteral("Emissão:\\s*\\S+\\s+\\S+"));
    return r08::testing::pdfText(pdf).replace(emission, QString());
}

struct FaultKind {
    const char* name;
    StatementFault fault;
};

// As Qt's SQLite driver reports them: a step that failed after the busy
// timeout, a table locked by this very connection, and a statement whose
// connection went away.
const FaultKind kFaults[] = {
    {"busy", {0, QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("database is locked"),
                           QSqlError::ConnectionError, QStringLiteral("5")), false}},
    {"locked", {0, QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("database table is locked"),
                             QSqlError::StatementError, QStringLiteral("6")), false}},
    {"lost", {0, QSqlError(QStringLiteral("Unable to fetch row"), QStringLiteral("disk I/O error"),
                           QSqlError::ConnectionError, QStringLiteral("10")), true}},
};

TEST(FaultSweep, EveryStatementPositionEitherPrintsTheSameReportOrFailsWithoutAFile)
{
    // Small, but with everything a run reads and stages: two chambers, both
    // bands, filters, anomalies and the legends they call for.
    Scenario s;
    s.db.exec("UPDATE DESTINO_ABATE SET ATIVO = 1");
    s.db.insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", 1}, {"BANDA", "A"}, {"ID_DESTINO_ABATE", 1}})
        .insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", 1}, {"BANDA", "A"}, {"ID_DESTINO_ABATE", 2}});
    s.carcass(1, 500, 1, 1, 101, 102);
    s.carcass(2, 501, 1, 2, 101, 101, 2, 1);
    s.anomaly(1, "A", "CAM");
    s.anomaly(2, "B", "CAM", 2);
    s.db.insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", 101}, {"DATA_ABATE", Scenario::kDay}, {"MATURACAO", 1}});
    QTemporaryDir dir;
    r08::testing::writeSettings(s.db, dir.filePath("settings.txt"));
    qputenv("R08_ROLE_PASSWORD", s.db.rolePassword().toUtf8());
    // The name of every file written would fill the log.
    QBuffer quiet;
    quiet.open(QIODevice::WriteOnly);
    r08::tools::out().setDevice(&quiet); // deletes the stream's own device on stdout
    const r08::ScopeExit restore([] {
        static QFile standardOutput;
        standardOutput.open(stdout, QIODevice::WriteOnly);
        r08::tools::out().setDevice(&standardOutput);
    });

    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        const QString pdf = dir.filePath("r08.pdf");
        const QStringList arguments{"export", "--settings", dir.filePath("settings.txt"), "--version",
                                    QString::number(version), "--line", "10", "--date", "2026-03-02",
                                    "--destination", "EU", "--destination", "CHI", "--lot", "1", "--lot", "2",
                                    "--signatures", "--pdf", pdf};
        disarmStatementFaults();
        ASSERT_EQ(exportInProcess(arguments.mid(1)), 0);
        const quint64 positions = statementsSent();
        const QString expected = reportText(pdf);
        ASSERT_TRUE(expected.contains("Legenda Anomalias")) << expected.toStdString();
        ASSERT_GT(positions, 20u);

        for (const FaultKind& kind : kFaults) {
            SCOPED_TRACE(kind.name);
            int same = 0, failed = 0;
            for (quint64 n = 1; n <= positions; ++n) {
                SCOPED_TRACE(n);
                QFile::remove(pdf);
                StatementFault fault = kind.fault;
                fault.nth = n;
                armStatementFault(fault);
                const int exitCode = exportInProcess(arguments.mid(1));
                ASSERT_GE(statementsSent(), n) << "the fault was never reached";
                if (exitCode == 0) {
                    ++same;
                    EXPECT_EQ(reportText(pdf), expected) << "a different report with success";
                } else {
                    ++failed;
                    EXPECT_EQ(exitCode, 1);
                    EXPECT_FALSE(QFile::exists(pdf)) << "a file after a failure";
                }
            }
            const QStringList left = QDir(dir.path()).entryList({"r08.pdf*"}, QDir::Files);
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
            std::printf("[ sweep ] version %d, %s at each of %llu positions: %d same report, %d failed\n", version,
                        kind.name, static_cast<unsigned long long>(positions), same, failed);
        }
    }
    disarmStatementFaults();
}

} // namespace
