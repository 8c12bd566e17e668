#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace r08::platform::data {

// A SERVER NAME of the form postgres://HOST[:PORT]/DATABASE[?OPTION=VALUE&...]
// ("postgresql://" too). The options are libpq connection options (sslmode,
// connect_timeout, ...); user and password never go in it: they come from the
// settings text.
//
// No password goes to a server that has not proved itself: without sslmode
// the connection is TLS (sslmode=require) with SCRAM channel binding
// required, so a server that declines TLS, or asks for the password itself,
// gets nothing; verify-ca and verify-full prove the server by its
// certificate. A connection without TLS must be asked for by name
// (sslmode=disable), and then refuseCleartextPassword() keeps the password
// from a server that asks for it in clear or as MD5. "allow" and "prefer"
// let whoever answers choose, and are refused.
struct PostgresUrl {
    QString host;
    int port = 5432;
    QString database;
    QList<QPair<QString, QString>> options;

    // True for a text that names a PostgreSQL server (whether well formed or not).
    static bool matches(const QString& serverName);
    // Throws r08::Error saying what is wrong with the text.
    static PostgresUrl parse(const QString& serverName);

    // "HOST:PORT/DATABASE", for messages.
    QString display() const;
    // The options for Qt's driver, each value quoted for libpq; connect_timeout
    // defaults to `defaultTimeoutSeconds`.
    QString driverOptions(int defaultTimeoutSeconds) const;
    // sslmode=disable: asked for in so many words.
    bool plain() const;
};

// On a plain connection, asks the server how it would authenticate `user`
// (a start-up message of the protocol, and nothing more) and throws
// r08::Error when it would take the password in clear or as MD5: only SCRAM
// (or no password at all) is let through. Nothing on a TLS connection, where
// libpq itself refuses those (channel binding). A server that does not
// answer is left to the real connection to report.
void refuseCleartextPassword(const PostgresUrl& url, const QString& user, int timeoutSeconds);

} // namespace r08::platform::data
