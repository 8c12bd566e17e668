#include "platform/data/Query.h"

#include "platform/Error.h"
#include "platform/data/Backend.h"
#include "platform/data/Connection_p.h"
#include "platform/data/QueryRows_p.h"
#include "platform/data/SideRead_p.h"
#include "platform/data/SqlLexer_p.h"
#include "platform/data/StatementFaults.h"

#include <QHash>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <algorithm>
#include <optional>
#include <tuple>
#include <vector>

namespace r08::platform::data {

namespace {

// Thrown inside this file when a statement failed because the connection is gone.
struct LostConnection {
    QString message;
};

StagingTable& stagingTable()
{
    static StagingTable registered;
    return registered;
}

// What a statement reads of the session's staging table.
struct StagedKeys {
    bool read = false; // the text names the staging table
    bool all = false;  // it reads it otherwise than by literal keys
    QList<qint64> keys;
};

// Which staged lists a statement reads: every `KEY = n`. A key compared in
// any other way reads them all, as far as a reused result is concerned.
class StagedKeyReader : public detail::SqlTokens {
public:
    using SqlTokens::SqlTokens;

    StagedKeys read() const
    {
        StagedKeys staged;
        const StagingTable& staging = stagingTable();
        if (staging.table.isEmpty())
            return staged;
        for (int i = 0; i < m_tokens.size(); ++i) {
            if (isWord(i, staging.table.constData())) {
                staged.read = true;
            } else if (isWord(i, staging.keyColumn.constData())) {
                const int op = nextSig(i + 1);
                const int value = op < 0 ? -1 : nextSig(op + 1);
                bool ok = false;
                if (isSymbol(op, '=') && value >= 0 && m_tokens[value].kind == detail::SqlToken::Number)
                    staged.keys << m_tokens[value].text(m_sql).toLongLong(&ok);
                if (!ok)
                    staged.all = true;
            }
        }
        return staged;
    }
};

StagedKeys stagedKeysOf(const QString& sql)
{
    return StagedKeyReader(sql).read();
}

} // namespace

void setStagingTable(StagingTable table)
{
    stagingTable() = std::move(table);
}

struct Query::Private {
    explicit Private(Connection& c) : connection(c) {}
    ~Private() { release(); }

    Connection& connection;
    QStringList lines;
    Params params;
    std::unique_ptr<QSqlQuery> query;
    quint64 preparedSession = 0;
    QString preparedText; // the driver's text of query
    std::weak_ptr<KeptStatements> keptBy; // the pool of the connection that prepared it
    // Where the connection stood: its session, snapshot and statements sent.
    using Quiet = std::tuple<quint64, quint64, quint64>;
    // The last result, kept for setReuseUnchangedResult.
    struct {
        bool enabled = false;
        QByteArray mark;
        QStringList lines;
        QVariantList values;
        RowSet rows;
        std::optional<Quiet> quiet; // where the connection stood when the rows were last found current
    } reuse;
    // What the text reads of the staging table, found once per text, and the
    // statement that reads those lists, prepared once per session.
    std::optional<StagedKeys> staged;
    std::unique_ptr<QSqlQuery> stagedLists;
    quint64 stagedListsSession = 0;
    QStringList occurrences; // placeholder names of the prepared text, in order
    // A read of this text and these values started on a side session.
    struct Beside {
        QStringList lines;
        QVariantList values;
        quint64 snapshotSerial;
        std::unique_ptr<detail::SideSession> session; // reading them
        std::future<std::optional<RowSet>> rows;
    };
    std::optional<Beside> beside;

    // The values and types of the parameters, to tell whether they changed.
    QVariantList paramValues() const
    {
        QVariantList values;
        for (int i = 0; i < params.count(); ++i)
            values << params.at(i).value() << int(params.at(i).dataType());
        return values;
    }

    // The rows read beside for the present text and values in the running
    // snapshot, if that read went well; any other is let go.
    std::optional<RowSet> takeBeside()
    {
        if (!beside)
            return std::nullopt;
        Beside read = std::move(*beside);
        beside.reset();
        if (read.lines != lines || read.values != paramValues() || read.snapshotSerial != conn().snapshotSerial
            || conn().snapshot != SnapshotState::Active)
            return std::nullopt;
        return read.rows.get();
    }

    Connection::Private& conn() const { return *connection.d; }

