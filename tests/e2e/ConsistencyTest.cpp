// A report reads one state of the database from its first query to its last
// page, while another program goes on writing carcass records into it.
#include "tests/e2e/ExportSupport.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/QtPrinters.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using r08::testing::Scenario;

namespace {

constexpr int kLots = 2;
constexpr int kPerLot = 250;

class ConcurrentWriter : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Company 2 (line 20) keeps one side per carcass: every code prints once.
        s.lot(602, 901, 8, 3);
        for (int i = 0; i < kLots * kPerLot; ++i)
            s.carcass(10000 + i, i < kPerLot ? 600 : 602, 2, i + 1, 101, 101);
        r08::testing::writeSettings(s.db, dir.filePath("settings.txt"));
    }

    int records() const { return s.db.value("SELECT COUNT(*) FROM REGISTRO_ABATE").toInt(); }

    Scenario s;
    QTemporaryDir dir;
};

// Every "BR<id>" code of the carcass list and how often it prints.
QMap<QString, int> codes(const QString& text)
{
    QMap<QString, int> seen;
    static const QRegularExpression code(QStringLiteral("\\bBR(\\d+)\\b"));
    for (auto m = code.globalMatch(text); m.hasNext();)
        ++seen[m.next().captured(0)];
    return seen;
}

QList<int> numbersAfter(const QString& text, const QString& pattern)
{
    QList<int> numbers;
    const QRegularExpression re(pattern);
    for (auto m = re.globalMatch(text); m.hasNext();)
        numbers << m.next().captured(1).remove(QLatin1Char('.')).toInt();
    return numbers;
}

TEST_F(ConcurrentWriter, EveryPageAndTheSummaryShowTheOneStateTheRunBeganWith)
{
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        // One record every 10 ms into the first lot, whose rows print before the
        // second lot's: a page that read newer rows would shift the list.
        QProcess writer;
        writer.start(QDir(qEnvironmentVariable("R08_BINARY_DIR")).filePath("bin/r08_slaughter_writer"),
                     {s.db.path(), QString::number(version * 100000), "600", "2", "1101", "10", "60"});
        ASSERT_TRUE(writer.waitForReadyRead(10000)) << writer.readAllStandardError().toStdString();
        ASSERT_EQ(writer.readLine().trimmed(), "started");

        const int before = records();
        const QString pdf = dir.filePath(QString("v%1.pdf").arg(version));
        QElapsedTimer timer;
        timer.start();
        const auto run = r08::testing::runTool(
            s.db, {"export", "--settings", dir.filePath("settings.txt"), "--version", QString::number(version),
                   "--line", "20", "--date", "2026-03-02", "--pdf", pdf});
        const qint64 took = timer.elapsed();
        const int after = records();
        writer.closeWriteChannel();
        ASSERT_TRUE(writer.waitForFinished(20000));
        ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        ASSERT_GT(after, before) << "the writer wrote while the report ran (" << took << " ms)";

        const QString text = r08::testing::pdfText(pdf);
        const QMap<QString, int> printed = codes(text);
        for (auto it = printed.begin(); it != printed.end(); ++it)
            EXPECT_EQ(it.value(), 1) << it.key().toStdString() << " printed more than once";
        const int listed = int(printed.size());
        EXPECT_GE(listed, before) << "rows that were there when the run began";
        EXPECT_LE(listed, after);

        // The chamber total on every page and the summary's total agree with the list.
        const QList<int> pageTotals = numbersAfter(text, QStringLiteral("Total de (?:Meias )?Carcaças na Câmara:\\s+([\\d.]+)"));
        ASSERT_FALSE(pageTotals.isEmpty());
        for (int total : pageTotals)
            EXPECT_EQ(total, listed);
        const QList<int> summary = numbersAfter(text, QStringLiteral("(?m)^\\s*Total\\s+([\\d.]+)\\s"));
        ASSERT_EQ(summary.size(), 1) << text.toStdString();
        EXPECT_EQ(summary.first(), listed);
    }
}

} // namespace
