// The export command end to end: a real process, a real database file, a real
// PDF read back with pdftotext.
#include "platform/report/Archive.h"
#include "platform/report/Page.h"
#include "tests/e2e/ExportSupport.h"
#include "tests/reports/SpreadsheetCheck.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/QtPrinters.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using r08::testing::Scenario;

namespace {

using Outcome = r08::testing::ToolOutcome;

// Each test gets its own scenario database and temporary folder. The tool runs as a separate
// process, so a test reaches it only through arguments, environment and files, and judges it by
// exit code, output and the files left behind.
class Export : public ::testing::Test {
protected:
    // The tests below lean on these records. Chamber 2 has to hold something, or its absence under
    // a chamber filter would prove nothing, and chamber 3 has to stay empty, because the run that
    // asks for it must end with exit code 3.
    void SetUp() override
    {
        s.db.exec("UPDATE DESTINO_ABATE SET ATIVO = 1");
        s.carcass(1, 500, 1, 1, 101, 102);
        s.carcass(2, 501, 1, 2, 101, 101, 2, 1);
        s.anomaly(1, "A", "CAM");
        s.db.insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", 101}, {"DATA_ABATE", Scenario::kDay}, {"MATURACAO", 1}});
        // Comes after the database is set up and before any run: exportPdf and most direct calls
        // name this settings file.
        r08::testing::writeSettings(s.db, dir.filePath("settings.txt"));
    }

    // Waits for the process to end. A process that did not exit normally gives exit code -1, which
    // no test expects, so a crash cannot pass for one of the tool's own failures 1, 2 or 3.
    Outcome r08(const QStringList& arguments) { return r08::testing::runTool(s.db, arguments); }

    // Line, date, settings and PDF target are fixed here and `extra` goes behind them. A second
    // --version or --line ends the tool with exit code 2, so `extra` must not bring either.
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
        // The signatures are asked for because the two supervisor and inspector captions are
        // expected below; the filter test leaves the option out and expects the inspector's
        // caption to be missing.
        const Outcome run = exportPdf(version, {"--signatures"}, pdf);
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QString page = text(pdf);
        // The expected texts are UTF-8 and go through fromUtf8 so that the accented letters
        // compare equal to the text read back from the PDF.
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
    // One run carries all the options. The repeated --destination has to come out as one list,
    // "EU, CHI", in the order given. The texts that must be missing are ones the unfiltered run of
    // BothVersionsWriteTheReport does print, so their absence comes from the options.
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
    // A file already stands at the target, so each failing run has something to damage: it must
    // neither truncate nor remove it.
    const QString pdf = dir.filePath("out.pdf");
    QFile previous(pdf);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("earlier file");
    previous.close();