    [[noreturn]] void fail(const QSqlError& error)
    {
        ++conn().failedStatements;
        if (conn().snapshot == SnapshotState::Active)
            conn().snapshot = SnapshotState::Failed;
        const QString text = conn().errorText(error);
        switch (conn().classify(error)) {
        case Failure::Lost:
            throw LostConnection{text};
        case Failure::Busy:
        case Failure::Locked:
            throw Error(QStringLiteral("O banco de dados está ocupado: outra conexão mantém bloqueado o que esta "
                                       "instrução precisa. Tente novamente em instantes. (%1)")
                            .arg(text));
        case Failure::Other:
            break;
        }
        throw Error(text.isEmpty() ? QStringLiteral("Erro no banco de dados.") : text);
    }

    void prepare()
    {
        connection.reopenIfLost();
        if (!connection.isOpen())
            throw Error(QStringLiteral("A conexão com o banco de dados não está aberta."));
        if (query && preparedSession == connection.sessionId())
            return;
        query.reset();
        const QString translated = connection.dialect().translate(lines.join(QLatin1Char('\n')));
        // Every occurrence becomes a positional marker with its own value, so a
        // repeated name works alike on every driver.
        const QString text = detail::driverText(translated, occurrences);
        if (auto kept = conn().kept->take(text, connection.sessionId())) {
            adopt(std::move(kept), text);
            return;
        }
        const QSqlDatabase db = conn().db();
        if (!db.isValid() || !db.isOpen())
            throw LostConnection{QStringLiteral("A conexão com o banco de dados foi perdida.")};
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(true);
        if (connection.backend().exactNumbers())
            q->setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q->prepare(text)) {
            const QSqlError e = q->lastError();
            fail(e);
        }
        adopt(std::move(q), text);
    }

    void adopt(std::unique_ptr<QSqlQuery> prepared, const QString& text)
    {
        query = std::move(prepared);
        preparedSession = connection.sessionId();
        preparedText = text;
        keptBy = conn().kept;
    }

    // Lets go of the prepared statement, to the connection's pool while its
    // session lasts.
    void release()
    {
        if (!query)
            return;
        const auto pool = keptBy.lock();
        if (pool && preparedSession == connection.sessionId() && conn().session == SessionState::Open) {
            query->finish();
            pool->keep(preparedText, preparedSession, std::move(query));
        }
        query.reset();
    }

    void execute()
    {
        if (conn().snapshot == SnapshotState::Broken) {
            ++conn().failedStatements;
            throw SessionLost();
        }
        prepare();
        ++conn().statementsRun;
        if (const auto fault = detail::nextStatementFault()) {
            if (fault->dropConnection)
                conn().db().close();
            query->finish();
            fail(fault->error);
        }
        const Dialect& dialect = connection.dialect();
        for (int i = 0; i < occurrences.size(); ++i) {
            const Param& p = params.paramByName(occurrences.at(i));
            query->bindValue(i, dialect.toDriver(p.value(), p.dataType()));
        }
        if (!query->exec()) {
            const QSqlError e = query->lastError();
            query->finish();
            fail(e);
        }
    }

    // What the rows of a fetch depend on besides its text and parameters: the
    // database's data and the staged lists the text reads (staging others
    // changes nothing here). Empty when the connection cannot tell.
    QByteArray readMark()
    {
        QByteArray mark = connection.changeMark();
        if (mark.isEmpty())
            return {};
        if (!staged)
            staged = stagedKeysOf(lines.join(QLatin1Char('\n')));
        if (!staged->read)
            return mark;
        if (!stagedLists || stagedListsSession != connection.sessionId()) {
            const StagingTable& staging = stagingTable();
            QString condition = QStringLiteral("1 = 1");
            if (!staged->all) {
                QStringList keys;
                for (qint64 key : std::as_const(staged->keys))
                    keys << QString::number(key);
                condition = QStringLiteral("%1 IN (%2)")
                                .arg(QLatin1String(staging.keyColumn),
                                     keys.isEmpty() ? QStringLiteral("NULL") : keys.join(u','));
            }
            const QString sql = staging.readStatement.arg(condition);
            stagedLists = std::make_unique<QSqlQuery>(conn().db());
            stagedLists->setForwardOnly(true);
            if (!stagedLists->prepare(connection.dialect().translate(sql))) {
                stagedLists.reset();
                return {};
            }
            stagedListsSession = connection.sessionId();
        }
        QSqlQuery& list = *stagedLists;
        if (!list.exec())
            return {};
        const int columns = list.record().count();
        while (list.next()) {
            for (int i = 0; i < columns; ++i) {
                const QVariant value = list.value(i);
                mark += value.isNull() ? QByteArray(1, '\0') : '\1' + value.toString().toUtf8();
            }
        }
        list.finish();
        return mark;
    }

