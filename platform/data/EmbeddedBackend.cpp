#include "platform/Error.h"
#include "platform/data/Backends_p.h"
#include "platform/data/EmbeddedDatabase.h"
#include "platform/data/SqliteFunctions_p.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QUrl>

#include <sqlite3.h>

namespace r08::platform::data::detail {

namespace {

const QLatin1String kEmbeddedPrefix("sqlite:");

sqlite3* handleOf(const QSqlDatabase& db)
{
    if (!db.isValid() || !db.isOpen())
        return nullptr;
    const QVariant handle = db.driver()->handle();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(handle.data())
                                                                           : nullptr;
}

} // namespace

QSqlDatabase databaseFor(const QString& name, const QString& driver)
{
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driverName() == driver)
            return db;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
    return QSqlDatabase::addDatabase(driver, name);
}

EmbeddedBackend::EmbeddedBackend() = default;

void EmbeddedBackend::open(const Session& session)
{
    const QString path = session.database.trimmed().mid(kEmbeddedPrefix.size()).trimmed();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw Error(QStringLiteral("Banco de dados não encontrado: %1").arg(path));
    if (!info.isFile())
        throw Error(QStringLiteral("O caminho não é um arquivo de banco de dados: %1").arg(path));

    QSqlDatabase db = databaseFor(session.connectionName, QStringLiteral("QSQLITE"));
    // Read only: the module writes nothing but its connection-private
    // (temporary) staging table, and a file opened so is never created.
    const QString uri = QStringLiteral("file:") + QString::fromLatin1(QUrl::toPercentEncoding(info.absoluteFilePath(), "/"))
        + QStringLiteral("?mode=ro");
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        QString text = db.lastError().databaseText();
        if (text.trimmed().isEmpty())
            text = db.lastError().text();
        throw Error(QStringLiteral("Não foi possível abrir o banco de dados %1: %2").arg(path, session.shown(text)));
    }
    sqlite3* sdb = handleOf(db);
    try {
        if (!sdb)
            throw Error(QStringLiteral("Não foi possível abrir o banco de dados %1.").arg(path));
        // SQLite reads the file lazily: look at it now so a file that is not a
        // database fails here with a clear message.
        const int rc = sqlite3_exec(sdb, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (rc == SQLITE_NOTADB)
            throw Error(QStringLiteral("O arquivo não é um banco de dados: %1").arg(path));
        if (rc != SQLITE_OK)
            throw Error(QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                            .arg(path, session.shown(QString::fromUtf8(sqlite3_errmsg(sdb)))));
        embeddedDatabaseServer().attach(sdb, session.userName, session.password);
        registerDialectFunctions(sdb);
    } catch (const Error& e) {
        db.close();
        throw Error(session.shown(e.message()));
    }
}

QByteArray EmbeddedBackend::changeMark(const QSqlDatabase& db, const Snapshot& snapshot) const
{
    sqlite3* sdb = handleOf(db);
    if (!sdb)
        return {};
    // data_version moves when another connection commits; the file's data
    // version, brought up to date by that read, also when this one does. The
    // connection-private tables are not the database's data: what a statement
    // reads of them is for the statement to tell.
    sqlite3_stmt* stmt = nullptr;
    qint64 dataVersion = -1;
    if (sqlite3_prepare_v2(sdb, "PRAGMA data_version", -1, &stmt, nullptr) == SQLITE_OK
        && sqlite3_step(stmt) == SQLITE_ROW)
        dataVersion = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    if (dataVersion < 0)
        return {};
    // Its own uncommitted writes get a version only when they commit.
    if (sqlite3_txn_state(sdb, "main") == SQLITE_TXN_WRITE)
        return {};
    unsigned fileVersion = 0;
    if (sqlite3_file_control(sdb, "main", SQLITE_FCNTL_DATA_VERSION, &fileVersion) != SQLITE_OK)
        return {};
    return QByteArray::number(snapshot.session) + ':' + QByteArray::number(dataVersion) + ':'
        + QByteArray::number(fileVersion);
}

DriverType EmbeddedBackend::columnType(const QSqlQuery& query, int column) const
{
    const QVariant h = query.result()->handle();
    sqlite3_stmt* stmt = h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0
        ? *static_cast<sqlite3_stmt* const*>(h.data())
        : nullptr;
    return embeddedColumnType(stmt ? sqlite3_column_decltype(stmt, column) : nullptr);
}

} // namespace r08::platform::data::detail
