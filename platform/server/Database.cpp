#include "platform/server/Database.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/server/Schema.h"

#include <QFile>
#include <QTemporaryFile>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <filesystem>

namespace r08::platform::server {

void removeDatabaseFiles(const QString& path)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QLatin1String(suffix));
}

RawConnection::RawConnection(const QString& path, bool create)
{
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    // SQLite takes the name in UTF-8 everywhere (on Windows too, where the
    // file system's 8-bit encoding is the ANSI code page).
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw Error(QStringLiteral("Não foi possível abrir o banco de dados \"%1\": %2").arg(path, message));
    }
    sqlite3_busy_timeout(m_db, 5000);
}

RawConnection::~RawConnection()
{
    sqlite3_close(m_db);
}

void checkRolePasswordForm(const QString& password)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,30}$"));
    if (!safe.match(password).hasMatch())
        throw Error(QStringLiteral("A senha do papel %1 deve ter de 1 a 30 letras e dígitos.").arg(kModuleRole));
}

void createDatabaseFile(const QString& path, const Credentials& credentials, int hashIterations, bool overwrite,
                        const std::function<void(sqlite3*)>& fill)
{
    if (credentials.user.trimmed().isEmpty())
        throw Error(QStringLiteral("Informe o nome do usuário."));
    if (credentials.password.isEmpty())
        throw Error(QStringLiteral("Informe a senha do usuário."));
    if (credentials.rolePassword.isEmpty())
        throw Error(QStringLiteral("Informe a senha do papel %1.").arg(kModuleRole));
    if (!QFileInfo(path).absoluteDir().exists())
        throw Error(QStringLiteral("A pasta do arquivo \"%1\" não existe.").arg(path));
    if (QFileInfo::exists(path) && !overwrite)
        throw Error(QStringLiteral("O arquivo \"%1\" já existe.").arg(path));

    // A work file of our own beside the target: never a file someone else
    // named. SQLite takes the empty file as a new database and keeps its mode,
    // owner-only like every temporary file (and so do its journal files).
    QString temporary;
    {
        QTemporaryFile reserve(path + QStringLiteral(".XXXXXX.tmp"));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            throw Error(QStringLiteral("Não foi possível criar um arquivo ao lado de \"%1\".").arg(path));
        temporary = reserve.fileName();
    }
    {
        const OnFailure removeWorkFiles([&temporary] { removeDatabaseFiles(temporary); });
        RawConnection connection(temporary);
        sqlite3* db = connection.handle();
        // Readers keep one view of the data for a whole report while writers go on.
        execute(db, QStringLiteral("PRAGMA journal_mode = WAL"));
        execute(db, QStringLiteral("BEGIN"));
        createSchema(db);
        addUser(db, credentials.user, credentials.password, hashIterations);
        setRolePassword(db, kModuleRole, credentials.rolePassword, hashIterations);
        if (fill)
            fill(db);
        execute(db, QStringLiteral("COMMIT"));
    }
    // rename replaces the target in one step, so a reader never sees half a
    // file; without leave to overwrite, a file that appeared meanwhile stays
    // (QFile::rename never replaces one).
    bool renamed = false;
    if (overwrite) {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                                std::filesystem::path(path.toStdU16String()), error);
        renamed = !error;
    } else {
        renamed = QFile::rename(temporary, path);
    }
    if (!renamed) {
        removeDatabaseFiles(temporary);
        throw Error(QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(path));
    }
}

} // namespace r08::platform::server
