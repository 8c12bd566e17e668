#pragma once

// The r08 tool as a process on a fixture database: the settings file, the
// command and its outcome, the PDF's text.

#include "tests/support/Fixture.h"
#include "tests/support/Programs.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

namespace r08::testing {

struct ToolOutcome {
    int exitCode = -1;
    QString out;
    QString err;
};

inline QString toolPath()
{
    return QDir(qEnvironmentVariable("R08_BINARY_DIR")).filePath(QStringLiteral("bin/r08"));
}

// Writes the settings text of the fixture's login to `file`.
inline void writeSettings(const FixtureBuilder& db, const QString& file)
{
    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=1\r\n")
                       .arg(db.serverName(), db.user(), db.password())
                       .toLocal8Bit());
}

// Starts r08 with the fixture's role password in its environment; `prepare`
// may adjust the process (limits, input) before it starts.
inline void startTool(QProcess& process, const FixtureBuilder& db, const QStringList& arguments,
                      const std::function<void(QProcess&)>& prepare = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("R08_ROLE_PASSWORD"), db.rolePassword());
    process.setProcessEnvironment(env);
    if (prepare)
        prepare(process);
    process.start(toolPath(), arguments);
}

inline ToolOutcome finish(QProcess& process)
{
    EXPECT_TRUE(process.waitForFinished(120000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

inline ToolOutcome runTool(const FixtureBuilder& db, const QStringList& arguments,
                           const std::function<void(QProcess&)>& prepare = {})
{
    QProcess process;
    startTool(process, db, arguments, prepare);
    return finish(process);
}

} // namespace r08::testing
