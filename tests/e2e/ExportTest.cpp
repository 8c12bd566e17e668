// The export command end to end: a real process, a real database file, a real
// PDF read back with pdftotext.
#include "tests/e2e/ExportSupport.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using r08::testing::Scenario;

namespace {

using Outcome = r08::testing::ToolOutcome;

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.db.exec("UPDATE DESTINO_ABATE SET ATIVO = 1");
        s.carcass(1, 500, 1, 1, 101, 102);
        s.carcass(2, 501, 1, 2, 101, 101, 2, 1);
        s.anomaly(1, "A", "CAM");
        s.db.insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", 101}, {"DATA_ABATE", Scenario::kDay}, {"MATURACAO", 1}});
        r08::testing::writeSettings(s.db, dir.filePath("settings.txt"));
    }

    Outcome r08(const QStringList& arguments) { return r08::testing::runTool(s.db, arguments); }

    Outcome exportPdf(int version, const QStringList& extra, const QString& pdf)
    {
        return r08(QStringList{"export", "--settings", dir.filePath("settings.txt"), "--version",
                               QString::number(version), "--line", "10", "--date", "2026-03-02", "--pdf", pdf}
                   + extra);
    }

    static QString text(const QString& pdf) { return r08::testing::pdfText(pdf); }

    Scenario s;
    QTemporaryDir dir;
};

TEST_F(Export, BothVersionsWriteTheReport)
{
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        const QString pdf = dir.filePath(QString("r08-v%1.pdf").arg(version));
        const Outcome run = exportPdf(version, {"--signatures"}, pdf);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString page = text(pdf);
        for (const char* expected :
             {"Mapeamento de Câmaras de Resfriamento", "R08", "Linha Produção:", "10 - Bovinos", "02/03/2026",
              "1 - Câmara 1", "2 - Câmara 2", "MATURAÇÃO", "Total de Meias Carcaças na Câmara:", "BR1", "BR2",
              "Carcaças", "Legenda Habilitações", "EU - União Europeia", "Legenda Anomalias", "11 - Hematoma",
              "Inspetor da Rastreabilidade", "Supervisor da Rastreabilidade", "TRAVOLIN Software", "Página 1"})
            EXPECT_TRUE(page.contains(QString::fromUtf8(expected))) << expected;
        EXPECT_FALSE(QFile::exists(pdf + ".part"));
    }
}

TEST_F(Export, OptionsAndFiltersReachThePage)
{
    const QString pdf = dir.filePath("filtered.pdf");
    const Outcome run = exportPdf(8, {"--destination", "EU", "--destination", "CHI", "--lot", "1", "--chamber", "1",
                                  "--hide-conforming-for"},
                              pdf);
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QString page = text(pdf);
    EXPECT_TRUE(page.contains("Habilitação: EU, CHI")) << page.toStdString();
    EXPECT_TRUE(page.contains("Câmara: 1"));
    EXPECT_FALSE(page.contains("2 - Câmara 2"));
    EXPECT_FALSE(page.contains("Conforme Para"));
    EXPECT_FALSE(page.contains("Inspetor da Rastreabilidade"));
}

TEST_F(Export, FailuresLeaveNoFileAndSayWhy)
{
    const QString pdf = dir.filePath("out.pdf");
    QFile previous(pdf);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("earlier file");
    previous.close();

    struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--chamber", "3"}, 3, "Nenhum Mapeamento Encontrado Nesta Data! "},
        {{"--lot", "1", "--lot", "x"}, 1, "'x' is not a valid integer value"},
        {{"--version", "7"}, 2, "--version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        QStringList arguments{"export", "--settings", dir.filePath("settings.txt"), "--line", "10", "--date",
                              "2026-03-02", "--pdf", pdf};
        if (!c.arguments.contains("--version"))
            arguments << "--version" << "6";
        const Outcome run = r08(arguments + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("earlier file"));
        EXPECT_FALSE(QFile::exists(pdf + ".part"));
    }
}

} // namespace
