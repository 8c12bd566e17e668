/*
 * Provides the server routines as SQLite functions over one ConnectionState per connection, which
 * each function reaches through its user data. Routines that query tables do so through Lookup,
 * which reuses prepared statements and raises nestedDepth, so that the trace callback does not
 * take inner queries for new statements. The two routines that join lists also keep their answers,
 * for one data version and, outside a transaction, for one statement. Until SET_ROLE stores a
 * role, the authorizer refuses column reads from tables outside the temporary schema, apart from
 * SQLite's own.
 */
#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/server/DateText.h"
#include "platform/server/EmbeddedServer.h"
#include "platform/server/Routines_p.h"

#include <sqlite3.h>

#include <cmath>
#include <initializer_list>

namespace r08::platform::server::detail {

namespace {

using SharedState = std::shared_ptr<ConnectionState>;

// Deletes one function's shared_ptr; the ConnectionState itself goes when its last holder lets go.
void destroyState(void* data)
{
    delete static_cast<SharedState*>(data);
}

void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, as utf8 is gone when this returns.
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* context, const QString& message)
{
    sqlite3_result_error(context, message.toUtf8().constData(), -1);
}

// A statement run from inside a routine on the routine's own connection,
// prepared once for the connection's life.
class Lookup {
public:
    Lookup(sqlite3_context* context, const char* sql)
        : m_db(sqlite3_context_db_handle(context)), m_state(stateOf(context))
    {
        // Raised before the statement is prepared or stepped, so onTrace sees a depth above zero
        // and leaves the clock and the kept answers alone.
        ++m_state.nestedDepth;
        m_stmt = m_state.statements.take(m_db, sql, m_rc);
        // A null statement with SQLITE_OK means the kept one is in the middle of a run, as when a
        // routine is entered again from inside its own query. This Lookup then prepares a private
        // copy.
        if (!m_stmt && m_rc == SQLITE_OK) {
            m_rc = sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr);
            m_own = true;
        }
    }
    // Ends the life of the column data: whatever a routine returns must be copied out while its
    // Lookup still exists.
    ~Lookup()
    {
        if (m_own)
            sqlite3_finalize(m_stmt);
        else
            RoutineStatements::giveBack(m_stmt);
        --m_state.nestedDepth;
    }
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    // Does nothing without a statement. The failed prepare stays in m_rc and comes out through
    // next() and failed(), so calls can be chained without a check.
    Lookup& bind(int index, sqlite3_value* value)
    {
        if (m_stmt)
            sqlite3_bind_value(m_stmt, index, value);
        return *this;
    }
    Lookup& bind(int index, const QString& text)
    {
        if (m_stmt) {
            const QByteArray utf8 = text.toUtf8();
            sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }

    // Once the rows have ended or a step has failed, it stays false without stepping again;
    // another sqlite3_step could start the query over.
    bool next()
    {
        if (m_rc != SQLITE_OK && m_rc != SQLITE_ROW)
            return false;
        m_rc = sqlite3_step(m_stmt);
        return m_rc == SQLITE_ROW;
    }
    // SQLITE_DONE is success without a further row. Ask this after next() gives false, to tell an
    // empty result from an error.
    bool failed() const { return m_rc != SQLITE_OK && m_rc != SQLITE_ROW && m_rc != SQLITE_DONE; }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }
    sqlite3_stmt* statement() const { return m_stmt; }
    QString text(int column) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column)));
    }
    // A view of SQLite's own buffer, good until the next step or reset. The text is fetched before
    // the size, so that the size counts its UTF-8 bytes.
    QByteArrayView utf8(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return QByteArrayView(text, sqlite3_column_bytes(m_stmt, column));
    }

private:
    sqlite3* m_db;
    ConnectionState& m_state;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_own = false;
    int m_rc = SQLITE_OK;
};

using Answer = RoutineAnswers::Answer;

// The version of the database state the connection reads now. Empty when no
// read of the main database is under way (the version is only brought up to
// date when one starts) or while the connection writes it (its own changes
// get a version when they commit).
std::optional<unsigned> readState(sqlite3* db)
{
    if (sqlite3_txn_state(db, "main") != SQLITE_TXN_READ)
        return std::nullopt;
    unsigned version = 0;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return version;
}

// Writes seven bits a byte, lowest first, with the high bit set while more follow: 300 becomes AC
// 02. Zero still takes one byte.
void appendVarint(std::string& key, quint64 n)
{
    do {
        const auto byte = char(n & 0x7f);
        n >>= 7;
        key += char(byte | (n ? 0x80 : 0));
    } while (n);
}

