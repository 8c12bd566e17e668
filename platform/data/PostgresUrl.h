#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace r08::platform::data {

// A SERVER NAME of the form postgres://HOST[:PORT]/DATABASE[?OPTION=VALUE&...]
// ("postgresql://" too). The options are libpq connection options (sslmode,
// connect_timeout, ...); user and password never go in it: they come from the
// settings text.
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
};

} // namespace r08::platform::data
