#pragma once

#include <QString>
#include <QStringList>

namespace r08::tools {

// The login that creates the module's objects on a PostgreSQL server: a
// superuser, or the database's owner with CREATEROLE once orafce and pgcrypto
// exist. An empty password leaves it to libpq (~/.pgpass, PGPASSWORD, peer or
// trust authentication).
struct PostgresAdmin {
    QString user = QStringLiteral("postgres");
    QString password;
};

// What a module login gets on the server.
struct PostgresLogin {
    QString user;
    QString password;
    QString rolePassword;
};

// The server objects script (session/postgresql/r08_server_objects.sql), and
// the same as one statement after the other.
QString postgresServerObjectsScript();
QStringList postgresServerObjectsStatements();

// Applies the server objects to the database of `serverName`
// (postgres://HOST[:PORT]/DATABASE), sets the role password and creates or
// updates the login as a member of vorna_user (its companies are rows of
// vorna.usuario_empresa).
// Running it again changes nothing that is there but the passwords. Passwords
// reach the server hashed where it takes them so (the login's, as a
// SCRAM-SHA-256 verifier). Throws r08::Error.
void initPostgres(const QString& serverName, const PostgresAdmin& admin, const PostgresLogin& login);

// Copies every table of the module from an embedded database file into the
// PostgreSQL database (whose objects exist), in one transaction, and
// refreshes the planner's statistics. The tables must be empty unless
// `replace` is set, which empties them first. Throws r08::Error.
void copyToPostgres(const QString& sqliteFile, const QString& serverName, const PostgresAdmin& admin, bool replace);

// A SCRAM-SHA-256 verifier of the password, as CREATE ROLE ... PASSWORD takes
// it (the server then never sees the password itself).
QString scramVerifier(const QString& password);

} // namespace r08::tools
