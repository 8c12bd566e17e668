#pragma once

#include "platform/Error.h"
#include "platform/data/Dialect.h"
#include "platform/data/TypeMapping.h"

#include <QString>
#include <functional>
#include <memory>

namespace r08::platform::data {

class Backend;

// The session was lost inside a read snapshot: what the run had read and
// staged is gone. The connection is open again (or opens at the next
// statement); the whole unit of work may run once more.
class SessionLost : public Error {
public:
    SessionLost();
};

// A statement failed inside a read snapshot, also one whose caller passed
// the failure over: what was read cannot be trusted whole. Thrown by
// endReadSnapshot().
class ReadFailed : public Error {
public:
    ReadFailed();
};

// The database connection, on the backend its SERVER NAME names (Backend.h):
// "sqlite:<path>" the embedded server's file, read-only but for the
// connection-private staging table; "postgres://..." a PostgreSQL server;
// anything else an Oracle net service name through Qt's QOCI driver. Never
// asks for a login. What happens when a session is lost, in a snapshot or
// out of one, is drawn with the connection's states in Connection_p.h;
// sessionId() changes with every opening.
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
    // Closes and opens again, running the after-connect steps. When the
    // opening fails (the server is away), the connection stays closed but
    // lost: reopenIfLost() tries again.
    void reconnect();
    // Opens a connection that a failed reconnect() left closed; nothing for
    // one that is open or was closed on purpose. Throws as open() does.
    void reopenIfLost();

    bool isEmbedded() const;             // the database is "sqlite:..."
    const Dialect& dialect() const;      // of the database set, open or not
    const Backend& backend() const;      // the kind of database set, open or not
    const TypeMapping& typeMapping() const;
    // Rows per round trip: given to Oracle as OCI_ATTR_PREFETCH_ROWS at opening;
    // the embedded server reads in process and has no such setting.
    int fetchSize() const { return 300; }
    quint64 sessionId() const;           // changes at every opening; 0 while never opened
    // A mark of the database's contents as this connection sees them: equal
    // marks mean nothing was written since, by this connection or another one.
    // The connection's private tables (its staging table) are not part of it.
    // Empty when the database cannot tell (then nothing may be assumed).
    QByteArray changeMark() const;
    QString connectionName() const;      // the Qt SQL connection behind it

    // One consistent view of the database from here to endReadSnapshot(): a
    // transaction in which every read sees the database as it was when it
    // began, while other connections go on writing. The session's staging
    // table stays writable. Ends an earlier snapshot first. A connection lost
    // inside the snapshot is reopened, but the failing statement and every
    // later one fail until the snapshot ends: neither the view nor the staged
    // lists survived, and a result mixing two sessions would be wrong.
    // `shared`: the name another session's snapshot was given for this one to
    // take (Query::readBeside).
    void beginReadSnapshot(const QString& shared = {});
    // Opens, on a thread of its own, a second session like this one for one
    // read beside the next snapshot (Query::readBeside). Before that snapshot
    // begins: a session that passed its role step after the snapshot's start
    // would not see that it did. Does nothing where the server cannot share
    // a snapshot; the snapshot goes on without it when it cannot be opened.
    void openSideSession();
    // Ends the snapshot. Throws SessionLost when the session was lost inside
    // it, ReadFailed when a statement failed inside it, r08::Error when it
    // cannot be closed properly.
    void endReadSnapshot();
    // Ends the snapshot, if any, without asking how it went (a failed run).
    void abandonReadSnapshot();
    bool inReadSnapshot() const;
    // Statements of this connection that failed, counted since it was made:
    // a caller that swallows some failures can still tell that one happened.
    quint64 failedStatements() const;

    // The message of a statement after the session was lost inside a snapshot.
    static const QString kSessionLostInSnapshot;

private:
    friend class Query;
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace r08::platform::data
