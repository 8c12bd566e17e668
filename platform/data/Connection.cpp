#include "platform/data/Connection.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/data/Connection_p.h"
#include "platform/data/StatementFaults.h"

#include <QAtomicInteger>
#include <QSqlQuery>

#include <utility>

namespace r08::platform::data {

namespace {

QAtomicInteger<quint64> sessionCounter;
QAtomicInteger<int> connectionCounter;

} // namespace

Failure Connection::Private::classify(const QSqlError& error) const
{
    const QSqlDatabase d = db();
    if (!d.isValid() || !d.isOpen())
        return Failure::Lost;
    // The error type says little: Qt's SQLite driver reports any failing step,
    // a busy database included, as a connection error.
    return backend->dialect().classify(error);
}

std::optional<QSqlError> Connection::Private::runOwnStatement(const QString& sql)
{
    ++statementsRun;
    if (const auto fault = detail::nextStatementFault()) {
        if (fault->dropConnection)
            db().close();
        return fault->error;
    }
    QSqlQuery query(db());
    if (!query.exec(sql))
        return query.lastError();
    query.finish();
    return std::nullopt;
}

QString Connection::Private::message(const QString& text) const
{
    QString m = text.trimmed();
    // A very short password would mangle ordinary words of the message.
    if (password.size() >= 4)
        m.replace(password, QStringLiteral("****"));
    return m;
}

QString Connection::Private::errorText(const QSqlError& error) const
{
    // The database's own words; Qt's driver prefix adds nothing for the user.
    QString text = error.databaseText();
    if (text.trimmed().isEmpty())
        text = error.text();
    return message(text);
}

Connection::Connection() : d(std::make_unique<Private>())
{
    d->connectionName = QStringLiteral("r08.data.%1").arg(++connectionCounter);
    d->backend = makeBackend(QString());
}

Connection::~Connection()
{
    close();
    if (QSqlDatabase::contains(d->connectionName))
        QSqlDatabase::removeDatabase(d->connectionName);
}

void Connection::setDatabase(const QString& database)
{
    d->database = database.trimmed();
    d->backend = makeBackend(d->database);
}

QString Connection::database() const { return d->database; }
void Connection::setUserName(const QString& userName) { d->userName = userName; }
QString Connection::userName() const { return d->userName; }
void Connection::setPassword(const QString& password) { d->password = password; }

void Connection::setExtraParam(const QString& name, const QString& value)
{
    for (auto& p : d->extraParams) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    d->extraParams.append({name, value});
}

void Connection::removeExtraParam(const QString& name)
{
    d->extraParams.removeIf([&](const auto& p) { return p.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString Connection::extraParam(const QString& name) const
{
    for (const auto& p : d->extraParams) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    }
    return {};
}

bool Connection::hasExtraParam(const QString& name) const
{
    for (const auto& p : d->extraParams) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void Connection::setAfterConnect(std::function<void(Connection&)> steps) { d->afterConnect = std::move(steps); }

bool Connection::isOpen() const { return d->hasSession(); }
bool Connection::isEmbedded() const { return d->backend->inProcess(); }
const Dialect& Connection::dialect() const { return d->backend->dialect(); }
const Backend& Connection::backend() const { return *d->backend; }
const TypeMapping& Connection::typeMapping() const { return d->typeMapping; }
quint64 Connection::sessionId() const { return d->sessionId; }
bool Connection::inReadSnapshot() const { return d->inSnapshot(); }
quint64 Connection::failedStatements() const { return d->failedStatements; }

const QString Connection::kSessionLostInSnapshot =
    QStringLiteral("A conexão com o banco de dados caiu durante a leitura do relatório; o que foi lido até ali "
                   "foi descartado.");

SessionLost::SessionLost() : Error(Connection::kSessionLostInSnapshot) {}

ReadFailed::ReadFailed()
    : Error(QStringLiteral("Uma leitura do banco de dados falhou durante a leitura; o que foi lido foi descartado."))
{
}
QString Connection::connectionName() const { return d->connectionName; }

void Connection::open()
{
    if (d->hasSession())
        return;
    if (d->database.isEmpty())
        throw Error(QStringLiteral("Banco de dados não informado."));
    const SessionState before = d->session;
    d->session = SessionState::Opening;
    {
        // Opening failed: a reopening stays LOST (the next statement tries
        // again), any other is CLOSED.
        const OnFailure failed([this, before] {
            if (QSqlDatabase::contains(d->connectionName))
                QSqlDatabase::database(d->connectionName, false).close();
            d->session = before == SessionState::Lost ? SessionState::Lost : SessionState::Closed;
        });
        Backend::Session session;
        session.connectionName = d->connectionName;
        session.database = d->database;
        session.userName = d->userName;
        session.password = d->password;
        session.fetchSize = fetchSize();
        session.shown = [this](const QString& text) { return d->message(text); };
        d->backend->open(session);
    }
    d->sessionId = ++sessionCounter;
    // If the steps throw, the error reaches the opener and the session stays
    // open (a wrong role password is an answer, not a lost connection). A new
    // session under a snapshot has neither its view nor its staged lists; its
    // steps run before the snapshot is marked so.
    const ScopeExit opened([this] {
        d->session = SessionState::Open;
        if (d->inSnapshot())
            d->snapshot = SnapshotState::Broken;
    });
    if (d->afterConnect)
        d->afterConnect(*this);
}

QByteArray Connection::changeMark() const
{
    if (d->session != SessionState::Open)
        return {};
    return d->backend->changeMark(d->db(),
                                  {d->sessionId, d->snapshotSerial,
                                   d->snapshot == SnapshotState::Active || d->snapshot == SnapshotState::Failed});
}

std::unique_ptr<QSqlQuery> KeptStatements::take(const QString& text, quint64 session)
{
    for (auto it = m_kept.begin(); it != m_kept.end(); ++it) {
        if (it->session == session && it->text == text) {
            std::unique_ptr<QSqlQuery> query = std::move(it->query);
            m_kept.erase(it);
            return query;
        }
    }
    return nullptr;
}

void KeptStatements::keep(const QString& text, quint64 session, std::unique_ptr<QSqlQuery> query)
{
    if (m_kept.size() >= kLimit)
        m_kept.pop_front();
    m_kept.push_back({text, session, std::move(query)});
}

void Connection::close()
{
    d->side.reset();
    // Before the handle closes: a statement deallocates on its session.
    d->kept->clear();
    if (QSqlDatabase::contains(d->connectionName)) {
        QSqlDatabase db = QSqlDatabase::database(d->connectionName, false);
        db.close();
    }
    d->session = SessionState::Closed;
}

void Connection::reconnect()
{
    close();
    // Should the server be away now, the next statement tries again.
    d->session = SessionState::Lost;
    open();
}

void Connection::reopenIfLost()
{
    if (d->session == SessionState::Lost)
        open();
}

void Connection::openSideSession()
{
    d->side.reset();
#if defined(_WIN32)
    // Under Wine about one export in fifteen with a second session stayed
    // alive after writing its file (and one crashed in Qt when its thread
    // ended, on a std::thread). Until that is understood on a real Windows
    // desktop, a Windows run reads on its one session: slower, never stuck.
    return;
#endif
    if (d->session != SessionState::Open || d->inSnapshot()
        || d->backend->dialect().exportSnapshotStatement().isEmpty())
        return;
    d->side = std::make_unique<detail::SideSession>(
        detail::SideOpening{d->database, d->userName, d->password, d->extraParams, d->afterConnect});
}

void Connection::beginReadSnapshot(const QString& shared)
{
    // The second session, if any, has passed its role step before this one starts.
    if (d->side && !d->side->ready())
        d->side.reset();
    QStringList statements = d->backend->dialect().readSnapshotStatements();
    if (!shared.isEmpty()) {
        const QString take = d->backend->dialect().importSnapshotStatement(shared);
        if (take.isEmpty())
            throw Error(QStringLiteral("Não foi possível iniciar a leitura dos dados: instantâneo \"%1\" inválido.").arg(shared));
        statements << take;
    }
    abandonReadSnapshot();
    reopenIfLost();
    if (!d->hasSession())
        throw Error(QStringLiteral("A conexão com o banco de dados não está aberta."));
    for (int attempt = 1;; ++attempt) {
        std::optional<QSqlError> failure;
        if (const auto fault = detail::nextStatementFault()) {
            if (fault->dropConnection)
                d->db().close();
            failure = fault->error;
        } else if (QSqlDatabase db = d->db(); !db.transaction()) {
            failure = db.lastError();
        } else {
            for (const QString& sql : std::as_const(statements)) {
                failure = d->runOwnStatement(sql);
                if (failure) {
                    d->db().rollback();
                    break;
                }
            }
        }
        if (!failure)
            break;
        ++d->failedStatements;
        // Nothing was read or staged yet: a session lost since the last
        // statement may be reopened here like anywhere else.
        if (attempt == 1 && d->session == SessionState::Open && d->classify(*failure) == Failure::Lost) {
            reconnect();
            continue;
        }
        throw Error(QStringLiteral("Não foi possível iniciar a leitura dos dados: %1").arg(d->errorText(*failure)));
    }
    d->snapshot = SnapshotState::Active;
    ++d->snapshotSerial;
}

void Connection::endReadSnapshot()
{
    const SnapshotState ended = std::exchange(d->snapshot, SnapshotState::None);
    if (ended == SnapshotState::None)
        return;
    // A second session the snapshot did not use.
    d->side.reset();
    if (ended == SnapshotState::Broken)
        throw SessionLost();
    if (ended == SnapshotState::Failed) {
        if (QSqlDatabase db = d->db(); db.isValid() && db.isOpen())
            db.rollback();
        throw ReadFailed();
    }
    std::optional<QSqlError> failure;
    if (const auto fault = detail::nextStatementFault()) {
        if (fault->dropConnection)
            d->db().close();
        failure = fault->error;
    } else if (QSqlDatabase db = d->db(); !db.commit()) {
        failure = db.lastError();
    }
    if (failure) {
        ++d->failedStatements;
        d->db().rollback();
        throw Error(QStringLiteral("Não foi possível concluir a leitura dos dados: %1").arg(d->errorText(*failure)));
    }
}

void Connection::abandonReadSnapshot()
{
    if (std::exchange(d->snapshot, SnapshotState::None) == SnapshotState::None)
        return;
    d->side.reset();
    if (QSqlDatabase db = d->db(); db.isValid() && db.isOpen())
        db.rollback();
}

} // namespace r08::platform::data
