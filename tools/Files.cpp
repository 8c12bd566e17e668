/*
 * Vets paths before the program reads or writes them, and works out which files an SQLite server
 * name stands for. The reading and target checks pass paths through pathOf to std::filesystem and
 * refuse by throwing Error with a message for the user. The list from databaseFiles has the form
 * checkOutputFile takes as its inputs, so a report cannot be aimed at its own database. Nothing is
 * kept between calls.
 */
#include "tools/Files.h"

#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace r08::tools {

namespace {

namespace fs = std::filesystem;

fs::path pathOf(const QString& path)
{
    // From UTF-16: the file system's own encoding on Windows (wide) and on
    // Linux (UTF-8) alike.
    return fs::path(path.toStdU16String());
}

} // namespace

QByteArray readSettingsFile(const QString& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(pathOf(path), error);
    if (error || !fs::exists(status))
        throw Error(QStringLiteral("O arquivo de configuração \"%1\" não existe.").arg(path));
    // Tested before the file is opened: opening a FIFO for reading can block until something
    // writes to it.
    if (!fs::is_regular_file(status))
        throw Error(QStringLiteral("\"%1\" não é um arquivo de configuração: não é um arquivo comum.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler %1: %2").arg(path, file.errorString()));
    // One byte more than allowed tells a file that grew since it was looked at.
    const QByteArray text = file.read(kMaxSettingsBytes + 1);
    // 65536 bytes pass; the 65537th, if it arrives, gets the file refused instead of used cut
    // short.
    if (text.size() > kMaxSettingsBytes)
        throw Error(QStringLiteral("O arquivo de configuração \"%1\" é grande demais (mais de %2 bytes).")
                        .arg(path)
                        .arg(kMaxSettingsBytes));
    return text;
}

void checkOutputFile(const QString& target, const QStringList& inputs)
{
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        throw Error(QStringLiteral("A pasta de destino \"%1\" não existe.").arg(folder));

    std::error_code error;
    const fs::path path = pathOf(info.absoluteFilePath());
    // symlink_status does not follow a link, so a link whose target is gone still counts as
    // existing here and is refused by the followed status below.
    const fs::file_status link = fs::symlink_status(path, error);
    if (fs::exists(link)) {
        const fs::file_status status = fs::status(path, error);
        if (error || !fs::is_regular_file(status))
            throw Error(QStringLiteral("O destino \"%1\" não é um arquivo comum (um dispositivo, uma FIFO, uma pasta "
                                       "ou um link sem destino): o relatório não é gravado nele.")
                            .arg(target));
        for (const QString& input : inputs) {
            // With an error code, an input that does not exist, such as an absent "-wal" file, is
            // no match instead of an exception.
            std::error_code different;
            if (fs::equivalent(path, pathOf(input), different))
                throw Error(QStringLiteral("O destino \"%1\" é o próprio arquivo \"%2\", lido pelo relatório: "
                                           "escolha outro nome.")
                                .arg(target, input));
        }
    }

    // The file is written beside the target and moved into its place: the
    // folder must take a new file (a read-only or full file system fails here).
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".r08-XXXXXX")));
    // The probe gets a unique name and is deleted when it goes out of scope, so it leaves nothing
    // in the folder.
    if (!probe.open())
        throw Error(QStringLiteral("Não é possível gravar na pasta \"%1\": %2").arg(folder, probe.errorString()));
}

QStringList databaseFiles(const QString& serverName)
{
    const QString prefix = QStringLiteral("sqlite:");
    if (!serverName.trimmed().startsWith(prefix, Qt::CaseInsensitive))
        return {};
    // "SQLite: /d/a.db " gives "/d/a.db", then the same path with each suffix; the disk is not
    // consulted.
    const QString path = serverName.trimmed().mid(prefix.size()).trimmed();
    return {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm"), path + QStringLiteral("-journal")};
}

} // namespace r08::tools
