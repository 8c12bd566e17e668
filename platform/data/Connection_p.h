#pragma once

#include "platform/data/Backend.h"
#include "platform/data/Connection.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>

#include <optional>

namespace r08::platform::data {

struct Connection::Private {
    QString database;
    QString userName;
    QString password;
    QList<QPair<QString, QString>> extraParams;
    std::function<void(Connection&)> afterConnect;
    std::unique_ptr<Backend> backend;
    TypeMapping typeMapping = TypeMapping::standard();
    QString connectionName;
    bool open = false;
    bool opening = false; // inside open(), the after-connect steps included
    bool reopenPending = false; // closed by a reconnect whose opening failed
    quint64 sessionId = 0;
    bool inSnapshot = false;
    bool snapshotLost = false; // the session went away inside the snapshot
    quint64 snapshotSerial = 0; // counts the snapshots begun
    quint64 failedStatements = 0;
    quint64 statementsRun = 0; // statements sent, but for the reads of the change mark and staged lists

    QSqlDatabase db() const { return QSqlDatabase::database(connectionName, false); }
    // What a failed statement means; a closed handle is a lost connection
    // whatever the error says.
    Failure classify(const QSqlError& error) const;
    // Runs one statement of the connection's own (snapshot control), counted
    // like every other; the driver's error when it fails.
    std::optional<QSqlError> runOwnStatement(const QString& sql);
    // The message of a database error, never carrying the password.
    QString message(const QString& text) const;
    QString errorText(const QSqlError& error) const;
};

} // namespace r08::platform::data
