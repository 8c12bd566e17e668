#pragma once

#include "platform/data/Dialect.h"

namespace r08::platform::data {

// PostgreSQL with the orafce extension, which brings most of Oracle's
// functions (NVL, DECODE, TO_DATE, TRUNC of a date, DUAL). What it lacks is
// rewritten here, token by token:
//
// With the deployment's names (schemas S, the routines' schema R, the
// routines read as rows):
//   S.REGISTRO_ABATE                   REGISTRO_ABATE (tables are found on the search path)
//   R.F(...)                           stands: the routines live in the schema R
//   S.PKG_X.F(...)                     R.PKG_X_F(...); without arguments F()
//   the same, for a routine read       (SELECT LISTA.VALOR FROM R.PKG_X_F_CONJUNTO(...) AS LISTA(VALOR)):
//   as rows                            its row form, which the planner folds into the query
//   BEGIN call; END;                   SELECT call
//   DELETE T                           DELETE FROM T
//   SYSDATE                            the transaction's clock, to the second
//   USER                               SESSION_USER (the login, whatever role is set)
//   LISTAGG(x, s) WITHIN GROUP (ORDER BY k)   LISTAGG(x, s ORDER BY k)
//   SET ROLE R IDENTIFIED BY P         refused (the password would be in the text): the
//                                      server's role step is a challenge and a proof
//
// Dates travel as 'yyyy-MM-dd HH:mm:ss' text: the timestamp columns carry no
// time zone, and Qt's driver would send a QDateTime converted to UTC.
class PostgresDialect final : public Dialect {
public:
    PostgresDialect(const QStringList& schemaNames, const QString& routineSchema,
                    const QStringList& rowSourceRoutines);

    QString name() const override { return QStringLiteral("PostgreSQL"); }
    QString translate(const QString& sql) const override;
    QVariant toDriver(const QVariant& value, DataType type) const override;
    // By SQLSTATE: class 08 and 57P01-57P03 (the session or the server went
    // away) or no code at all (libpq's own failure: the socket is gone) are a
    // lost connection; 55P03 and 40001 a lock or snapshot conflict; 40P01 a
    // deadlock.
    Failure classify(const QSqlError& error) const override;
    // REPEATABLE READ: one snapshot for the whole transaction, the session's
    // temporary staging table still writable.
    QStringList readSnapshotStatements() const override;
    bool provesRolePassword() const override { return true; }
    QString exportSnapshotStatement() const override;
    QString importSnapshotStatement(const QString& name) const override;

    // The names the rewriting knows, upper case.
    struct Names {
        QStringList schemas;
        QString routineSchema;
        QStringList rowSourceRoutines;
    };

private:
    Names m_names;
    detail::RewriteRules m_rules;
};

} // namespace r08::platform::data
