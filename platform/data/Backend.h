#pragma once

#include "platform/data/Dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QSqlQuery;

namespace r08::platform::data {

namespace detail {
struct DriverType;
}

// One kind of database behind the data layer, in the shape of a QSqlDriver:
// how a session opens, what its failures mean (the dialect), how it holds one
// state of the data, how it marks changes, how its columns are typed and
// named, and how the production server's SQL is rewritten for it (the
// dialect). The connection and the query ask the backend; nothing above
// them asks which database it talks to.
class Backend {
public:
    virtual ~Backend() = default;

    // What the connection hands a backend to open a session with.
    struct Session {
        QString connectionName; // the Qt SQL connection to make
        QString database;       // the SERVER NAME
        QString userName;
        QString password;
        int fetchSize = 0;
        // A message as it may be shown: never with the password.
        std::function<QString(const QString&)> shown;
    };
    // Where a read snapshot stands, for the change mark.
    struct Snapshot {
        quint64 session = 0;
        quint64 serial = 0;
        bool active = false; // inside a snapshot whose session was not lost
    };

    virtual const Dialect& dialect() const = 0;
    // Opens the session as session.connectionName; throws r08::Error saying
    // what to fix (the password never in it).
    virtual void open(const Session& session) = 0;
    // A mark of the data as the session sees it (Connection::changeMark);
    // empty when the database cannot tell.
    virtual QByteArray changeMark(const QSqlDatabase& db, const Snapshot& snapshot) const = 0;
    // The type of a result column as the driver reports it.
    virtual detail::DriverType columnType(const QSqlQuery& query, int column) const = 0;
    // A result column's name as the production server would give it.
    virtual QString columnName(const QString& name) const { return name; }
    // Numbers whose exact digits matter come as text (Oracle, PostgreSQL)
    // rather than through a double.
    virtual bool exactNumbers() const { return true; }
    // Dates are stored as text: an expression's text in the date form is a date.
    virtual bool datesAsText() const { return false; }
    // The database runs inside this process (a file, no server).
    virtual bool inProcess() const { return false; }
};

// The backend of a SERVER NAME: "sqlite:<file>" the embedded server,
// "postgres://..." a PostgreSQL server, anything else an Oracle service.
std::unique_ptr<Backend> makeBackend(const QString& database);

// What the report's deployment on a PostgreSQL server adds to the plain
// backend: registered by the module's session layer at start-up.
struct PostgresDeployment {
    // Schema prefixes of the production server, dropped (the tables are
    // found on the database's search path).
    QStringList schemaNames;
    // The schema of the server's routines, where SCHEMA.PACKAGE.ROUTINE lives
    // as SCHEMA.PACKAGE_ROUTINE.
    QString routineSchema;
    // Routines called for every row that the server also offers as a row
    // source (ROUTINE_CONJUNTO), read through it.
    QStringList rowSourceRoutines;
    // A statement answering true when the database holds what the module
    // needs, and what to tell the user otherwise (%1: the SERVER NAME).
    QString objectsProbe;
    QString missingObjects;
};
void setPostgresDeployment(PostgresDeployment deployment);
const PostgresDeployment& postgresDeployment();

} // namespace r08::platform::data
