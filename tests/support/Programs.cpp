/*
 * Runs an external program to its end and returns its standard output as UTF-8 text.
 */
#include "tests/support/Programs.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace r08::testing {

QString programOutput(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // ASSERT needs a void function, so failures are recorded and the output is returned anyway.
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString pdfText(const QString& pdf, const QStringList& options)
{
    // The final "-" sends the text to standard output.
    return programOutput(QStringLiteral("pdftotext"), QStringList(options) << pdf << QStringLiteral("-"));
}

} // namespace r08::testing
