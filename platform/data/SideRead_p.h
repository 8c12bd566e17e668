#pragma once

#include "platform/data/Params.h"
#include "platform/data/RowSet.h"

#include <QList>
#include <QSqlDatabase>
#include <QThread>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

namespace r08::platform::data {

class Connection;
class Dialect;
struct StagingTable;

namespace detail {

// How to open a second session like a connection's own.
struct SideOpening {
    QString database;
    QString userName;
    QString password;
    QList<QPair<QString, QString>> extraParams;
    std::function<void(Connection&)> afterConnect;
};

// The one read of a second session: the name of the first session's snapshot,
// the lists it staged, and the statement with its values.
struct SideJob {
    QString snapshot;
    QString insertStaged; // one staged row; its :names are the staged columns
    QStringList stagedColumns;
    QList<QVariantList> stagedRows;
    QStringList lines;
    Params params;
};

// The snapshot's name and the staged lists of a session in its snapshot, for
// a second session's job; nothing where the server cannot share a snapshot
// or there is no staging table.
std::optional<SideJob> sideJob(const QSqlDatabase& db, const Dialect& dialect, const StagingTable& staging);

// A second session of a connection, opened and used on a thread of its own (a
// Qt SQL connection belongs to the thread that made it; a QThread, whose end
// Qt itself tidies up after). It opens at once and
// then waits for its one read, made in the first session's snapshot.
class SideSession {
public:
    explicit SideSession(SideOpening opening);
    // Waits for the thread; a session not given its read closes without one.
    ~SideSession();
    SideSession(const SideSession&) = delete;
    SideSession& operator=(const SideSession&) = delete;

    // Waits until the session is open and its connect steps ran: false when
    // that failed.
    bool ready();
    // Hands the session its read: the rows, or nothing when it failed.
    std::future<std::optional<RowSet>> read(SideJob job);

private:
    void run(const SideOpening& opening);

    std::promise<bool> m_opened;
    std::shared_future<bool> m_ready;
    std::promise<std::optional<RowSet>> m_rows;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::optional<SideJob> m_job;
    bool m_cancelled = false;
    std::unique_ptr<QThread> m_thread;
};

} // namespace detail
} // namespace r08::platform::data
