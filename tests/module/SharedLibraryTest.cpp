#include "tests/support/Fixture.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The library as a foreign host sees it: loaded at run time by a C program.
TEST(SharedLibrary, PlainCHostDrivesTheEntryPoints)
{
    r08::testing::FixtureBuilder db;
    db.allowCompany(12);
    const QString settings = QString("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=12\r\n")
                                 .arg(db.serverName(), db.user(), db.password());
    QString wrong = settings;
    wrong.replace(db.password(), "errada");

    const QDir build(qEnvironmentVariable("R08_BINARY_DIR"));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("R08_ROLE_PASSWORD", db.rolePassword());
    env.insert("R08_UNATTENDED", "1");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    host.setProcessEnvironment(env);
    host.start(build.filePath("bin/r08_dlopen_host"), {build.filePath("lib/libr08.so"), settings, wrong});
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
