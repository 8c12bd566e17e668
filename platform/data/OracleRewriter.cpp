/*
 * Walks the statement's tokens once and builds the translated text, leaving the wording of each
 * case to the subclass hooks. run() settles a role statement first, then unwraps a one-call block,
 * copies non-word tokens as they are and hands words, except a leading DELETE, to rewriteWord().
 * That returns the last token it consumed, so the walk resumes just behind it.
 */
#include "platform/data/OracleRewriter_p.h"

namespace r08::platform::data::detail {

QString OracleRewriter::run()
{
    if (QString role, password; setRole(role, password))
        return setRoleStatement(role, password);
    const int first = nextSig(0);
    // BEGIN call; END;  ->  SELECT call
    int call = -1;
    // In "BEGIN P(1); END;" call is the index of P and stop that of the ';' after the ')', so only
    // P(1) is copied behind SELECT.
    const int stop = isWord(first, "BEGIN") ? blockCallEnd(first, call) : -1;

    QString out;
    out.reserve(m_sql.size() + 32);
    int i = 0;
    if (stop >= 0) {
        out += QLatin1String("SELECT ");
        i = call;
    }
    for (; i < m_tokens.size() && (stop < 0 || i < stop); ++i) {
        const SqlToken& t = m_tokens[i];
        if (t.kind != SqlToken::Word) {
            out += t.text(m_sql);
            // Written only when the walk itself reaches the token, not when a rewritten word has
            // consumed it.
            if (const auto closes = m_afterToken.constFind(i); closes != m_afterToken.cend())
                out += *closes;
            continue;
        }
        if (i == first && isWord(i, "DELETE")) {
            out += t.text(m_sql);
            const int n = nextSig(i + 1);
            if (n >= 0 && !isWord(n, "FROM"))
                out += QLatin1String(" FROM");
            continue;
        }
        i = rewriteWord(i, out, i == call);
    }
    return out;
}

int OracleRewriter::blockCallEnd(int begin, int& call) const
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
    // Only one ';' may follow END; a block with anything more is walked as ordinary text.
    const int after = nextSig(nextSig(k + 1) + 1);
    if (after >= 0 && !(isSymbol(after, ';') && nextSig(after + 1) < 0))
        return -1;
    call = name;
    return k;
}

int OracleRewriter::rewriteWord(int i, QString& out, bool blockCall)
{
    const QList<int> chain = chainAt(i);
    const int after = nextSig(chain.last() + 1);
    // "INSERT INTO S.T (columns)" names a table, not a call.
    const bool call = isSymbol(after, '(') && !followsTableWord(i);
    if (chain.size() > 1) {
        QStringList parts;
        for (int p : chain)
            parts << word(p);
        const bool schema = isSchema(chain.first());
        // Three parts under a schema count as a routine even without parentheses: where
        // routineName() joins with '_', S.PKG.F becomes S_PKG_F(), while S.T becomes T.
        if (call || blockCall || (chain.size() == 3 && schema)) {
            if (call && rewriteCall(parts, schema, closingParen(after), out))
                return chain.last();
            if (const QString name = routineName(parts, schema); !name.isEmpty()) {
                // A routine without arguments still takes its parentheses.
                out += call ? name : name + QLatin1String("()");
                return chain.last();
            }
        } else if (chain.size() == 2 && schema) {
            out += parts.last(); // a table or view, found without its schema
            return chain.last();
        }
        out += QStringView(m_sql).mid(m_tokens[i].start,
                                      m_tokens[chain.last()].start + m_tokens[chain.last()].length - m_tokens[i].start);
        return chain.last();
    }
    const QStringView text = m_tokens[i].text(m_sql);
    // A word right behind a dot is part of a name, so a column called USER is not taken for the
    // value USER.
    if (isSymbol(i - 1, '.')) {
        out += text;
        return i;
    }
    if (call) {
        if (isWord(i, "LISTAGG"))
            return rewriteListagg(i, after, out);
        // Only the name is replaced; the walk goes on into the arguments, so a nested NVL is
        // rewritten as well.
        for (const auto& [from, to] : m_rules.calls) {
            if (text.compare(from, Qt::CaseInsensitive) == 0) {
                out += to;
                return i;
            }
        }
        out += text;
        return i;
    }
    if (blockCall) {
        out += text;
        out += QLatin1String("()");
        return i;
    }
    for (const auto& [from, to] : m_rules.values) {
        if (text.compare(from, Qt::CaseInsensitive) == 0) {
            out += to;
            return i;
        }
    }
    out += text;
    return i;
}

} // namespace r08::platform::data::detail