// The routine and its arguments, each with its type, in a few bytes.
std::string answerKey(char routine, std::initializer_list<sqlite3_value*> args)
{
    std::string key(1, routine);
    for (sqlite3_value* arg : args) {
        const int type = sqlite3_value_type(arg);
        // The type byte keeps the integer 1, the double 1.0 and the text '1' apart. Together with
        // the length written before a text, it also keeps neighbours from running together:
        // 'a','bc' and 'ab','c' give different keys.
        key += char(type);
        switch (type) {
        case SQLITE_INTEGER: {
            const auto n = quint64(sqlite3_value_int64(arg));
            // Maps 0, -1, 1, -2 to 0, 1, 2, 3, so values from -64 to 63 take one byte. Without it,
            // -1 would be the largest unsigned number and take ten.
            appendVarint(key, (n << 1) ^ (quint64(qint64(n) >> 63))); // small of either sign stays short
            break;
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(arg);
            // The raw bits lose no precision: two doubles share a key only when they are equal bit
            // for bit.
            key.append(reinterpret_cast<const char*>(&d), sizeof d);
            break;
        }
        case SQLITE_NULL:
            break;
        // Text and blobs both come here, told apart by their type byte.
        default: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arg));
            const int size = sqlite3_value_bytes(arg);
            appendVarint(key, quint64(size));
            key.append(text, size_t(size));
        }
        }
    }
    return key;
}

// constData() is not null even for an empty array, so an empty answer reaches SQL as '' and only
// answer.null gives NULL.
void resultAnswer(sqlite3_context* context, const Answer& answer)
{
    if (answer.null)
        sqlite3_result_null(context);
    else
        sqlite3_result_text(context, answer.text.constData(), int(answer.text.size()), SQLITE_TRANSIENT);
}

// Computes a routine's answer; false with the error raised.
using Compute = bool (*)(sqlite3_context*, sqlite3_value**, Answer&, QString&);

// A routine that reads the tables alone answers the same arguments alike
// while the state read stays the same: its answer is computed once. `args`
// are those the answer depends on.
void answerOnce(sqlite3_context* context, sqlite3_value** argv, Compute compute, char routine,
                std::initializer_list<sqlite3_value*> args)
{
    RoutineAnswers& answers = stateOf(context).answers;
    // Without a version nothing could tell when a kept answer goes stale, so the answer is then
    // computed and not kept.
    const std::optional<unsigned> state = readState(sqlite3_context_db_handle(context));
    std::string key;
    if (state) {
        key = answerKey(routine, args);
        // find() also moves the cache to this version and drops the answers of another, so it has
        // to run before keep(), which takes no version.
        if (const Answer* kept = answers.find(*state, key))
            return resultAnswer(context, *kept);
    }
    Answer answer;
    QString error;
    // An error is not kept: the next call with the same arguments runs the query again.
    if (!compute(context, argv, answer, error))
        return resultError(context, error);
    resultAnswer(context, answer);
    if (state)
        answers.keep(std::move(key), answer);
}

bool anyNull(int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL)
            return true;
    return false;
}

// Oracle returns NULL for an empty list: an empty string is NULL there.
bool joined(Lookup& lookup, Answer& answer, QString& error)
{
    QByteArray items;
    // Decides on the comma and on NULL in place of the length of items, since an item may be
    // empty: an empty one followed by X gives ",X", and a single empty one gives '' rather than
    // NULL.
    bool any = false;
    while (lookup.next()) {
        if (any)
            items += ',';
        items.append(lookup.utf8(0));
        any = true;
    }
    // next() is false at the end and on an error alike. Without this test a list cut short would
    // pass for the whole answer and be kept.
    if (lookup.failed()) {
        error = lookup.error();
        return false;
    }
    answer.null = !any;
    answer.text = std::move(items);
    return true;
}

// Reads one row at most. No row and a NULL in the first column both end as NULL; a failed query
// raises its error.
void resultFirstText(sqlite3_context* context, Lookup& lookup)
{
    if (lookup.next() && sqlite3_column_type(lookup.statement(), 0) != SQLITE_NULL)
        return resultText(context, lookup.text(0));
    if (lookup.failed())
        return resultError(context, lookup.error());
    sqlite3_result_null(context);
}

