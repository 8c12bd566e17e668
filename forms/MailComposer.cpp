#include "forms/MailComposer.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace r08::forms {

namespace {

#ifdef Q_OS_WIN
// The seam of the Windows port: MAPISendMail with one MapiFileDesc, the
// dialog flag set so the user's mail program shows the message.
MailResult composeMailWindows(const QString&, const QString&)
{
    return {MailHandOff::NoComposer, QStringLiteral("O envio por e-mail ainda não está disponível no Windows.")};
}
#else
// xdg-email's exit codes: 3 means no mail program to run, the others a refusal.
constexpr int kXdgNoTool = 3;

MailResult composeMailXdg(const QString& file, const QString& subject)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (tool.isEmpty())
        return {MailHandOff::NoComposer, QString()};
    QProcess process;
    process.setProgram(tool);
    process.setArguments({QStringLiteral("--utf8"), QStringLiteral("--subject"), subject, QStringLiteral("--attach"),
                          file});
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    if (!process.waitForStarted(10000))
        return {MailHandOff::NoComposer, process.errorString()};
    // xdg-email returns once the mail program has the message; a mail
    // program that keeps it till the message is sent is left running.
    if (!process.waitForFinished(60000))
        return {MailHandOff::Handed, QString()};
    const QString said = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit)
        return {MailHandOff::Failed, said};
    if (process.exitCode() == kXdgNoTool)
        return {MailHandOff::NoComposer, said};
    if (process.exitCode() != 0)
        return {MailHandOff::Failed, said.isEmpty() ? QStringLiteral("xdg-email: %1").arg(process.exitCode()) : said};
    return {MailHandOff::Handed, QString()};
}
#endif

} // namespace

MailResult composeMail(const QString& file, const QString& subject)
{
#ifdef Q_OS_WIN
    return composeMailWindows(file, subject);
#else
    return composeMailXdg(file, subject);
#endif
}

QString privateMailFolder()
{
    static std::unique_ptr<QTemporaryDir> folder;
    if (!folder || !folder->isValid())
        folder = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("r08-email-XXXXXX")));
    return folder->isValid() ? folder->path() : QString();
}

} // namespace r08::forms
