#include "platform/Error.h"
#include "platform/data/Backends_p.h"
#include "platform/data/PostgresUrl.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace r08::platform::data::detail {

namespace {

// Seconds a connection attempt may take before it is given up.
constexpr int kConnectTimeoutSeconds = 10;

// What the user must fix, read from libpq's own words (a failed login carries
// no SQLSTATE through Qt's driver).
QString connectFailure(const PostgresUrl& url, const QString& serverText)
{
    const QString text = serverText.toLower();
    // Refused by libpq before any password left (sslmode and channel binding).
    if (text.contains(QLatin1String("does not support ssl")))
        return QStringLiteral("O servidor PostgreSQL %1 não aceitou TLS: a senha não foi enviada. Ative TLS no "
                              "servidor (ssl = on), ou peça uma conexão sem TLS com sslmode=disable em SERVER NAME.")
            .arg(url.display());
    if (text.contains(QLatin1String("channel binding")))
        return QStringLiteral("O servidor PostgreSQL %1 não autenticou por SCRAM com channel binding (pediu a senha "
                              "de outra forma): a senha não foi enviada. Use scram-sha-256 no pg_hba.conf do "
                              "servidor, ou prove o servidor pelo certificado (sslmode=verify-full e sslrootcert).")
            .arg(url.display());
    if (text.contains(QLatin1String("password authentication failed"))
        || text.contains(QLatin1String("no password supplied"))
        || (text.contains(QLatin1String("role ")) && text.contains(QLatin1String("does not exist"))))
        return QStringLiteral("Usuário ou senha inválidos no servidor PostgreSQL %1: verifique USER NAME e PASSWORD.")
            .arg(url.display());
    if (text.contains(QLatin1String("database ")) && text.contains(QLatin1String("does not exist")))
        return QStringLiteral("O banco de dados \"%1\" não existe no servidor PostgreSQL %2:%3: verifique o nome do "
                              "banco em SERVER NAME.")
            .arg(url.database, url.host)
            .arg(url.port);
    if (text.contains(QLatin1String("timeout expired")))
        return QStringLiteral("O servidor PostgreSQL %1:%2 não respondeu a tempo: verifique o servidor e a porta em "
                              "SERVER NAME e a rede.")
            .arg(url.host)
            .arg(url.port);
    if (text.contains(QLatin1String("could not translate host name"))
        || text.contains(QLatin1String("connection refused")) || text.contains(QLatin1String("could not connect"))
        || text.contains(QLatin1String("no route to host")))
        return QStringLiteral("Não foi possível conectar ao servidor PostgreSQL %1:%2: verifique o servidor e a porta "
                              "em SERVER NAME e se o servidor está no ar.")
            .arg(url.host)
            .arg(url.port);
    return QStringLiteral("Não foi possível conectar ao servidor PostgreSQL %1.").arg(url.display());
}

} // namespace

PostgresBackend::PostgresBackend()
    : m_dialect(postgresDeployment().schemaNames, postgresDeployment().routineSchema,
                postgresDeployment().rowSourceRoutines)
{
}

void PostgresBackend::open(const Session& session)
{
    const PostgresUrl url = PostgresUrl::parse(session.database);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")))
        throw Error(QStringLiteral("Driver do PostgreSQL (QPSQL, pacote libqt6sql6-psql) não está instalado nesta "
                                   "máquina: não é possível conectar ao servidor \"%1\".")
                        .arg(url.display()));
    // Every opening gets a driver of its own: queries prepared on an earlier
    // session free their statements on that one, not on this session, where
    // the failing DEALLOCATE would break a transaction already begun.
    if (QSqlDatabase::contains(session.connectionName))
        QSqlDatabase::removeDatabase(session.connectionName);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), session.connectionName);
    db.setHostName(url.host);
    db.setPort(url.port);
    db.setDatabaseName(url.database);
    // Logins are upper case, as Oracle folds an unquoted user name.
    db.setUserName(session.userName.trimmed().toUpper());
    db.setConnectOptions(url.driverOptions(kConnectTimeoutSeconds));
    refuseCleartextPassword(url, session.userName, kConnectTimeoutSeconds);
    db.setPassword(session.password);
    const bool ok = db.open();
    db.setPassword(QString());
    const auto errorText = [&](const QSqlError& error) {
        QString text = error.databaseText();
        return session.shown(text.trimmed().isEmpty() ? error.text() : text);
    };
    if (!ok) {
        const QString serverText = errorText(db.lastError());
        db.close();
        throw Error(session.shown(connectFailure(url, serverText) + QStringLiteral(" (") + serverText + QLatin1Char(')')));
    }
    // A database without what the deployment needs fails here with what to
    // do, rather than at the first routine the connect steps call.
    const PostgresDeployment& deployment = postgresDeployment();
    if (deployment.objectsProbe.isEmpty())
        return;
    QSqlQuery check(db);
    if (!check.exec(deployment.objectsProbe) || !check.next() || !check.value(0).toBool()) {
        const QString serverText = check.lastError().isValid() ? errorText(check.lastError()) : QString();
        check.finish();
        db.close();
        throw Error(session.shown(deployment.missingObjects.arg(session.database)
                                  + (serverText.isEmpty() ? QString() : QStringLiteral(" (") + serverText + ')')));
    }
}

QByteArray PostgresBackend::changeMark(const QSqlDatabase& db, const Snapshot& snapshot) const
{
    if (!snapshot.active || !db.isValid() || !db.isOpen())
        return {};
    QSqlQuery query(db);
    // What this transaction itself wrote to the database's tables. The
    // temporary staging table is left out: it holds the session's lists, not
    // data, and a statement's own staged lists join its mark where it is read.
    if (!query.exec(QStringLiteral("SELECT pg_catalog.sum(pg_catalog.pg_stat_get_xact_tuples_inserted(c.oid) + "
                                   "pg_catalog.pg_stat_get_xact_tuples_updated(c.oid) + "
                                   "pg_catalog.pg_stat_get_xact_tuples_deleted(c.oid)) "
                                   "FROM pg_catalog.pg_class c WHERE c.relkind = 'r' "
                                   "AND c.relpersistence <> 't'"))
        || !query.next())
        return {};
    return QByteArray::number(snapshot.session) + ':' + QByteArray::number(snapshot.serial) + ':'
        + query.value(0).toByteArray();
}

DriverType PostgresBackend::columnType(const QSqlQuery& query, int column) const
{
    return postgresColumnType(query.record().field(column));
}

QString PostgresBackend::columnName(const QString& name) const
{
    return name == name.toLower() ? name.toUpper() : name;
}

} // namespace r08::platform::data::detail