void setNlsParameters(sqlite3_context* context, int, sqlite3_value**)
{
    // Dates travel as 'YYYY-MM-DD HH:MM:SS' text whatever the settings; what
    // changes is how TO_CHAR writes numbers (and TO_DATE reads DD/MM/YYYY anyway).
    stateOf(context).brazilianNumbers = true;
    sqlite3_result_null(context);
}

void setEmpresa(sqlite3_context* context, int, sqlite3_value** argv)
{
    ConnectionState& state = stateOf(context);
    // sqlite3_value_numeric_type turns text that looks like a number into one, so '12' is stored
    // as the integer 12. Other text reaches the default branch and leaves the earlier company in
    // place.
    switch (sqlite3_value_numeric_type(argv[0])) {
    case SQLITE_NULL:
        state.company = QVariant();
        break;
    case SQLITE_INTEGER:
        state.company = qint64(sqlite3_value_int64(argv[0]));
        break;
    case SQLITE_FLOAT: {
        const double value = sqlite3_value_double(argv[0]);
        // Whole doubles become integers, so 5.0 is given back as 5, while 2.5 stays a double. The
        // bound lies just under 2^53, about 9.007e15, up to which a double holds each whole number
        // exactly; it also keeps the conversion to qint64 in range.
        if (std::trunc(value) == value && std::fabs(value) < 9.0e15)
            state.company = qint64(value);
        else
            state.company = value;
        break;
    }
    default:
        return resultError(context, QStringLiteral("ORA-06502: PL/SQL: erro numérico ou de valor"));
    }
    sqlite3_result_null(context);
}

void getEmpresa(sqlite3_context* context, int, sqlite3_value**)
{
    const QVariant& company = stateOf(context).company;
    // setEmpresa stores an invalid QVariant, a qint64 or a double, so these three branches cover
    // what it can leave here.
    if (!company.isValid())
        sqlite3_result_null(context);
    else if (company.typeId() == QMetaType::LongLong)
        sqlite3_result_int64(context, company.toLongLong());
    else
        sqlite3_result_double(context, company.toDouble());
}

void permissaoEmpresa(sqlite3_context* context, int, sqlite3_value** argv)
{
    // A NULL company is answered with 0 rather than NULL; an equality test against NULL would find
    // no row anyway.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_int(context, 0);
    Lookup lookup(context, "SELECT 1 FROM main.USUARIO_EMPRESA WHERE USUARIO = ?1 AND CODIGO_EMPRESA = ?2");
    lookup.bind(1, stateOf(context).user).bind(2, argv[0]);
    const bool allowed = lookup.next();
    if (lookup.failed())
        return resultError(context, lookup.error());
    sqlite3_result_int(context, allowed ? 1 : 0);
}

void totalAbatidoRastreado(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_int(context, 0);
    const std::optional<QDateTime> date = dateFromValue(argv[1]);
    if (!date)
        return resultError(context, QStringLiteral("ORA-01861: o literal não corresponde à string de formato"));
    // A range over the day keeps the index on DATA_ABATE usable.
    const QDateTime day(date->date(), QTime(0, 0), Qt::UTC);
    Lookup lookup(context,
                  "SELECT COUNT(*) FROM main.REGISTRO_ABATE R"
                  " JOIN main.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE"
                  " JOIN main.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                  " WHERE OC.ID_LINHA_PRODUCAO = ?1 AND R.DATA_ABATE >= ?2 AND R.DATA_ABATE < ?3"
                  " AND R.ID_DIA IS NOT NULL");
    // For 2026-03-02 14:30 the range runs from midnight of 2026-03-02 up to, but not including,
    // midnight of 2026-03-03. Building the day in UTC keeps daylight-saving changes from moving
    // either end.
    lookup.bind(1, argv[0]).bind(2, dateText(day)).bind(3, dateText(day.addDays(1)));
    // COUNT(*) without GROUP BY yields a row even when it counts nothing, so a false next() here
    // means an error.
    if (!lookup.next())
        return resultError(context, lookup.error());
    sqlite3_result_int64(context, sqlite3_column_int64(lookup.statement(), 0));
}

// Runs under answerOnce, so it may depend only on the tables and on the arguments in the key.
// Reading the company, the user or the clock here would let a kept answer be wrong.
bool destinoCamara(sqlite3_context* context, sqlite3_value** argv, Answer& answer, QString& error)
{
    Lookup lookup(context,
                  "SELECT D.SIGLA FROM main.REGISTRO_ABATE_DESTINO RD"
                  " JOIN main.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = RD.ID_DESTINO_ABATE"
                  " WHERE RD.ID_REGISTRO_ABATE = ?1 AND RD.BANDA = ?2 AND D.SIGLA IS NOT NULL"
                  // Oracle puts NULLs last in an ascending order.
                  " ORDER BY D.PRIORIDADE IS NULL, D.PRIORIDADE, D.SIGLA");
    lookup.bind(1, argv[0]).bind(2, argv[1]);
    return joined(lookup, answer, error);
}

