#include "platform/data/PostgresDialect.h"

#include "platform/Error.h"
#include "platform/data/SqlLexer_p.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSqlError>

namespace r08::platform::data {

using detail::SqlToken;

namespace {

class PostgresRewriter : private detail::SqlTokens {
public:
    PostgresRewriter(const QString& sql, const PostgresDialect::Names& names)
        : SqlTokens(sql), m_schemas(names.schemas), m_names(names)
    {
    }

    QString run()
    {
        refuseSetRole();
        const int first = nextSig(0);
        // BEGIN call; END;  ->  SELECT call
        int skipFrom = -1;
        if (isWord(first, "BEGIN"))
            skipFrom = blockCallEnd(first);

        QString out;
        out.reserve(m_sql.size() + 32);
        for (int i = 0; i < m_tokens.size(); ++i) {
            if (skipFrom >= 0 && i >= skipFrom)
                break;
            const SqlToken& t = m_tokens[i];
            if (i == first && skipFrom >= 0) {
                out += QLatin1String("SELECT");
                continue;
            }
            if (t.kind != SqlToken::Word) {
                out += t.text(m_sql);
                if (const auto closes = m_afterToken.constFind(i); closes != m_afterToken.cend())
                    out += *closes;
                continue;
            }
            if (i == first && isWord(i, "DELETE")) {
                out += t.text(m_sql);
                if (!isWord(nextSig(i + 1), "FROM"))
                    out += QLatin1String(" FROM");
                continue;
            }
            i = rewriteWord(i, out, skipFrom >= 0 && i == nextSig(first + 1));
        }
        return out;
    }

private:
    bool isSchema(int i) const { return m_schemas.contains(m_tokens[i].text(m_sql).toString().toUpper()); }
    QString word(int i) const { return m_tokens[i].text(m_sql).toString(); }

    // For "BEGIN name[(...)]; END[;]" alone, the index of the ';' after the
    // call (where output stops); -1 for anything else.
    int blockCallEnd(int begin) const
    {
        const int name = nextSig(begin + 1);
        if (name < 0 || m_tokens[name].kind != SqlToken::Word)
            return -1;
        int k = nextSig(chainAt(name).last() + 1);
        if (isSymbol(k, '(')) {
            k = closingParen(k);
            if (k < 0)
                return -1;
            k = nextSig(k + 1);
        }
        if (!isSymbol(k, ';') || !isWord(nextSig(k + 1), "END"))
            return -1;
        const int after = nextSig(nextSig(k + 1) + 1);
        if (after >= 0 && !(isSymbol(after, ';') && nextSig(after + 1) < 0))
            return -1;
        return k;
    }

    int rewriteWord(int i, QString& out, bool blockCall)
    {
        const QList<int> chain = chainAt(i);
        // "INSERT INTO S.T (columns)" names a table, not a call.
        const bool call = isSymbol(nextSig(chain.last() + 1), '(') && !followsTableWord(i);
        if (chain.size() == 3 && isSchema(chain.first())) {
            // Package routine: one flat name in the routines' schema.
            const QString flat = word(chain.at(1)) + QLatin1Char('_') + word(chain.at(2));
            const int close = call ? closingParen(nextSig(chain.last() + 1)) : -1;
            // A routine called for every row that the server also offers as
            // a row source (NAME_CONJUNTO): a subquery over it costs an index
            // lookup a row where a routine call costs a statement of its own.
            if (close >= 0 && m_names.rowSourceRoutines.contains(flat.toUpper())) {
                // Its row form, which the server's planner folds into the query.
                out += QLatin1String("(SELECT LISTA.VALOR FROM ") + m_names.routineSchema
                    + QLatin1Char('.') + flat + QLatin1String("_CONJUNTO");
                m_afterToken.insert(close, QStringLiteral(" AS LISTA(VALOR))"));
                return chain.last();
            }
            out += m_names.routineSchema + QLatin1Char('.') + flat;
            if (!call)
                out += QLatin1String("()");
            return chain.last();
        }
        if (chain.size() == 2 && isSchema(chain.first())) {
            if (call || blockCall) {
                out += word(chain.first()) + QLatin1Char('.') + word(chain.last());
                if (!call)
                    out += QLatin1String("()");
            } else {
                out += word(chain.last()); // a table or view, on the search path
            }
            return chain.last();
        }
        if (chain.size() > 1) {
            out += QStringView(m_sql).mid(m_tokens[i].start, m_tokens[chain.last()].start
                                                                + m_tokens[chain.last()].length - m_tokens[i].start);
            return chain.last();
        }
        if (isSymbol(i - 1, '.') || call) {
            if (call && isWord(i, "LISTAGG"))
                return rewriteListagg(i, out);
            out += word(i);
            return i;
        }
        if (isWord(i, "SYSDATE"))
            out += QLatin1String("DATE_TRUNC('second', LOCALTIMESTAMP)");
        else if (isWord(i, "USER"))
            out += QLatin1String("SESSION_USER");
        else
            out += word(i);
        return i;
    }

    // LISTAGG(x, s) WITHIN GROUP (ORDER BY k)  ->  LISTAGG(x, s ORDER BY k):
    // orafce's LISTAGG is an ordinary aggregate, ordered by its argument list.
    int rewriteListagg(int word, QString& out) const
    {
        const int open = nextSig(word + 1);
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
            return PostgresRewriter(m_sql.mid(start, m_tokens[to].start - start), m_names).run();
        };
        out += m_tokens[word].text(m_sql);
        out += QLatin1Char('(') + span(open + 1, close) + QLatin1Char(' ') + span(order, end) + QLatin1Char(')');
        return end;
    }

    // SET ROLE r IDENTIFIED BY p would put the password in the statement's
    // text, and so in the server's log: the server takes the role step as a
    // challenge answered with a proof (see Scram.h), never this.
    void refuseSetRole() const
    {
        QString role;
        QString password;
        if (setRole(role, password))
            throw Error(QStringLiteral("A função %1 não é habilitada por SET ROLE neste servidor: a senha iria no "
                                       "texto do comando.")
                            .arg(role));
    }

    const QStringList& m_schemas;
    const PostgresDialect::Names& m_names;
    QHash<int, QString> m_afterToken; // text written after a token (the end of a row form)
};

} // namespace

PostgresDialect::PostgresDialect(const QStringList& schemaNames, const QString& routineSchema,
                                 const QStringList& rowSourceRoutines)
{
    for (const QString& s : schemaNames)
        m_names.schemas.append(s.toUpper());
    m_names.routineSchema = routineSchema.toUpper();
    for (const QString& r : rowSourceRoutines)
        m_names.rowSourceRoutines.append(r.toUpper());
}

QString PostgresDialect::translate(const QString& sql) const
{
    return PostgresRewriter(sql, m_names).run();
}

QVariant PostgresDialect::toDriver(const QVariant& value, DataType type) const
{
    if (value.isNull())
        return QVariant();
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    default: break;
    }
    switch (type) {
    case DataType::Date: return value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    case DataType::DateTime:
    case DataType::TimeStamp: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default: return value;
    }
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

} // namespace r08::platform::data
