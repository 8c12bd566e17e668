#pragma once

#include "platform/data/DataType.h"
#include "platform/data/RewriteRules.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class QSqlError;

namespace r08::platform::data {

// What a failed statement means for the session. Only a lost connection is
// reopened: a busy or locked database is an error of the statement, and the
// session (with what it staged) is still there.
enum class Failure { Other, Busy, Locked, Lost };

// How a statement written for the production server is sent to the database in
// use, and how values travel to and from it.
class Dialect {
public:
    virtual ~Dialect() = default;

    virtual QString name() const = 0;
    // Rewrites the text token by token; string literals, quoted names, comments
    // and ":name" placeholders are left as they are.
    virtual QString translate(const QString& sql) const = 0;
    // The value handed to the driver for a parameter of the given type.
    virtual QVariant toDriver(const QVariant& value, DataType type) const = 0;

    // What the driver's error means, read from the server's own error code
    // (Qt's drivers tell a lost connection apart poorly or not at all).
    virtual Failure classify(const QSqlError& error) const = 0;
    // Run right after a transaction has begun, so that every read until its end
    // sees the database as it was at its start, while the session's private
    // staging table stays writable.
    virtual QStringList readSnapshotStatements() const = 0;
    // True when the server enables a role by a proof that the session knows
    // its password (a challenge and a keyed answer) rather than by
    // "SET ROLE r IDENTIFIED BY p", whose text would carry the password.
    virtual bool provesRolePassword() const { return false; }
    // Another session may read with this session's snapshot: the statement
    // whose one value names the running snapshot, and the one that takes a
    // named snapshot on a transaction just begun (empty: the name is not one
    // this server gives). Empty where the server cannot share a snapshot.
    virtual QString exportSnapshotStatement() const { return {}; }
    virtual QString importSnapshotStatement(const QString& name) const { return {}; }
};

namespace detail {
// A value for a dialect whose dates travel as text "yyyy-MM-dd HH:mm:ss"
// (a date alone at 00:00:00) and whose booleans are 1 and 0.
QVariant textDatesToDriver(const QVariant& value, DataType type);
} // namespace detail

// The production server's own dialect: the text goes as written, dates bind natively.
class OracleDialect final : public Dialect {
public:
    QString name() const override { return QStringLiteral("Oracle"); }
    QString translate(const QString& sql) const override { return sql; }
    QVariant toDriver(const QVariant& value, DataType type) const override;
    // ORA-03113, -03114, -03135, TNS errors and the like: the session is gone;
    // ORA-00054 and -30006: a row lock held by someone else; ORA-00060: deadlock.
    Failure classify(const QSqlError& error) const override;
    // Serializable rather than READ ONLY: the run still writes its staging rows.
    QStringList readSnapshotStatements() const override;
};

// The embedded server's dialect. Dates are stored as text "yyyy-MM-dd HH:mm:ss".
class SqliteDialect final : public Dialect {
public:
    // Schema prefixes of the embedded server (registered by the embedded server).
    SqliteDialect();
    explicit SqliteDialect(const QStringList& schemaNames);

    QString name() const override { return QStringLiteral("SQLite"); }
    QString translate(const QString& sql) const override;
    QVariant toDriver(const QVariant& value, DataType type) const override;
    // SQLITE_BUSY and SQLITE_LOCKED; the file is in process, so nothing is ever
    // "lost" by its error code (a closed handle is seen by the connection).
    Failure classify(const QSqlError& error) const override;
    // The transaction takes its view of a WAL database at its first read.
    QStringList readSnapshotStatements() const override;

    // The stored text form of a date and time; a date alone carries 00:00:00.
    static QString dateTimeText(const QDateTime& value);
    // The inverse: a valid QDateTime only for text of exactly that form.
    static QDateTime parseDateTimeText(const QString& text);

private:
    detail::RewriteRules m_rules;
};

} // namespace r08::platform::data