void concatenaDestinoCamara(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (anyNull(2, argv))
        return sqlite3_result_null(context);
    // The letter separates routines that share the cache: 'D' here, 'A' for the anomalies. Another
    // routine kept this way needs a letter of its own.
    answerOnce(context, argv, destinoCamara, 'D', {argv[0], argv[1]});
}

bool anomaliasPontoCtrl(sqlite3_context* context, sqlite3_value** argv, Answer& answer, QString& error)
{
    // DISTINCT lists a code once even when the history holds it several times for the same record,
    // control point and side.
    Lookup lookup(context,
                  "SELECT DISTINCT M.CODIGO FROM main.HISTORICO_ANOMALIA H"
                  " JOIN main.MOTIVO_DESCLASSIFICACAO M"
                  " ON M.ID_MOTIVO_DESCLASSIFICACAO = H.ID_MOTIVO_DESCLASSIFICACAO"
                  " WHERE H.ID_REGISTRO_ABATE = ?1 AND H.PONTO_CONTROLE = ?2 AND H.BANDA = ?3"
                  " AND M.CODIGO IS NOT NULL ORDER BY M.CODIGO");
    // argv counts from 0, so argv[4] is the fifth SQL argument, though it fills the third
    // parameter.
    lookup.bind(1, argv[0]).bind(2, argv[1]).bind(3, argv[4]);
    return joined(lookup, answer, error);
}

void concatenaAnomaliasPontoCtrl(sqlite3_context* context, int, sqlite3_value** argv)
{
    // Only the arguments the query uses are tested, so a NULL third or fourth one still gives a
    // list.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL
        || sqlite3_value_type(argv[4]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    // The third and fourth arguments do not change the answer.
    answerOnce(context, argv, anomaliasPontoCtrl, 'A', {argv[0], argv[1], argv[4]});
}

void nomePecuaristaLote(sqlite3_context* context, int, sqlite3_value** argv)
{
    Lookup lookup(context,
                  "SELECT P.NOME FROM main.LOTE_ABATE L"
                  " JOIN main.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                  " JOIN main.PECUARISTA P ON P.ID_PECUARISTA = OC.ID_PECUARISTA"
                  " WHERE L.ID_LOTE_ABATE = ?1");
    // A NULL lot equals no ID and finds no row, so the result is NULL without a test of its own.
    lookup.bind(1, argv[0]);
    resultFirstText(context, lookup);
}

void propriedadeRuralLote(sqlite3_context* context, int, sqlite3_value** argv)
{
    Lookup lookup(context,
                  "SELECT P.NOME FROM main.LOTE_ABATE L"
                  " JOIN main.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
                  " JOIN main.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL"
                  " WHERE L.ID_LOTE_ABATE = ?1");
    lookup.bind(1, argv[0]);
    resultFirstText(context, lookup);
}

// A NULL value gives an empty string, the same as an empty text. Where the difference counts, as
// for the password in setRole, the caller must look at the type.
QString argText(sqlite3_value* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)));
}

void setRole(sqlite3_context* context, int, sqlite3_value** argv)
{
    ConnectionState& state = stateOf(context);
    // Lets authorize() pass the lookups below, which are prepared while no role may be set yet.
    // The scope guard clears the flag on each way out, errors included.
    state.checkingRole = true;
    const ScopeExit checked([&state] { state.checkingRole = false; });
    const QString role = argText(argv[0]).trimmed().toUpper();
    sqlite3* db = sqlite3_context_db_handle(context);
    Lookup exists(context, "SELECT 1 FROM main.PAPEL WHERE NOME = ?1");
    exists.bind(1, role);
    // Tells an unknown role from a failed query, and both from a wrong password, which has its own
    // error further down.
    if (!exists.next()) {
        if (exists.failed())
            return resultError(context, exists.error());
        return resultError(context, QStringLiteral("ORA-01919: a função '%1' não existe").arg(role));
    }
    bool ok = false;
    // The caller is SQLite's C code, which an exception must not unwind through; it is turned into
    // an SQL error here.
    try {
        ok = sqlite3_value_type(argv[1]) != SQLITE_NULL && checkRolePassword(db, role, argText(argv[1]));
    } catch (const Error& error) {
        return resultError(context, error.message());
    }
    if (!ok)
        return resultError(context, QStringLiteral("ORA-01979: senha ausente ou inválida para a função '%1'").arg(role));
    // Stored only after both checks, so a refused call leaves the earlier role as it was. From
    // here on authorize() lets reads through.
    stateOf(context).role = role;
    sqlite3_result_int(context, 1);
}