    // Three kinds of failure by exit code: 3 when the filters find nothing, 1 when a value is
    // rejected as no integer, 2 when the command line itself is wrong. The blank values (empty,
    // spaces, a tab) must be refused rather than taken as no filter.
    struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--chamber", "3"}, 3, "Nenhum Mapeamento Encontrado Nesta Data! "},
        {{"--lot", "1", "--lot", "x"}, 1, "'x' is not a valid integer value"},
        {{"--version", "7"}, 2, "--version"},
        {{"--lot", ""}, 2, "--lot vazio"},
        {{"--destination", "EU", "--destination", "  "}, 2, "--destination vazio"},
        {{"--chamber", "\t"}, 2, "--chamber vazio"},
        {{"--version", "6", "--version", "8"}, 2, "--version informado mais de uma vez"},
        {{"--line", "20"}, 2, "--line informado mais de uma vez"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        QStringList arguments{"export", "--settings", dir.filePath("settings.txt"), "--line", "10", "--date",
                              "2026-03-02", "--pdf", pdf};
        // A case that brings its own --version must not get a second one: "--version 7" would then
        // be tested as a repeated option instead of an unknown version. The --line case works the
        // other way round, and repeats the 10 given above.
        if (!c.arguments.contains("--version"))
            arguments << "--version" << "6";
        const Outcome run = r08(arguments + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        // Checked after each case, so a damaged file is reported under the arguments that did it.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("earlier file"));
        EXPECT_FALSE(QFile::exists(pdf + ".part"));
    }
}

// A missing or unreadable file gives the same empty bytes as an empty one. Comparing the result
// with a known non-empty text therefore also proves that the file is there.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat looks at the name itself: a link to a FIFO does not count, nor does a missing path.
// Nothing is opened, since opening a FIFO can block until the other end is opened too.
bool isFifo(const QString& path)
{
    struct stat st {};
    return lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

TEST_F(Export, TargetsThatAreNoNewReportFileAreRefusedBeforeTheRun)
{
    const QString settings = dir.filePath("settings.txt");
    // A hard link is a second name for the same file, and no path comparison or link resolution
    // reveals it; only the identity of the file does. The symbolic link below covers the case that
    // resolving the path does reveal.
    ASSERT_EQ(::link(QFile::encodeName(s.db.path()).constData(), QFile::encodeName(dir.filePath("db-link.pdf")).constData()), 0);
    ASSERT_TRUE(QFile::link(settings, dir.filePath("settings-link.pdf")));
    // Opening a FIFO for writing blocks while nobody reads it, so a tool that opened the target
    // first would hang here.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("fifo.pdf")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
    // A device node of our own (root only): the null device under another name.
    const bool device = geteuid() == 0
        && mknod(QFile::encodeName(dir.filePath("null.pdf")).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;

    // The state before the runs, compared again after the last one. The hash keeps a failure
    // message to 32 bytes instead of a whole database.
    const QByteArray database = QCryptographicHash::hash(contents(s.db.path()), QCryptographicHash::Sha256);
    const QByteArray settingsText = contents(settings);
    struct {
        QString target;
        const char* message;
    } cases[] = {
        {s.db.path(), "próprio arquivo"},
        {dir.filePath("db-link.pdf"), "próprio arquivo"},
        {settings, "próprio arquivo"},
        {dir.filePath("settings-link.pdf"), "próprio arquivo"},
        {dir.filePath("fifo.pdf"), "não é um arquivo comum"},
        {dir.filePath("folder.pdf"), "não é um arquivo comum"},
        {dir.filePath("null.pdf"), "não é um arquivo comum"},
        // Checked before the run: that run would have found nothing (exit 3).
        {dir.filePath("missing/out.pdf"), "não existe"},
    };
    for (const auto& c : cases) {
        // Without the device node this name would be free, and the export would rightly write a
        // new file there.
        if (c.target.endsWith("null.pdf") && !device)
            continue;
        SCOPED_TRACE(c.target.toStdString());
        // Chamber 1 has data, so those runs would succeed if the target were not refused. For the
        // missing folder chamber 3 is used: exit code 1 instead of 3 shows which check came first.
        const Outcome run = exportPdf(6, {"--chamber", c.target.contains("missing") ? "3" : "1"}, c.target);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
    }
    EXPECT_EQ(QCryptographicHash::hash(contents(s.db.path()), QCryptographicHash::Sha256), database);
    EXPECT_EQ(contents(settings), settingsText);
    // The targets must still be what they were. Writing a temporary file and renaming it over the
    // target would leave the contents of settings.txt alone and yet turn the link, the FIFO or the
    // device into a regular file.
    EXPECT_TRUE(QFileInfo(dir.filePath("settings-link.pdf")).isSymLink());
    EXPECT_TRUE(isFifo(dir.filePath("fifo.pdf")));
    EXPECT_TRUE(QFileInfo(dir.filePath("folder.pdf")).isDir());
    if (device) {
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(dir.filePath("null.pdf")).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode));
    }
}

TEST_F(Export, SettingsThatAreNoSmallRegularFileAreRefused)
{
    // Nobody writes into this FIFO, and /dev/zero has no end. A tool that read before looking at
    // the kind of file would wait or read on until the time limit of `finish`.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir.filePath("settings.fifo")).constData(), 0600), 0);
    QFile big(dir.filePath("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The file begins with the valid settings and goes on with 102400 bytes of filling, so its
    // size is what sets it apart from the file the other tests use.
    big.write(contents(dir.filePath("settings.txt")) + QByteArray(100 * 1024, '#'));
    big.close();
    struct {
        QString settings;
        const char* message;
    } cases[] = {
        {"/dev/zero", "não é um arquivo comum"},
        {dir.filePath("settings.fifo"), "não é um arquivo comum"},
        {dir.filePath("big.txt"), "grande demais"},
        {dir.filePath("none.txt"), "não existe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.toStdString());
        const Outcome run = r08({"export", "--settings", c.settings, "--version", "6", "--line", "10", "--date",
                                 "2026-03-02", "--pdf", dir.filePath("out.pdf")});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.message))) << run.err.toStdString();
        // No case has a PDF at this path beforehand, so its absence shows that the refusal came
        // before any output.
        EXPECT_FALSE(QFile::exists(dir.filePath("out.pdf")));
    }
}

// A file system with little room left: a tmpfs of its own where the tests run
// as root and may mount, else a file size limit on the export's process.
class FullDisk {
public:
    // The folder exists in either case, but is a file system of its own only if the mount command
    // ended with 0 within ten seconds. Mounting hides whatever the folder held, so the object has
    // to exist before files are put there.
    explicit FullDisk(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        if (geteuid() != 0)
            return;
        QProcess mount;
        mount.start("mount", {"-t", "tmpfs", "-o", "size=256k,mode=0700", "tmpfs", folder});
        m_mounted = mount.waitForFinished(10000) && mount.exitStatus() == QProcess::NormalExit && mount.exitCode() == 0;
    }
    ~FullDisk()
    {
        // The lazy unmount detaches the folder even while something still uses it. As a local of
        // the test the object goes before the fixture's temporary folder, which can then be
        // removed.
        if (m_mounted)
            QProcess::execute("umount", {"-l", m_folder});
    }
    bool mounted() const { return m_mounted; }

