// The export command end to end: a real process, a real database file, a real
// PDF read back with pdftotext.
#include "platform/report/Archive.h"
#include "platform/report/Page.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using r08::testing::Scenario;

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        s.db.exec("UPDATE DESTINO_ABATE SET ATIVO = 1");
        s.carcass(1, 500, 1, 1, 101, 102);
        s.carcass(2, 501, 1, 2, 101, 101, 2, 1);
        s.anomaly(1, "A", "CAM");
        s.db.insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", 101}, {"DATA_ABATE", Scenario::kDay}, {"MATURACAO", 1}});
        QFile settings(dir.filePath("settings.txt"));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(QString("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=1\r\n")
                           .arg(s.db.serverName(), s.db.user(), s.db.password())
                           .toLocal8Bit());
    }

    Outcome r08(QStringList arguments)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("R08_ROLE_PASSWORD", s.db.rolePassword());
        p.setProcessEnvironment(env);
        p.start(QDir(qEnvironmentVariable("R08_BINARY_DIR")).filePath("bin/r08"), arguments);
        EXPECT_TRUE(p.waitForFinished(120000));
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    Outcome exportPdf(int version, const QStringList& extra, const QString& pdf)
    {
        return r08(QStringList{"export", "--settings", dir.filePath("settings.txt"), "--version",
                               QString::number(version), "--line", "10", "--date", "2026-03-02", "--pdf", pdf}
                   + extra);
    }

    static QString text(const QString& pdf)
    {
        QProcess p;
        p.start("pdftotext", {"-layout", pdf, "-"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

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

// --archive writes the report archive, alone or beside the PDF, from one
// production: the same pages in both.
TEST_F(Export, WritesTheArchiveAloneOrBesideThePdf)
{
    const QString archive = dir.filePath("mapa.r08");
    const QString pdf = dir.filePath("mapa.pdf");
    const Outcome both = exportPdf(6, {"--archive", archive}, pdf);
    ASSERT_EQ(both.exitCode, 0) << both.err.toStdString();
    EXPECT_EQ(both.out.split('\n', Qt::SkipEmptyParts), (QStringList{pdf, archive}));
    const r08::platform::report::Document pages = r08::platform::report::readArchive(archive);
    EXPECT_TRUE(pages.complete);
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages.pages.size()))));
    bool chamber = false;
    for (const auto& page : pages.pages)
        chamber |= page.find("ppDBText20") && page.find("ppDBText20")->text == QString("2 - Câmara 2");
    EXPECT_TRUE(chamber);

    const QString alone = dir.filePath("so.r08");
    const Outcome only = r08({"export", "--settings", dir.filePath("settings.txt"), "--version", "8", "--line", "10",
                              "--date", "2026-03-02", "--archive", alone});
    ASSERT_EQ(only.exitCode, 0) << only.err.toStdString();
    EXPECT_GE(r08::platform::report::readArchive(alone).pages.size(), 2u);

    const Outcome neither = r08({"export", "--settings", dir.filePath("settings.txt"), "--version", "8", "--line",
                                 "10", "--date", "2026-03-02"});
    EXPECT_EQ(neither.exitCode, 2);
    EXPECT_TRUE(neither.err.contains("falta --pdf ou --archive")) << neither.err.toStdString();
}

} // namespace