void sysdate(sqlite3_context* context, int, sqlite3_value**)
{
    ConnectionState& state = stateOf(context);
    // The first call fixes the time and later calls in the same statement repeat it, so rows of a
    // long query agree. onTrace clears it when the next outer statement starts.
    if (!state.statementClock)
        state.statementClock = serverNow();
    resultText(context, dateText(*state.statementClock));
}

// The subject is the connection for a close and the statement for a start, so the cast to a
// statement belongs to the second branch alone.
int onTrace(unsigned event, void* data, void* subject, void*)
{
    auto* state = static_cast<ConnectionState*>(data);
    if (event == SQLITE_TRACE_CLOSE) {
        // Statements still open would make sqlite3_close refuse to close the connection.
        state->statements.finalizeAll();
    } else if (state->nestedDepth == 0) {
        // Inner queries do not get here; if they did, SYSDATE could change halfway through the
        // statement that called the routine.
        state->statementClock.reset();
        // Outside a transaction every statement reads a state of its own:
        // the answers kept serve one read transaction only.
        if (sqlite3_get_autocommit(sqlite3_db_handle(static_cast<sqlite3_stmt*>(subject))))
            state->answers.clear();
    }
    return 0;
}

void dbUser(sqlite3_context* context, int, sqlite3_value**)
{
    resultText(context, stateOf(context).user);
}

// SQLite calls this while it compiles a statement, and SQLITE_DENY makes the prepare fail. Actions
// other than SQLITE_READ pass.
int authorize(void* data, int action, const char* table, const char*, const char* database, const char*)
{
    const auto* state = static_cast<const ConnectionState*>(data);
    if (action != SQLITE_READ || !state->role.isEmpty() || state->checkingRole)
        return SQLITE_OK;
    // The schema itself is no data; temporary tables are the connection's
    // own. A table read for no column at all (SELECT COUNT(*) FROM T) comes
    // without its database: known by name then.
    if (!table || qstrnicmp(table, "sqlite_", 7) == 0)
        return SQLITE_OK;
    // Before a role is set, reading NUMERO from CLAUSULA_IN passes as "temp", while a column of
    // USUARIO in "main" is refused.
    if (database)
        return qstrcmp(database, "temp") == 0 ? SQLITE_OK : SQLITE_DENY;
    return qstricmp(table, "CLAUSULA_IN") == 0 || qstricmp(table, "DUAL") == 0 ? SQLITE_OK : SQLITE_DENY;
}

} // namespace

// A connection has a single authorizer, so this replaces an earlier one. The pointer is not owned:
// the state must live as long as the hook.
void guardReads(sqlite3* db, ConnectionState* state)
{
    sqlite3_set_authorizer(db, authorize, state);
}

void watchStatements(sqlite3* db, ConnectionState* state)
{
    // SQLite reports the close before it checks for outstanding statements.
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT | SQLITE_TRACE_CLOSE, onTrace, state);
}

sqlite3_stmt* RoutineStatements::take(sqlite3* db, const char* sql, int& rc)
{
    rc = SQLITE_OK;
    // A reference into the map, so preparing through it fills the entry. After a failed prepare
    // the entry stays null, and the next call tries again.
    sqlite3_stmt*& stmt = m_statements[sql];
    if (!stmt) {
        rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            stmt = nullptr;
            return nullptr;
        }
    } else if (sqlite3_stmt_busy(stmt)) {
        // Sharing a statement in mid-run would disturb the outer loop that is stepping it. rc
        // stays SQLITE_OK, which tells Lookup to prepare its own.
        return nullptr;
    }
    return stmt;
}

void RoutineStatements::giveBack(sqlite3_stmt* stmt)
{
    if (!stmt)
        return;
    // A query left without a reset could hold its read transaction open. Clearing the bindings
    // drops the copied texts and keeps one call's values out of the next.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
}

void RoutineStatements::finalizeAll()
{
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    // Emptied so that no later take() can return a finalized statement.
    m_statements.clear();
}