    // Leaves about `room` bytes free on the tmpfs.
    void fill(qint64 room)
    {
        // Without the tmpfs, filling would eat the real disk; `limit` takes over there.
        if (!m_mounted)
            return;
        QFile filler(QDir(m_folder).filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        // QFile buffers, so a write can report success before the file system has taken the block.
        // The flush makes the lack of space show and ends the loop.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        filler.close();
        // Cutting the filler's end gives space back: with a room of 8192, two of the 4096-byte
        // blocks. `room` has to be smaller than the filler has grown.
        filler.resize(filler.size() - room);
    }

    // Without the tmpfs: no file of the export's process grows past `bytes`.
    std::function<void(QProcess&)> limit(qint64 bytes) const
    {
        // An empty function: startTool tests `prepare` before calling it, so the process starts
        // unchanged.
        if (m_mounted)
            return {};
        return [bytes](QProcess& process) {
            // The modifier runs in the child between fork and exec. The limit and the ignored
            // signal pass through exec to the tool, while the test process keeps its own.
            process.setChildProcessModifier([bytes] {
                // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets
                // the write fail with an error, which the tool can report like a full disk.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{rlim_t(bytes), rlim_t(bytes)};
                setrlimit(RLIMIT_FSIZE, &limit);
            });
        };
    }

private:
    QString m_folder;
    // Decides which of the two means is in force: true makes `fill` work and `limit` return
    // nothing, false the reverse.
    bool m_mounted = false;
};

TEST_F(Export, AFullDiskLeavesTheEarlierFileAsItWasAndFails)
{
    const QString folder = dir.filePath("disk");
    // The order matters: mount first, then the earlier file, then the filling. The mount would
    // hide a file written before it, and after the filling there might be no room for it.
    FullDisk disk(folder);
    const QString pdf = QDir(folder).filePath("r08.pdf");
    const QByteArray earlier("%PDF-1.4 the report printed yesterday\n");
    {
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(earlier);
    }
    disk.fill(8 * 1024);
    // Says in the log which of the two means this machine allowed, as they test different limits:
    // the space of a file system or the size of one file.
    std::printf("[ full disk ] %s\n", disk.mounted() ? "tmpfs of 256 KiB, 8 KiB left" : "RLIMIT_FSIZE of 8 KiB");
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        const Outcome run = r08::testing::runTool(
            s.db,
            {"export", "--settings", dir.filePath("settings.txt"), "--version", QString::number(version), "--line",
             "10", "--date", "2026-03-02", "--pdf", pdf},
            disk.limit(8 * 1024));
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("Não foi possível gravar")) << run.err.toStdString();
        EXPECT_EQ(contents(pdf), earlier);
        // Hidden files are listed too, so a temporary file left under a dotted name fails the
        // comparison. One left by the version 6 run would also take room from the version 8 run.
        const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(left, (disk.mounted() ? QStringList{"filler", "r08.pdf"} : QStringList{"r08.pdf"}));
    }
}

TEST_F(Export, TwoExportsToOneTargetLeaveOneWholeReportAndOthersFilesAlone)
{
    const QString pdf = dir.filePath("r08.pdf");
    // This name is the target's plus ".part" and belongs to somebody else. The exports must not
    // write to it, rename it or clean it up.
    QFile stranger(pdf + ".part");
    ASSERT_TRUE(stranger.open(QIODevice::WriteOnly));
    stranger.write("someone else's file");
    stranger.close();
    // How far the two processes overlap is left to timing, so there are several rounds. From the
    // second one on the target already exists and has to be replaced.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QProcess first, second;
        const auto arguments = [&](const char* version) {
            return QStringList{"export", "--settings", dir.filePath("settings.txt"), "--version", version,
                               "--line", "10", "--date", "2026-03-02", "--pdf", pdf};
        };
        // Both are started before either is waited for; running them one after the other would
        // test nothing about sharing a target.
        r08::testing::startTool(first, s.db, arguments("6"));
        r08::testing::startTool(second, s.db, arguments("8"));
        const Outcome a = r08::testing::finish(first);
        const Outcome b = r08::testing::finish(second);
        EXPECT_EQ(a.exitCode, 0) << a.err.toStdString();
        EXPECT_EQ(b.exitCode, 0) << b.err.toStdString();
        const QString page = text(pdf);
        // Either version may finish last, so the test looks for a text that both print.
        EXPECT_TRUE(page.contains("Legenda Anomalias")) << "a whole report";
        EXPECT_EQ(contents(pdf + ".part"), QByteArray("someone else's file"));
        // Exactly these two names may begin with "r08.pdf"; a leftover temporary file with that
        // beginning would be a third.
        EXPECT_EQ(QDir(dir.path()).entryList({"r08.pdf*"}, QDir::Files | QDir::Hidden),
                  (QStringList{"r08.pdf", "r08.pdf.part"}));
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
    // The tool prints the path of each file it wrote, one per line, the PDF first.
    EXPECT_EQ(both.out.split('\n', Qt::SkipEmptyParts), (QStringList{pdf, archive}));
    const r08::platform::report::Document pages = r08::platform::report::readArchive(archive);
    EXPECT_TRUE(pages.complete);
    QProcess info;
    info.start("pdfinfo", {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    // The line break in the pattern ends the number: without it, 1 page would also match a count
    // of 12.
    EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                    .contains(QRegularExpression(QString("Pages:\\s+%1\\n").arg(pages.pages.size()))));
    bool chamber = false;
    // The chamber's title may stand on any page, and a page without a `ppDBText20` item gives a
    // null result, hence the test before its text is read.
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
    // With no output named there is nothing to do, which counts as a wrong command line: exit code
    // 2, and a message that lists the four possible options.
    EXPECT_EQ(neither.exitCode, 2);
    EXPECT_TRUE(neither.err.contains("falta --pdf, --archive, --xlsx ou --csv")) << neither.err.toStdString();
}

// The spreadsheet and the CSV come from the production the PDF and the archive
// take their pages from: every printed carcass row once, the summary and its
// totals, the request; both versions, with and without filters.
TEST_F(Export, SpreadsheetHoldsEveryPrintedRowOfThePages)
{
    // Enough carcasses for pages of their own: lots 3 to 6 of company 1 over
    // two chambers, some to the rendering plant, SISBOV codes with leading zeros.
    for (int lot = 3; lot <= 6; ++lot)
        s.companyLot(lot);
    // The records get ids 10 to 169, forty in each lot. The steps 4, 3 and 7 share no factor, so
    // each combination of lot, chamber id and last argument turns up within 84 records. For i =
    // 21: id 31, lot 4, chamber id 102, last argument 2.
    for (int i = 0; i < 160; ++i)
        s.carcassInLot(10 + i, 3 + i % 4, 100 + i, i % 3 == 0 ? 102 : 101, i % 7 == 0 ? 2 : 1);
    // Has to follow the inserts, as it rewrites existing rows. Record 10 gets the code
    // 000105000000010; odd ids keep theirs, so both kinds of code reach the CSV check below.
    s.db.exec("UPDATE REGISTRO_ABATE SET NUMERO_BRINCO = '000' || (105000000000 + ID_REGISTRO_ABATE) "
              "WHERE ID_REGISTRO_ABATE % 2 = 0");
    s.anomaly(11, "A", "CAM");

    // `conformePara` is false just for the case with --hide-conforming-for and tells the
    // comparison whether that column is to be expected.
    struct {
        int version;
        QStringList options;
        bool conformePara;
    } cases[] = {
        {6, {"--signatures"}, true},
        {8, {"--signatures"}, true},
        {6, {"--destination", "EU", "--lot", "3", "--lot", "5", "--chamber", "1", "--hide-conforming-for"}, false},
        {8, {"--lot", "4", "--chamber", "2"}, true},
    };
    // Numbers the output files by the order of the cases. The check after the loop opens
    // planilha-3, so the filtered version 6 case has to stay third.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "V" << c.version << " " << c.options.join(' ').toStdString());
        const QString base = dir.filePath(QString("planilha-%1").arg(++n));
        const Outcome run = exportPdf(c.version,
                                      c.options + QStringList{"--archive", base + ".r08", "--xlsx", base + ".xlsx",
                                                              "--csv", base + ".csv"},
                                      base + ".pdf");
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.split('\n', Qt::SkipEmptyParts),
                  (QStringList{base + ".pdf", base + ".r08", base + ".xlsx", base + ".csv"}));
        const r08::platform::report::Document pages = r08::platform::report::readArchive(base + ".r08");
        const QJsonObject book = r08::testing::sheets::readWorkbook(base + ".xlsx");
        r08::testing::sheets::expectSheetsMatchPages(book, pages, c.conformePara);

        // The CSV: the carcass sheet, as spreadsheets in Brazil open it.
        QFile csv(base + ".csv");
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        const QByteArray bytes = csv.readAll();
        // The byte order mark takes three bytes, which are cut off before decoding; otherwise the
        // first heading would begin with an extra character.
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        const QJsonArray rows = r08::testing::sheets::sheet(book, "Carcaças").value("rows").toArray();
        // Equal counts, heading included, let line i of the CSV be compared with row i of the
        // sheet.
        ASSERT_EQ(lines.size(), rows.size());
        EXPECT_EQ(lines[0], QString("Câmara;Data Fechamento;Lote;Seq.;Banda;Habilitação;SISBOV;"
                                    "Motivo Desclassificação;Conforme Para;Graxaria"));
        for (int i = 1; i < lines.size(); ++i) {
            const QStringList fields = lines[i].split(';');
            // Ten fields as in the heading; a semicolon inside a value would shift the columns
            // that the checks below pick by number.
            ASSERT_EQ(fields.size(), 10) << lines[i].toStdString();
            const QJsonArray x = rows.at(i).toArray();
            EXPECT_EQ(fields[2], r08::testing::sheets::printed(x.at(2)));
            // A code of digits keeps its zeros: a formula of text, not a number.
            const QString code = r08::testing::sheets::printed(x.at(6));
            // The code 000105000000010 has to appear as ="000105000000010", while one with
            // letters, such as BR1, stays as it is.
            const bool digits = QRegularExpression("^[0-9]+$").match(code).hasMatch();
            EXPECT_EQ(fields[6], digits ? QString("=\"%1\"").arg(code) : code) << lines[i].toStdString();
        }
    }
    // The filtered run kept chamber 1's rows of lots 3 and 5 only.
    const QJsonObject filtered = r08::testing::sheets::readWorkbook(dir.filePath("planilha-3.xlsx"));
    const QJsonArray rows = r08::testing::sheets::sheet(filtered, "Carcaças").value("rows").toArray();
    // More than the heading row is required, or the loop would pass without checking a single
    // carcass.
    ASSERT_GT(rows.size(), 1);
    for (int i = 1; i < rows.size(); ++i) {
        const QString lot = r08::testing::sheets::printed(rows.at(i).toArray().at(2));
        EXPECT_TRUE(lot == "3" || lot == "5") << lot.toStdString();
        EXPECT_EQ(r08::testing::sheets::printed(rows.at(i).toArray().at(0)), QString("1 - Câmara 1"));
    }
}

// A spreadsheet that cannot be written is an error, and no file is left.
TEST_F(Export, AnUnwritableSpreadsheetFailsAndLeavesNoFile)
{
    const QString pdf = dir.filePath("ok.pdf");
    // Only the spreadsheet's folder is missing; the PDF target beside it is fine. That the PDF is
    // absent too shows that all targets are looked at before any is written.
    const QString xlsx = dir.filePath("nao/existe/mapa.xlsx");
    const Outcome run = exportPdf(6, {"--xlsx", xlsx}, pdf);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(QFile::exists(xlsx));
    EXPECT_FALSE(QFile::exists(pdf)) << "checked before the run";
}

} // namespace