    // Inside a read snapshot only this connection's own statements can change
    // what a read sees; outside one, nothing.
    std::optional<Quiet> quietMark() const
    {
        const Connection::Private& c = conn();
        if (c.snapshot != SnapshotState::Active && c.snapshot != SnapshotState::Failed)
            return std::nullopt;
        return Quiet{c.sessionId, c.snapshotSerial, c.statementsRun};
    }

    template<typename F>
    auto withReconnect(F run)
    {
        try {
            return run();
        } catch (const LostConnection& lost) {
            query.reset();
            if (conn().session == SessionState::Opening)
                throw Error(lost.message.isEmpty() ? QStringLiteral("A conexão com o banco de dados foi perdida.")
                                                   : lost.message);
            connection.reconnect();
            // Reopened, but what the snapshot had read and staged is gone.
            if (conn().inSnapshot())
                throw SessionLost();
        }
        try {
            return run();
        } catch (const LostConnection& lost) {
            query.reset();
            throw Error(lost.message.isEmpty() ? QStringLiteral("A conexão com o banco de dados foi perdida.")
                                               : lost.message);
        }
    }

    RowSet read()
    {
        QSqlError error;
        RowSet rows = detail::readRows(*query, connection.backend(), connection.typeMapping(), error);
        query->finish();
        if (error.isValid())
            fail(error);
        return rows;
    }
};

Query::Query(Connection& connection) : d(std::make_unique<Private>(connection)) {}
Query::~Query() = default;

Connection& Query::connection() const { return d->connection; }
QStringList Query::sql() const { return d->lines; }
QString Query::sqlText() const { return d->lines.join(QLatin1Char('\n')); }

void Query::setSql(const QStringList& lines)
{
    if (lines == d->lines)
        return;
    d->lines = lines;
    d->release();
    d->staged.reset();
    d->stagedLists.reset();
    d->params.rebuild(sqlText());
}

void Query::setSqlText(const QString& text)
{
    setSql(text.split(QLatin1Char('\n')));
}

Params& Query::params() { return d->params; }
const Params& Query::params() const { return d->params; }
Param& Query::paramByName(const QString& name) { return d->params.paramByName(name); }

int Query::execSql()
{
    return d->withReconnect([this] {
        d->execute();
        // A SELECT (an anonymous block on the embedded server) changes nothing;
        // the driver would report the previous statement's count.
        const int rows = d->query->isSelect() ? -1 : d->query->numRowsAffected();
        d->query->finish();
        return rows;
    });
}

RowSet Query::fetchAll()
{
    if (d->reuse.enabled) {
        const QVariantList values = d->paramValues();
        const bool same = d->lines == d->reuse.lines && values == d->reuse.values;
        // No statement since the rows were last found current: nothing to ask.
        if (same && d->reuse.quiet && d->reuse.quiet == d->quietMark())
            return d->reuse.rows;
        const QByteArray mark = d->readMark();
        if (same && !mark.isEmpty() && mark == d->reuse.mark) {
            d->reuse.quiet = d->quietMark();
            return d->reuse.rows;
        }
        RowSet rows = d->withReconnect([this] {
            d->execute();
            return d->read();
        });
        // The mark from before the read: a change during it shows next time.
        const auto quiet = mark.isEmpty() ? std::nullopt : d->quietMark();
        d->reuse = {true, mark, d->lines, values, rows, quiet};
        return rows;
    }
    if (std::optional<RowSet> rows = d->takeBeside())
        return std::move(*rows);
    return d->withReconnect([this] {
        d->execute();
        return d->read();
    });
}

void Query::readBeside()
{
    d->beside.reset();
    Connection::Private& c = d->conn();
    std::unique_ptr<detail::SideSession> side = std::move(c.side);
    if (!side || d->reuse.enabled || c.snapshot != SnapshotState::Active || c.session != SessionState::Open)
        return;
    std::optional<detail::SideJob> job = detail::sideJob(c.db(), d->connection.dialect(), stagingTable());
    if (!job)
        return;
    job->lines = d->lines;
    job->params = d->params;
    std::future<std::optional<RowSet>> rows = side->read(std::move(*job));
    d->beside = Private::Beside{d->lines, d->paramValues(), c.snapshotSerial, std::move(side), std::move(rows)};
}

void Query::setReuseUnchangedResult(bool reuse)
{
    d->reuse = {};
    d->reuse.enabled = reuse;
}

void Query::unprepare()
{
    d->query.reset();
    d->stagedLists.reset();
}

} // namespace r08::platform::data
