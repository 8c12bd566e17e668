#include "module/Version.h"
#include "tests/support/Fixture.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QVersionNumber>

#include <gtest/gtest.h>

namespace {

QString buildPath(const QString& path)
{
    return QDir(qEnvironmentVariable("R08_BINARY_DIR")).filePath(path);
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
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
    for (const QString& line : run("nm", {"-D", "--defined-only", buildPath("lib/libr08.so")}).split(u'\n')) {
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
    EXPECT_EQ(soname.match(run("objdump", {"-p", buildPath("lib/libr08.so")})).captured(1).toStdString(),
              "libr08.so." + std::to_string(listed.abi));
}

// The library as a foreign host sees it: loaded at run time by a C program.
TEST(SharedLibrary, PlainCHostDrivesTheEntryPoints)
{
    r08::testing::FixtureBuilder db;
    db.allowCompany(12);
    const QString settings = QString("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=12\r\n")
                                 .arg(db.serverName(), db.user(), db.password());
    QString wrong = settings;
    wrong.replace(db.password(), "errada");

    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("R08_ROLE_PASSWORD", db.rolePassword());
    env.insert("R08_UNATTENDED", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(env);
    host.start(buildPath("bin/r08_dlopen_host"), {buildPath("lib/libr08.so"), settings, wrong});
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(host.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(host.readAllStandardError());
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0) << output.toStdString() << errors.toStdString();
    EXPECT_FALSE(output.contains("FAILED")) << output.toStdString();
    // Unattended, the error box's text goes to standard error, never the password.
    EXPECT_TRUE(errors.contains("ORA-01017")) << errors.toStdString();
    EXPECT_FALSE(errors.contains(db.password())) << errors.toStdString();
}

} // namespace