// The pointer leads into m_distinct: use it before the next keep() or clear(). A new version
// empties the cache first, so that lookup always misses.
const RoutineAnswers::Answer* RoutineAnswers::find(unsigned dataVersion, const std::string& key)
{
    if (dataVersion != m_dataVersion) {
        clear();
        m_dataVersion = dataVersion;
        return nullptr;
    }
    const auto found = m_answers.find(key);
    return found == m_answers.end() ? nullptr : &m_distinct[found->second];
}

// The three go together: m_answers and m_places hold positions in m_distinct, which would point at
// nothing if it were emptied alone.
void RoutineAnswers::clear()
{
    m_answers.clear();
    m_distinct.clear();
    m_places.clear();
}

void RoutineAnswers::keep(std::string key, const Answer& answer)
{
    // Two answers for each side of a day; beyond that, memory goes before speed.
    constexpr size_t kMost = 1 << 18;
    // At 262144 keys the whole cache is dropped, and the answer at hand becomes the first of the
    // next one.
    if (m_answers.size() >= kMost)
        clear();
    // An empty text is an answer apart from the null one.
    const QByteArray distinct = answer.null ? QByteArray("N") : 'T' + answer.text;
    // The prefix keeps the null answer, "N", apart from the text N, which is looked up as "TN".
    auto place = m_places.constFind(distinct);
    if (place == m_places.cend()) {
        // The size before push_back is the position the new answer gets. A thousand keys with the
        // answer "A,B" thus share one stored text and hold a number each.
        place = m_places.insert(distinct, quint32(m_distinct.size()));
        m_distinct.push_back(answer);
    }
    m_answers.insert_or_assign(std::move(key), *place);
}

// Works only in functions registered through registerFunction, whose user data is a heap-allocated
// shared_ptr; hence the two dereferences.
ConnectionState& stateOf(sqlite3_context* context)
{
    return **static_cast<SharedState*>(sqlite3_user_data(context));
}

void registerFunction(sqlite3* db, const char* name, int argCount, bool deterministic, Function function,
                      const std::shared_ptr<ConnectionState>& state)
{
    // SQLite may reuse the result of a deterministic function for equal arguments, so the flag is
    // only for those whose answer cannot change on the connection.
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    // SQLite calls destroyState itself when registering fails.
    const int rc = sqlite3_create_function_v2(db, name, argCount, flags, new SharedState(state), function, nullptr,
                                              nullptr, destroyState);
    if (rc != SQLITE_OK)
        throw Error(QStringLiteral("Não foi possível registrar a função %1: %2")
                        .arg(QString::fromLatin1(name), QString::fromUtf8(sqlite3_errstr(rc))));
}

void registerModuleRoutines(sqlite3* db, const std::shared_ptr<ConnectionState>& state)
{
    // SQLite matches a call by name and argument count, so a routine can index argv up to argCount
    // - 1 without looking at argc.
    struct Routine {
        const char* name;
        int argCount;
        Function function;
    };
    // Registered as not deterministic, since they depend on the tables, the clock or the
    // connection's state, or change that state.
    static const Routine routines[] = {
        {"VORNA_SET_NLS_PARAMETERS", 0, setNlsParameters},
        {"VORNA_PKG_VORNA_SET_EMPRESA", 1, setEmpresa},
        {"VORNA_PKG_VORNA_GET_EMPRESA", 0, getEmpresa},
        {"VORNA_PERMISSAO_EMPRESA", 1, permissaoEmpresa},
        {"VORNA_PEC_PKG_ORDEM_COMPRA_GADO_TOTAL_ABATIDO_RASTREADO", 2, totalAbatidoRastreado},
        {"VORNA_PEC_PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA", 2, concatenaDestinoCamara},
        {"VORNA_PEC_PKG_HISTORICO_ANOMALIA_CONCATENA_ANOMALIAS_PONTO_CTRL", 5, concatenaAnomaliasPontoCtrl},
        {"VORNA_PEC_PKG_LOTE_ABATE_NOME_PECUARISTA_LOTE", 1, nomePecuaristaLote},
        {"VORNA_PEC_PKG_LOTE_ABATE_PROPRIEDADE_RURAL_LOTE", 1, propriedadeRuralLote},
        {"SET_ROLE", 2, setRole},
        {"SYSDATE", 0, sysdate},
    };
    for (const Routine& routine : routines)
        registerFunction(db, routine.name, routine.argCount, false, routine.function, state);
    // The user cannot change on a connection.
    registerFunction(db, "DB_USER", 0, true, dbUser, state);
}

} // namespace r08::platform::server::detail
