#pragma once

#include "platform/data/Connection.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>

namespace r08::platform::data {

struct Connection::Private {
    QString database;
    QString userName;
    QString password;
    QList<QPair<QString, QString>> extraParams;
    std::function<void(Connection&)> afterConnect;
    std::unique_ptr<Dialect> dialect;
    TypeMapping typeMapping = TypeMapping::standard();
    QString connectionName;
    bool open = false;
    bool opening = false; // inside open(), the after-connect steps included
    quint64 sessionId = 0;

    QSqlDatabase db() const { return QSqlDatabase::database(connectionName, false); }
    bool embedded() const;
    // True when a statement failed because the connection is gone.
    bool isLost(const QSqlError& error) const;
    // The message of a database error, never carrying the password.
    QString message(const QString& text) const;
    QString errorText(const QSqlError& error) const;
};

} // namespace r08::platform::data
