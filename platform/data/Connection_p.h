#pragma once

#include "platform/data/Backend.h"
#include "platform/data/Connection.h"
#include "platform/data/SideRead_p.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <deque>
#include <memory>
#include <optional>

namespace r08::platform::data {

// How a connection stands. Two small machines, one for the server's session
// and one for the read snapshot on it; this is the one place that explains
// reconnects.
//
// The session:
//
//           open()             steps done
//   CLOSED -------> OPENING ----------------> OPEN
//     ^    opening     |  ^                     |
//     |    failed      |  |                     | a statement finds the session gone:
//     +----------------+  |                     | close, then open again (reconnect)
//     |                   |                     v
//     |  close()          +------------------ LOST   the reopening failed: the next
//     +-- (any state)     next statement             statement opens again
//
//   - OPENING: the backend opens and the after-connect steps run (role,
//     formats, company); a session lost here is not reopened from within.
//   - OPEN: statements run; one that finds the session lost reopens it and
//     runs once more, outside a snapshot.
//   - LOST: closed by a reconnect whose opening failed (the server away);
//     reopenIfLost(), at the next statement, tries again. close() on purpose
//     leaves CLOSED, which no statement reopens.
//
// The snapshot, on an OPEN session:
//
//          beginReadSnapshot()
//   NONE ---------------------> ACTIVE ---- a statement failed ----> FAILED
//     ^                           |   \                                |
//     |                           |    `--- the session is reopened ---+--> BROKEN
//     |                           |                                    |      |
//     +---------------------------+------------------------------------+------+
//       endReadSnapshot() (from FAILED it throws ReadFailed, from BROKEN
//       SessionLost), abandonReadSnapshot()
//
//   - ACTIVE: one transaction, every read sees the data as it was when it
//     began. A lost session is reopened, but nothing of it survived.
//   - FAILED: a statement failed inside the snapshot, even one whose caller
//     passed the failure over (a server may have ended the transaction with
//     it): what was read cannot be trusted whole; later statements still run.
//   - BROKEN: every statement fails with SessionLost until the snapshot ends;
//     a result mixing two sessions would be wrong.
//
// | transition                        | function                                   |
// |-----------------------------------|--------------------------------------------|
// | CLOSED/LOST -> OPENING -> OPEN    | open(), reopenIfLost()                     |
// | OPENING -> CLOSED                 | open() (the backend or the steps failed)   |
// | OPEN -> LOST -> OPENING           | reconnect() (Query, beginReadSnapshot)     |
// | any -> CLOSED                     | close()                                    |
// | NONE -> ACTIVE                    | beginReadSnapshot()                        |
// | ACTIVE -> FAILED                  | Query (a statement failed)                 |
// | ACTIVE/FAILED -> BROKEN           | open() of a new session under the snapshot |
// | ACTIVE/FAILED/BROKEN -> NONE      | endReadSnapshot(), abandonReadSnapshot()   |
enum class SessionState { Closed, Opening, Open, Lost };

// Statements that queries let go of, still prepared, for the next query of
// the same text on the same session. A run stages each list item with an
// INSERT of its own; on a server, preparing it anew for each item costs a
// round trip to prepare and one to deallocate. The newest few are kept; all
// go when the session closes. A query holds the pool weakly, so one that
// outlives its connection only drops its statement.
class KeptStatements
{
public:
    std::unique_ptr<QSqlQuery> take(const QString& text, quint64 session);
    void keep(const QString& text, quint64 session, std::unique_ptr<QSqlQuery> query);
    void clear() { m_kept.clear(); }

private:
    struct Kept {
        QString text;
        quint64 session;
        std::unique_ptr<QSqlQuery> query;
    };
    static constexpr std::size_t kLimit = 16;
    std::deque<Kept> m_kept; // oldest first
};

enum class SnapshotState { None, Active, Failed, Broken };

struct Connection::Private {
    QString database;
    QString userName;
    QString password;
    QList<QPair<QString, QString>> extraParams;
    std::function<void(Connection&)> afterConnect;
    std::unique_ptr<Backend> backend;
    TypeMapping typeMapping = TypeMapping::standard();
    QString connectionName;
    SessionState session = SessionState::Closed;
    SnapshotState snapshot = SnapshotState::None;
    quint64 sessionId = 0;
    quint64 snapshotSerial = 0; // counts the snapshots begun
    quint64 failedStatements = 0;
    quint64 statementsRun = 0; // statements sent, but for the reads of the change mark and staged lists
    std::shared_ptr<KeptStatements> kept = std::make_shared<KeptStatements>();
    // A second session opened for one read beside the next snapshot.
    std::unique_ptr<detail::SideSession> side;

    QSqlDatabase db() const { return QSqlDatabase::database(connectionName, false); }
    // A session to run statements on (the after-connect steps run in OPENING).
    bool hasSession() const { return session == SessionState::Open || session == SessionState::Opening; }
    bool inSnapshot() const { return snapshot != SnapshotState::None; }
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
