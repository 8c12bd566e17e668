#pragma once

#include "platform/data/Backend.h"
#include "platform/data/ColumnTypes_p.h"
#include "platform/data/PostgresDialect.h"

namespace r08::platform::data::detail {

// The file of the embedded server, opened read-only; the server's routines
// and login check come from the embedded server registered with the data layer.
class EmbeddedBackend final : public Backend {
public:
    EmbeddedBackend();
    const Dialect& dialect() const override { return m_dialect; }
    void open(const Session& session) override;
    // The file's data version, which moves with every commit of any connection.
    QByteArray changeMark(const QSqlDatabase& db, const Snapshot& snapshot) const override;
    DriverType columnType(const QSqlQuery& query, int column) const override;
    bool exactNumbers() const override { return false; }
    bool datesAsText() const override { return true; }
    bool inProcess() const override { return true; }

private:
    SqliteDialect m_dialect;
};

// A PostgreSQL server with the module's objects (PostgresDeployment).
class PostgresBackend final : public Backend {
public:
    PostgresBackend();
    const Dialect& dialect() const override { return m_dialect; }
    void open(const Session& session) override;
    // Inside a snapshot: the snapshot and this transaction's own writes.
    QByteArray changeMark(const QSqlDatabase& db, const Snapshot& snapshot) const override;
    DriverType columnType(const QSqlQuery& query, int column) const override;
    // Unquoted names fold to lower case here, to upper case on Oracle.
    QString columnName(const QString& name) const override;

private:
    PostgresDialect m_dialect;
};

// The production server, through Qt's Oracle driver where the deployment has it.
class OracleBackend final : public Backend {
public:
    const Dialect& dialect() const override { return m_dialect; }
    void open(const Session& session) override;
    QByteArray changeMark(const QSqlDatabase&, const Snapshot&) const override { return {}; }
    DriverType columnType(const QSqlQuery& query, int column) const override;

private:
    OracleDialect m_dialect;
};

// A Qt SQL connection of the driver under the name, made anew when an
// earlier one of another driver holds the name.
QSqlDatabase databaseFor(const QString& name, const QString& driver);

} // namespace r08::platform::data::detail
