/*
 * Runs one statement in a second database session, on its own thread, inside the snapshot of a
 * first session. sideJob gathers what that takes from the first session, the snapshot's name and
 * the staged rows, and leaves the statement and its values for the caller to fill in. SideSession
 * starts connecting on construction, then sleeps until read() hands it a job or the destructor
 * cancels it. Two promises carry the outcome back, m_opened for the connection and m_rows for the
 * rows, and a failure arrives as false or nullopt.
 */
#include "platform/data/SideRead_p.h"

#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/data/Dialect.h"
#include "platform/data/StatementFaults.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace r08::platform::data::detail {

std::optional<SideJob> sideJob(const QSqlDatabase& db, const Dialect& dialect, const StagingTable& staging)
{
    if (dialect.exportSnapshotStatement().isEmpty() || staging.readStatement.isEmpty()
        || staging.insertStatement.isEmpty())
        return std::nullopt;
    SideJob job;
    // Read without counting: neither is a statement of the report's.
    QSqlQuery name(db);
    if (!name.exec(dialect.exportSnapshotStatement()) || !name.next())
        return std::nullopt;
    job.snapshot = name.value(0).toString();
    QSqlQuery staged(db);
    staged.setForwardOnly(true);
    // The condition that is always true fills the statement's argument marker, so it filters out
    // none of the staged rows.
    if (!staged.exec(dialect.translate(staging.readStatement.arg(QStringLiteral("1 = 1")))))
        return std::nullopt;
    // These names later serve as the parameter names of the insert in run(), and their order is
    // the order of the values in each row.
    for (int i = 0; i < staged.record().count(); ++i)
        job.stagedColumns << staged.record().fieldName(i).toUpper();
    while (staged.next()) {
        QVariantList row;
        for (int i = 0; i < job.stagedColumns.size(); ++i)
            row << staged.value(i);
        job.stagedRows << row;
    }
    job.insertStaged = staging.insertStatement;
    return job;
}

SideSession::SideSession(SideOpening opening)
    : m_ready(m_opened.get_future().share())
    , m_thread(QThread::create([this, opening = std::move(opening)] { run(opening); }))
{
    // Started only here, after all members are built, because run() uses the promises, the mutex
    // and the job.
    m_thread->start();
}

SideSession::~SideSession()
{
    {
        // Set under the mutex so that the change cannot fall between the thread's check of its
        // condition and its going to sleep, where the wake-up would be lost.
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_wake.notify_one();
    // The members must outlive run(), so the thread has to end before destruction goes on.
    m_thread->wait();
}

bool SideSession::ready()
{
    return m_ready.get();
}

std::future<std::optional<RowSet>> SideSession::read(SideJob job)
{
    // A promise gives out its future once, so a session serves a single read; a second call throws
    // std::future_error.
    std::future<std::optional<RowSet>> rows = m_rows.get_future();
    // Blocks until the connection is decided. After a failed opening the thread has ended without
    // touching m_rows, so the answer is set here.
    if (!ready()) {
        m_rows.set_value(std::nullopt);
        return rows;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_job = std::move(job);
    }
    m_wake.notify_one();
    return rows;
}

void SideSession::run(const SideOpening& opening)
{
    // The mark is per thread, so it has to be made here and not in the constructor.
    const UncountedStatements uncounted;
    Connection side;
    try {
        side.setDatabase(opening.database);
        side.setUserName(opening.userName);
        side.setPassword(opening.password);
        for (const auto& [name, value] : opening.extraParams)
            side.setExtraParam(name, value);
        side.setAfterConnect(opening.afterConnect);
        side.open();
    } catch (...) {
        // No second session to be had (the server's connections all taken, a
        // role step refused): the first session reads alone.
        m_opened.set_value(false);
        return;
    }
    m_opened.set_value(true);

    SideJob job;
    {
        std::unique_lock lock(m_mutex);
        // The condition also covers a job handed over before this wait began, and spurious
        // wake-ups.
        m_wake.wait(lock, [this] { return m_job.has_value() || m_cancelled; });
        // A job wins over a cancellation: if both are set, the read still runs and the destructor
        // waits for it.
        if (!m_job)
            return;
        job = std::move(*m_job);
    }
    try {
        side.beginReadSnapshot(job.snapshot);
        // The staged rows are inserted again in this session, after its snapshot begins and before
        // the query runs.
        if (!job.stagedRows.isEmpty()) {
            Query insert(side);
            insert.setSqlText(job.insertStaged);
            for (const QVariantList& row : std::as_const(job.stagedRows)) {
                for (int i = 0; i < job.stagedColumns.size(); ++i) {
                    Param& param = insert.paramByName(job.stagedColumns.at(i));
                    if (row.value(i).isNull())
                        param.clear();
                    else
                        param.setValue(row.value(i));
                }
                insert.execSql();
            }
        }
        // The inner block destroys the query before the snapshot is ended. The rows are published
        // after that, so a failure to end it gives nullopt too.
        RowSet rows;
        {
            Query query(side);
            query.setSql(job.lines);
            for (int i = 0; i < job.params.count(); ++i)
                query.paramByName(job.params.at(i).name()) = job.params.at(i);
            rows = query.fetchAll();
        }
        side.endReadSnapshot();
        m_rows.set_value(std::move(rows));
    } catch (...) {
        // The first session's snapshot already gone, a statement refused:
        // it reads the statement itself.
        m_rows.set_value(std::nullopt);
    }
}

} // namespace r08::platform::data::detail
