#include "module/Version.h"
#include "platform/report/Archive.h"
#include "platform/report/Page.h"
#include "platform/report/Report.h"
#include "tests/support/Fixture.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/Programs.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <gtest/gtest.h>

using r08::testing::programOutput;

namespace {

QString buildPath(const QString& path)
{
    return QDir(qEnvironmentVariable("R08_BINARY_DIR")).filePath(path);
}

// module/r08.symbols: the "abi" line and each exported symbol with the version
// it came in.
struct SymbolList {
    int abi = -1;
    QMap<QString, QVersionNumber> symbols;
};

SymbolList readSymbolList()
{
    QFile file(QDir(qEnvironmentVariable("R08_SOURCE_DIR")).filePath("module/r08.symbols"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    SymbolList list;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty() || words.first().startsWith(u'#'))
            continue;
        EXPECT_EQ(words.size(), 2) << "r08.symbols: " << line.toStdString();
        if (words.size() != 2)
            continue;
        if (words[0] == QLatin1String("abi"))
            list.abi = words[1].toInt();
        else
            list.symbols.insert(words[0], QVersionNumber::fromString(words[1]));
    }
    return list;
}

QStringList sorted(QSet<QString> names)
{
    QStringList list(names.begin(), names.end());
    list.sort();
    return list;
}

// The ABI: what the built library exports is what r08.symbols lists, and its
// SONAME carries the listed ABI number, the project's major version.
TEST(SharedLibrary, ExportsExactlyTheListedSymbols)
{
    const SymbolList listed = readSymbolList();
    QSet<QString> exported;
    // Symbols the linker defines in every shared object, not the module's.
    const QSet<QString> linkerDefined{"__bss_start", "_edata", "_end", "_init", "_fini"};
    for (const QString& line : programOutput("nm", {"-D", "--defined-only", buildPath("lib/libr08.so")}).split(u'\n')) {
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        if (words.size() == 3 && !linkerDefined.contains(words[2]))
            exported.insert(words[2]);
    }
    const QSet<QString> expected(listed.symbols.keyBegin(), listed.symbols.keyEnd());
    EXPECT_TRUE(exported == expected)
        << "libr08.so exports other symbols than module/r08.symbols lists.\n"
        << "  exported, not listed: " << sorted(exported - expected).join(' ').toStdString() << '\n'
        << "  listed, not exported: " << sorted(expected - exported).join(' ').toStdString() << '\n'
        << "An ABI change: update module/r08.symbols and the project version as that file says.";

    const QVersionNumber project(R08_VERSION_MAJOR, R08_VERSION_MINOR, R08_VERSION_PATCH);
    for (auto symbol = listed.symbols.cbegin(); symbol != listed.symbols.cend(); ++symbol)
        EXPECT_TRUE(symbol.value() <= project)
            << symbol.key().toStdString() << " is listed as new in " << symbol.value().toString().toStdString()
            << ", but the project version is still " << R08_VERSION_STRING << ": raise it in CMakeLists.txt.";

    EXPECT_EQ(listed.abi, R08_VERSION_MAJOR)
        << "The abi line of module/r08.symbols and the project's major version differ: they change together.";
    const QRegularExpression soname(QStringLiteral("^\\s*SONAME\\s+(\\S+)$"), QRegularExpression::MultilineOption);
    EXPECT_EQ(soname.match(programOutput("objdump", {"-p", buildPath("lib/libr08.so")})).captured(1).toStdString(),
              "libr08.so." + std::to_string(listed.abi));
}

// A small archive of `pages` pages of one text each.
void writeSmallArchive(const QString& fileName, int pages)
{
    using namespace r08::platform::report;
    Document doc;
    doc.name = QStringLiteral("Mapa");
    doc.pageSize = QSizeF(297, 210);
    doc.fonts.push_back(Font());
    doc.complete = true;
    for (int p = 1; p <= pages; ++p) {
        Page page;
        page.number = p;
        Primitive text;
        text.kind = Primitive::Kind::Text;
        text.rect = QRectF(10, 10, 80, 6); // millimetres
        text.element = QStringLiteral("ppLabel1");
        text.text = QStringLiteral("Página de teste %1").arg(p);
        page.items.push_back(text);
        doc.pages.push_back(std::move(page));
    }
    writeArchive(doc, fileName);
}

struct HostRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs the C host on `library` against the report scenario's database
// (companies 1 and 2, whose lines are 10 and 20; company 3 not granted).
HostRun runHost(const QString& library, const r08::testing::Scenario& s, bool rolePasswordInEnvironment)
{
    const QString settings = QString("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=1\r\n")
                                 .arg(s.db.serverName(), s.db.user(), s.db.password());
    QString wrong = settings;
    wrong.replace(s.db.password(), "errada");
    QTemporaryDir dir;
    const QString archive = dir.filePath("mapa.r08");
    writeSmallArchive(archive, 3);

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("R08_ROLE_PASSWORD");
    if (rolePasswordInEnvironment)
        env.insert("R08_ROLE_PASSWORD", s.db.rolePassword());
    env.insert("R08_UNATTENDED", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_CONFIG_HOME", dir.path());
    host.setProcessEnvironment(env);
    host.start(buildPath("bin/r08_dlopen_host"),
               {library, R08_VERSION_STRING, settings, wrong, buildPath("lib/r08_window_robot.so"), archive, "1", "10",
                "2", "20", "3"});
    HostRun run;
    EXPECT_TRUE(host.waitForFinished(120000));
    run.output = QString::fromUtf8(host.readAllStandardOutput());
    run.errors = QString::fromUtf8(host.readAllStandardError());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << run.output.toStdString() << run.errors.toStdString();
    run.exitCode = host.exitCode();
    return run;
}

// The library as a foreign host sees it: loaded at run time by a C program,
// which calls every export: both report windows, modal and modeless, with
// the company changed and back (the line each window offers first is of the
// current company), the archive shown, and the failures told by R08_LastError.
TEST(SharedLibrary, PlainCHostDrivesEveryEntryPoint)
{
    const r08::testing::Scenario s;
    const HostRun run = runHost(buildPath("lib/libr08.so"), s, true);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    EXPECT_FALSE(run.output.contains("FAILED")) << run.output.toStdString();
    EXPECT_EQ(run.output.split(u'\n').filter(QRegularExpression("^ok: ")).size(), 22)
        << run.output.toStdString();
    // Four request windows and the archive's preview, each seen once.
    EXPECT_EQ(run.output.count("robot: F_RMapeamentoCamaraResfriamentoV"), 4) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("robot: Visualização modal outline=Páginas(3)")) << run.output.toStdString();
    // Unattended, the error box's text goes to standard error, never the password.
    EXPECT_TRUE(run.errors.contains("ORA-01017")) << run.errors.toStdString();
    EXPECT_FALSE(run.errors.contains(s.db.password())) << run.errors.toStdString();
}

// Installed, the role password comes from r08.ini in the library's own folder
// when the environment has none.
TEST(SharedLibrary, ReadsTheRolePasswordFromTheFileBesideIt)
{
    const r08::testing::Scenario s;
    QTemporaryDir installed;
    const QString library = installed.filePath("libr08.so.1");
    ASSERT_TRUE(QFile::copy(buildPath("lib/libr08.so"), library));
    {
        QFile ini(installed.filePath("r08.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Database]\nRolePassword=" + s.db.rolePassword().toUtf8() + "\n");
    }
    const HostRun run = runHost(library, s, false);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString() << run.errors.toStdString();
    EXPECT_TRUE(run.output.contains("ok: DBSyncXE opens the connection")) << run.output.toStdString();

    // Without the file, and without the variable, no connection.
    ASSERT_TRUE(QFile::remove(installed.filePath("r08.ini")));
    const HostRun without = runHost(library, s, false);
    EXPECT_NE(without.exitCode, 0);
    EXPECT_TRUE(without.output.contains("FAILED: DBSyncXE opens the connection")) << without.output.toStdString();
    EXPECT_TRUE(without.errors.contains("R08_ROLE_PASSWORD")) << without.errors.toStdString();
}

} // namespace
