#pragma once

#include <QString>
#include <QStringList>

namespace r08::platform::server {

// The login that creates the module's objects on a PostgreSQL server: a
// superuser, or the database's owner with CREATEROLE once orafce
// exists. An empty password leaves it to libpq (~/.pgpass, PGPASSWORD, peer or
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
    // Rounds of the role password's verifier (PBKDF2), paid once per session
    // by the desktop that proves it; the embedded database's rounds by default.
    int roleHashIterations = 100000;
};

// What `r08 demo-db` puts on a server besides the rows.
struct PostgresDemo {
    bool replace = false;       // --force: the tables' rows give way to the demo's
    QString rolePassword;       // empty: the one the server has stays
    int roleHashIterations = 100000;
    // The login that gets the demo's companies: empty for none; the demo login
    // (DEMO, made with its public password only when named here) or an existing one.
    QString login;
};

// The server objects script (session/postgresql/r08_server_objects.sql), and
// the same as one statement after the other.
QString postgresServerObjectsScript();
QStringList postgresServerObjectsStatements();

// Applies the server objects to the database of `serverName`
// (postgres://HOST[:PORT]/DATABASE), sets the role password's verifier and
// creates or updates the login as a member of vorna_user (its companies are
// rows of vorna.usuario_empresa). Refuses, before writing anything, a server
// without orafce and a login that could read past row level security or
// forge the role step (superuser, BYPASSRLS, CREATEROLE, owner of the
// database or of the module's schema or objects, TEMPORARY or CREATE rights,
// members of the roles that read or write everything); everything else runs
// in one transaction, so a refusal found late changes nothing either.
// Running it again changes nothing that is there but the passwords. No
// password reaches the server: the login's and the role's go as SCRAM-SHA-256
// verifiers. Throws r08::Error.
void initPostgres(const QString& serverName, const PostgresAdmin& admin, const PostgresLogin& login);

// Copies every table of the module from an embedded database file into the
// PostgreSQL database (whose objects exist), in one transaction, and
// refreshes the planner's statistics. The tables must be empty unless
// `replace` is set, which empties them first. Throws r08::Error.
void copyToPostgres(const QString& sqliteFile, const QString& serverName, const PostgresAdmin& admin, bool replace);

// `r08 demo-db` on a server: the objects, the role password when given, the
// login when named and the demo file's rows, in one transaction, after
// checking everything it refuses (rows already there without `replace`, the
// public demo role password, a role without password and none given, a
// login that may not be the module's). Returns what it changed, line by line.
QStringList demoToPostgres(const QString& sqliteFile, const QString& serverName, const PostgresAdmin& admin,
                           const PostgresDemo& demo);

} // namespace r08::platform::server
