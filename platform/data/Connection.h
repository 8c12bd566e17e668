#pragma once

#include "platform/data/Dialect.h"
#include "platform/data/TypeMapping.h"

#include <QString>
#include <functional>
#include <memory>

namespace r08::platform::data {

// The database connection. A database of the form "sqlite:<path>" opens the
// embedded server's file (which must exist); any other value is an Oracle net
// service name opened through Qt's QOCI driver. Never asks for a login.
//
// A statement that fails because the connection was lost reopens it, runs the
// after-connect steps again and is retried once. Per-connection state of the
// server (staging rows, the current company) does not survive that; sessionId()
// changes with every opening so callers can tell.
class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setDatabase(const QString& database);
    QString database() const;
    void setUserName(const QString& userName);
    QString userName() const;
    void setPassword(const QString& password);

    // Extra parameters ("DEFAULT COMPANY", ...); names compare without regard to case.
    void setExtraParam(const QString& name, const QString& value);
    void removeExtraParam(const QString& name);
    QString extraParam(const QString& name) const; // empty when absent
    bool hasExtraParam(const QString& name) const;

    // Runs right after every opening, reconnections included. If it throws, the
    // error reaches the opener and the connection stays open.
    void setAfterConnect(std::function<void(Connection&)> steps);

    // Throws r08::Error with the reason (the password never appears in it).
    void open();
    void close();
    bool isOpen() const;
    // Closes and opens again, running the after-connect steps.
    void reconnect();

    bool isEmbedded() const;             // the database is "sqlite:..."
    const Dialect& dialect() const;      // of the database set, open or not
    const TypeMapping& typeMapping() const;
    // Rows per round trip: given to Oracle as OCI_ATTR_PREFETCH_ROWS at opening;
    // the embedded server reads in process and has no such setting.
    int fetchSize() const { return 300; }
    quint64 sessionId() const;           // changes at every opening; 0 while never opened
    // A mark of the database's contents as this connection sees them: equal
    // marks mean nothing was written since, by this connection or another one.
    // Empty when the database cannot tell (then nothing may be assumed).
    QByteArray changeMark() const;
    QString connectionName() const;      // the Qt SQL connection behind it

private:
    friend class Query;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace r08::platform::data
