#include "platform/data/Connection.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/data/Connection_p.h"
#include "platform/data/SqliteFunctions_p.h"
#include "platform/data/EmbeddedDatabase.h"
#include "platform/data/PostgresDialect.h"
#include "platform/data/PostgresUrl.h"
#include "platform/data/StatementFaults.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QUrl>

#include <sqlite3.h>

#include <utility>

namespace r08::platform::data {

namespace {

const QLatin1String kEmbeddedPrefix("sqlite:");

QAtomicInteger<quint64> sessionCounter;
QAtomicInteger<int> connectionCounter;

} // namespace

bool Connection::Private::embedded() const
{
    return database.startsWith(kEmbeddedPrefix, Qt::CaseInsensitive);
}

bool Connection::Private::postgres() const
{
    return PostgresUrl::matches(database);
}

Failure Connection::Private::classify(const QSqlError& error) const
{
    const QSqlDatabase d = db();
    if (!d.isValid() || !d.isOpen())
        return Failure::Lost;
    // The error type says little: Qt's SQLite driver reports any failing step,
    // a busy database included, as a connection error.
    return dialect->classify(error);
}

std::optional<QSqlError> Connection::Private::runOwnStatement(const QString& sql)
{
    ++statementsRun;
    if (const auto fault = detail::nextStatementFault()) {
        if (fault->dropConnection)
            db().close();
        return fault->error;
    }
    QSqlQuery query(db());
    if (!query.exec(sql))
        return query.lastError();
    query.finish();
    return std::nullopt;
}

QString Connection::Private::message(const QString& text) const
{
    QString m = text.trimmed();
    // A very short password would mangle ordinary words of the message.
    if (password.size() >= 4)
        m.replace(password, QStringLiteral("****"));
    return m;
}

QString Connection::Private::errorText(const QSqlError& error) const
{
    // The database's own words; Qt's driver prefix adds nothing for the user.
    QString text = error.databaseText();
    if (text.trimmed().isEmpty())
        text = error.text();
    return message(text);
}

Connection::Connection() : d(std::make_unique<Private>())
{
    d->connectionName = QStringLiteral("r08.data.%1").arg(++connectionCounter);
    d->dialect = std::make_unique<OracleDialect>();
}

Connection::~Connection()
{
    close();
    if (QSqlDatabase::contains(d->connectionName))
        QSqlDatabase::removeDatabase(d->connectionName);
}

void Connection::setDatabase(const QString& database)
{
    d->database = database.trimmed();
    if (d->embedded())
        d->dialect = std::make_unique<SqliteDialect>();
    else if (d->postgres())
        d->dialect = std::make_unique<PostgresDialect>(
            QStringList{QStringLiteral("VORNA"), QStringLiteral("VORNA_PEC"), QStringLiteral("VORNA_PCP"),
                        QStringLiteral("VORNA_MAT"), QStringLiteral("VORNA_FIS")});
    else
        d->dialect = std::make_unique<OracleDialect>();
}

QString Connection::database() const { return d->database; }
void Connection::setUserName(const QString& userName) { d->userName = userName; }
QString Connection::userName() const { return d->userName; }
void Connection::setPassword(const QString& password) { d->password = password; }

void Connection::setExtraParam(const QString& name, const QString& value)
{
    for (auto& p : d->extraParams) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    d->extraParams.append({name, value});
}

void Connection::removeExtraParam(const QString& name)
{
    d->extraParams.removeIf([&](const auto& p) { return p.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString Connection::extraParam(const QString& name) const
{
    for (const auto& p : d->extraParams) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return {};
}

bool Connection::hasExtraParam(const QString& name) const
{
    for (const auto& p : d->extraParams) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Connection::setAfterConnect(std::function<void(Connection&)> steps) { d->afterConnect = std::move(steps); }

bool Connection::isOpen() const { return d->open; }
bool Connection::isEmbedded() const { return d->embedded(); }
const Dialect& Connection::dialect() const { return *d->dialect; }
const TypeMapping& Connection::typeMapping() const { return d->typeMapping; }
quint64 Connection::sessionId() const { return d->sessionId; }
bool Connection::inReadSnapshot() const { return d->inSnapshot; }
quint64 Connection::failedStatements() const { return d->failedStatements; }

const QString Connection::kSessionLostInSnapshot =
    QStringLiteral("A conexão com o banco de dados caiu durante a leitura do relatório; o que foi lido até ali "
                   "foi descartado.");
QString Connection::connectionName() const { return d->connectionName; }

namespace {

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

} // namespace

void Connection::open()
{
    if (d->open)
        return;
    if (d->database.isEmpty())
        throw Error(QStringLiteral("Banco de dados não informado."));

    if (d->embedded()) {
        const QString path = d->database.mid(kEmbeddedPrefix.size()).trimmed();
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists())
            throw Error(QStringLiteral("Banco de dados não encontrado: %1").arg(path));
        if (!info.isFile())
            throw Error(QStringLiteral("O caminho não é um arquivo de banco de dados: %1").arg(path));

        QSqlDatabase db = databaseFor(d->connectionName, QStringLiteral("QSQLITE"));
        // Read only: the module writes nothing but its connection-private
        // (temporary) staging table, and a file opened so is never created.
        const QString uri = QStringLiteral("file:")
            + QString::fromLatin1(QUrl::toPercentEncoding(info.absoluteFilePath(), "/"))
            + QStringLiteral("?mode=ro");
        db.setDatabaseName(uri);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open())
            throw Error(QStringLiteral("Não foi possível abrir o banco de dados %1: %2")
                            .arg(path, d->errorText(db.lastError())));

        const QVariant handle = db.driver()->handle();
        sqlite3* sdb = (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
            ? *static_cast<sqlite3* const*>(handle.data())
            : nullptr;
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
                                .arg(path, d->message(QString::fromUtf8(sqlite3_errmsg(sdb)))));
            embeddedDatabaseServer().attach(sdb, d->userName, d->password);
            detail::registerDialectFunctions(sdb);
        } catch (const Error& e) {
            db.close();
            throw Error(d->message(e.message()));
        }
    } else if (d->postgres()) {
        d->openPostgres();
    } else {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
            throw Error(QStringLiteral("Driver do Oracle (QOCI) não está instalado nesta máquina: não é possível "
                                       "conectar ao servidor \"%1\".")
                            .arg(d->database));
        QSqlDatabase db = databaseFor(d->connectionName, QStringLiteral("QOCI"));
        db.setDatabaseName(d->database);
        db.setUserName(d->userName);
        db.setPassword(d->password);
        db.setConnectOptions(QStringLiteral("OCI_ATTR_PREFETCH_ROWS=%1").arg(fetchSize()));
        const bool ok = db.open();
        db.setPassword(QString()); // keep it only where we need it
        if (!ok)
            throw Error(QStringLiteral("Não foi possível conectar ao servidor \"%1\": %2")
                            .arg(d->database, d->errorText(db.lastError())));
    }

    d->open = true;
    d->sessionId = ++sessionCounter;
    // A new session under a snapshot has neither its view nor its staged lists.
    const ScopeExit underSnapshot([this] {
        if (d->inSnapshot)
            d->snapshotLost = true;
    });
    if (d->afterConnect) {
        // A connection lost during the steps is not reopened from within them.
        d->opening = true;
        const ScopeExit opened([this] { d->opening = false; });
        d->afterConnect(*this);
    }
}

QByteArray Connection::changeMark() const
{
    if (d->open && d->postgres())
        return d->postgresChangeMark();
    if (!d->open || !d->embedded())
        return {};
    const QSqlDatabase db = d->db();
    if (!db.isValid() || !db.isOpen())
        return {};
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return {};
    sqlite3* sdb = *static_cast<sqlite3* const*>(handle.data());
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
    return QByteArray::number(d->sessionId) + ':' + QByteArray::number(dataVersion) + ':'
        + QByteArray::number(fileVersion);
}

void Connection::close()
{
    d->reopenPending = false;
    if (QSqlDatabase::contains(d->connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(d->connectionName, false);
        db.close();
    }
    d->open = false;
}

void Connection::reconnect()
{
    close();
    // Should the server be away now, the next statement tries again.
    d->reopenPending = true;
    open();
    d->reopenPending = false;
}

void Connection::reopenIfLost()
{
    if (d->open || !d->reopenPending)
        return;
    open();
    d->reopenPending = false;
}

void Connection::beginReadSnapshot()
{
    abandonReadSnapshot();
    reopenIfLost();
    if (!d->open)
        throw Error(QStringLiteral("A conexão com o banco de dados não está aberta."));
    for (int attempt = 1;; ++attempt) {
        std::optional<QSqlError> failure;
        if (const auto fault = detail::nextStatementFault()) {
            if (fault->dropConnection)
                d->db().close();
            failure = fault->error;
        } else if (QSqlDatabase db = d->db(); !db.transaction()) {
            failure = db.lastError();
        } else {
            for (const QString& sql : d->dialect->readSnapshotStatements()) {
                failure = d->runOwnStatement(sql);
                if (failure) {
                    d->db().rollback();
                    break;
                }
            }
        }
        if (!failure)
            break;
        ++d->failedStatements;
        // Nothing was read or staged yet: a session lost since the last
        // statement may be reopened here like anywhere else.
        if (attempt == 1 && !d->opening && d->classify(*failure) == Failure::Lost) {
            reconnect();
            continue;
        }
        throw Error(QStringLiteral("Não foi possível iniciar a leitura dos dados: %1").arg(d->errorText(*failure)));
    }
    d->inSnapshot = true;
    d->snapshotLost = false;
    ++d->snapshotSerial;
}

void Connection::endReadSnapshot()
{
    if (!d->inSnapshot)
        return;
    d->inSnapshot = false;
    if (std::exchange(d->snapshotLost, false))
        throw Error(kSessionLostInSnapshot);
    std::optional<QSqlError> failure;
    if (const auto fault = detail::nextStatementFault()) {
        if (fault->dropConnection)
            d->db().close();
        failure = fault->error;
    } else if (QSqlDatabase db = d->db(); !db.commit()) {
        failure = db.lastError();
    }
    if (failure) {
        ++d->failedStatements;
        d->db().rollback();
        throw Error(QStringLiteral("Não foi possível concluir a leitura dos dados: %1").arg(d->errorText(*failure)));
    }
}

void Connection::abandonReadSnapshot()
{
    if (!d->inSnapshot)
        return;
    d->inSnapshot = false;
    d->snapshotLost = false;
    if (QSqlDatabase db = d->db(); db.isValid() && db.isOpen())
        db.rollback();
}

} // namespace r08::platform::data
