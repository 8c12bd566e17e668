/*
 * Opens a session's connection through Qt's QOCI driver and derives the type of each result column
 * from its record field. A missing driver or a refused login leaves as an Error.
 */
#include "platform/Error.h"
#include "platform/data/Backends_p.h"

#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace r08::platform::data::detail {

void OracleBackend::open(const Session& session)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
        throw Error(QStringLiteral("Driver do Oracle (QOCI) não está instalado nesta máquina: não é possível "
                                   "conectar ao servidor \"%1\".")
                        .arg(session.database));
    // A connection already registered under this name with the same driver is reused, so every
    // setting is written again before open().
    QSqlDatabase db = databaseFor(session.connectionName, QStringLiteral("QOCI"));
    db.setDatabaseName(session.database);
    db.setUserName(session.userName);
    db.setPassword(session.password);
    db.setConnectOptions(QStringLiteral("OCI_ATTR_PREFETCH_ROWS=%1").arg(session.fetchSize));
    const bool ok = db.open();
    // Cleared before the result is looked at, so a failed open drops it too.
    db.setPassword(QString()); // keep it only where we need it
    if (!ok) {
        QString text = db.lastError().databaseText();
        if (text.trimmed().isEmpty())
            text = db.lastError().text();
        throw Error(QStringLiteral("Não foi possível conectar ao servidor \"%1\": %2")
                        .arg(session.database, session.shown(text)));
    }
}

DriverType OracleBackend::columnType(const QSqlQuery& query, int column) const
{
    return oracleColumnType(query.record().field(column));
}

} // namespace r08::platform::data::detail
