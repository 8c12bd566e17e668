#include "platform/data/PostgresDialect.h"

#include "platform/Error.h"
#include "platform/data/OracleRewriter_p.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSqlError>

namespace r08::platform::data {

using detail::SqlToken;

namespace {

// PostgreSQL with orafce: tables on the search path, routines in the
// deployment's schema (S.PKG.F as R.PKG_F), the per-record lists through
// their row form, the transaction's clock and the login, LISTAGG ordered by
// its arguments; no role step by statement.
class PostgresRewriter final : public detail::OracleRewriter {
public:
    PostgresRewriter(const QString& sql, const detail::RewriteRules& rules, const PostgresDialect::Names& names)
        : OracleRewriter(sql, rules), m_names(names)
    {
    }

private:
    // SET ROLE r IDENTIFIED BY p would put the password in the statement's
    // text, and so in the server's log: the server takes the role step as a
    // challenge answered with a proof (see Scram.h), never this.
    QString setRoleStatement(const QString& role, const QString&) const override
    {
        throw Error(QStringLiteral("A função %1 não é habilitada por SET ROLE neste servidor: a senha iria no "
                                   "texto do comando.")
                        .arg(role));
    }

    QString routineName(const QStringList& parts, bool schema) const override
    {
        if (!schema)
            return {};
        // A package routine is one flat name in the routines' schema.
        if (parts.size() == 3)
            return m_names.routineSchema + QLatin1Char('.') + parts.at(1) + QLatin1Char('_') + parts.at(2);
        return parts.join(QLatin1Char('.'));
    }

    // A routine called for every row that the server also offers as a row
    // source (NAME_CONJUNTO): a subquery over it costs an index lookup a row
    // where a routine call costs a statement of its own, and the server's
    // planner folds it into the query.
    bool rewriteCall(const QStringList& parts, bool schema, int close, QString& out) override
    {
        if (!schema || parts.size() != 3 || close < 0)
            return false;
        const QString flat = parts.at(1) + QLatin1Char('_') + parts.at(2);
        if (!m_names.rowSourceRoutines.contains(flat.toUpper()))
            return false;
        out += QLatin1String("(SELECT LISTA.VALOR FROM ") + m_names.routineSchema + QLatin1Char('.') + flat
            + QLatin1String("_CONJUNTO");
        m_afterToken.insert(close, QStringLiteral(" AS LISTA(VALOR))"));
        return true;
    }

    // LISTAGG(x, s) WITHIN GROUP (ORDER BY k)  ->  LISTAGG(x, s ORDER BY k):
    // orafce's LISTAGG is an ordinary aggregate, ordered by its argument list.
    int rewriteListagg(int word, int open, QString& out) override
    {
        const int close = closingParen(open);
        const int within = nextSig(close + 1);
        const int group = nextSig(within + 1);
        const int paren = nextSig(group + 1);
        const int order = nextSig(paren + 1);
        if (close < 0 || !isWord(within, "WITHIN") || !isWord(group, "GROUP") || !isSymbol(paren, '(')
            || !isWord(order, "ORDER")) {
            out += m_tokens[word].text(m_sql);
            return word;
        }
        const int end = closingParen(paren);
        if (end < 0) {
            out += m_tokens[word].text(m_sql);
            return word;
        }
        auto span = [&](int from, int to) { // tokens [from, to), rewritten
            const qsizetype start = m_tokens[from].start;
            return PostgresRewriter(m_sql.mid(start, m_tokens[to].start - start), m_rules, m_names).run();
        };
        out += m_tokens[word].text(m_sql);
        out += QLatin1Char('(') + span(open + 1, close) + QLatin1Char(' ') + span(order, end) + QLatin1Char(')');
        return end;
    }

    const PostgresDialect::Names& m_names;
};

} // namespace

PostgresDialect::PostgresDialect(const QStringList& schemaNames, const QString& routineSchema,
                                 const QStringList& rowSourceRoutines)
{
    for (const QString& s : schemaNames)
        m_names.schemas.append(s.toUpper());
    m_rules.schemas = m_names.schemas;
    m_rules.values = {{QLatin1String("SYSDATE"), QLatin1String("DATE_TRUNC('second', LOCALTIMESTAMP)")},
                      {QLatin1String("USER"), QLatin1String("SESSION_USER")}};
    m_names.routineSchema = routineSchema.toUpper();
    for (const QString& r : rowSourceRoutines)
        m_names.rowSourceRoutines.append(r.toUpper());
}

QString PostgresDialect::translate(const QString& sql) const
{
    return PostgresRewriter(sql, m_rules, m_names).run();
}

QVariant PostgresDialect::toDriver(const QVariant& value, DataType type) const
{
    return detail::textDatesToDriver(value, type);
}

Failure PostgresDialect::classify(const QSqlError& error) const
{
    const QString state = error.nativeErrorCode().trimmed().toUpper();
    if (state.size() != 5)
        return Failure::Lost;
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03"))
        return Failure::Lost;
    if (state == QLatin1String("55P03") || state == QLatin1String("40001"))
        return Failure::Busy;
    if (state == QLatin1String("40P01"))
        return Failure::Locked;
    return Failure::Other;
}

QStringList PostgresDialect::readSnapshotStatements() const
{
    return {QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")};
}

QString PostgresDialect::exportSnapshotStatement() const
{
    return QStringLiteral("SELECT pg_export_snapshot()");
}

QString PostgresDialect::importSnapshotStatement(const QString& name) const
{
    // The server's names are hexadecimal words and a number ("00000003-0000001B-1");
    // anything else is not written into a statement.
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{1,16}(-[0-9A-F]{1,16})+$"));
    if (!form.match(name).hasMatch())
        return {};
    return QStringLiteral("SET TRANSACTION SNAPSHOT '%1'").arg(name);
}

} // namespace r08::platform::data
