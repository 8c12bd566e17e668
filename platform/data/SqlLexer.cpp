/*
 * Cuts SQL text into tokens that cover it without gaps, and answers questions about them for code
 * that rewrites statements. tokenizeSql does the cutting; driverText rebuilds the text from its
 * tokens with positional markers, while SqlTokens keeps the list and searches it by index. Tokens
 * hold only offsets and SqlTokens only a reference to the text, so the string must outlive both
 * and stay unchanged. isWord and isSymbol answer false for an index outside the list, so a -1 from
 * nextSig or prevSig can be passed straight to them.
 */
#include "platform/data/SqlLexer_p.h"

#include <algorithm>

namespace r08::platform::data::detail {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
// '$' and '#' count inside a word but cannot start one: V$X is one word, while #X is a symbol and
// a word.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

} // namespace

QList<SqlToken> tokenizeSql(const QString& sql)
{
    QList<SqlToken> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // Gives a null character past the end, so the branches can look one character ahead without a
    // bounds check.
    auto at = [&](qsizetype k) { return k < n ? sql.at(k) : QChar(); };
    while (i < n) {
        const qsizetype start = i;
        const QChar c = sql.at(i);
        SqlToken::Kind kind;
        if (c.isSpace()) {
            while (i < n && sql.at(i).isSpace())
                ++i;
            kind = SqlToken::Space;
        } else if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            // The line break is left for the next Space token.
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            kind = SqlToken::Comment;
        } else if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            kind = SqlToken::Comment;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A doubled quote inside stays part of the literal or name.
            ++i;
            // 'it''s' becomes one token of 7 characters. Without the check for a doubled quote it
            // would end after the 4th.
            while (i < n) {
                if (sql.at(i) == c) {
                    if (at(i + 1) == c) {
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = c == QLatin1Char('\'') ? SqlToken::String : SqlToken::QuotedName;
        } else if (c == QLatin1Char(':') && at(i + 1) == QLatin1Char(':')) {
            i += 2; // a cast, never a placeholder
            kind = SqlToken::Symbol;
        } else if (c == QLatin1Char(':') && (at(i + 1).isLetterOrNumber() || at(i + 1) == QLatin1Char('_'))) {
            ++i;
            // Narrower than a word: '$' and '#' end the name.
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')))
                ++i;
            kind = SqlToken::Placeholder;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            kind = SqlToken::Word;
        } else if (c.isDigit()) {
            // Takes digits and dots only, so 1.5 is one token but 1e5 is the number 1 and the word
            // e5.
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == QLatin1Char('.')))
                ++i;
            kind = SqlToken::Number;
        } else {
            ++i;
            kind = SqlToken::Symbol;
        }
        // Each branch moves i by at least one character, so the loop ends and the next token
        // starts where this one stops.
        tokens.append(SqlToken{kind, start, i - start});
    }
    return tokens;
}

QString driverText(const QString& sql, QStringList& names)
{
    QString text;
    text.reserve(sql.size());
    names.clear();
    // "a = :x OR b = :x" becomes "a = ? OR b = ?" with the names x, x, so the nth marker belongs
    // to the nth name. A ":x" inside a literal is part of a String token and stays as it is.
    for (const auto& token : tokenizeSql(sql)) {
        if (token.kind == SqlToken::Placeholder) {
            names.append(placeholderName(sql, token));
            text += QLatin1Char('?');
        } else if (token.kind == SqlToken::Comment && !token.text(sql).startsWith(QLatin1String("/*+"))) {
            text += QLatin1Char(' ');
        } else {
            text += token.text(sql);
        }
    }
    return text;
}

bool SqlTokens::isWord(int i, const char* word) const
{
    // Only unquoted words match, so a column named "FROM" in quotes is not taken for the keyword.
    return i >= 0 && i < m_tokens.size() && m_tokens[i].kind == SqlToken::Word
        && m_tokens[i].text(m_sql).compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool SqlTokens::isSymbol(int i, char c) const
{
    // The length check keeps the two-character "::" from passing for ':'.
    return i >= 0 && i < m_tokens.size() && m_tokens[i].kind == SqlToken::Symbol && m_tokens[i].length == 1
        && m_sql.at(m_tokens[i].start) == QLatin1Char(c);
}

int SqlTokens::nextSig(int from) const
{
    for (int i = std::max(from, 0); i < m_tokens.size(); ++i) {
        if (!m_tokens[i].isTrivia())
            return i;
    }
    return -1;
}

int SqlTokens::prevSig(int before) const
{
    int k = before - 1;
    while (k >= 0 && m_tokens[k].isTrivia())
        --k;
    return k;
}

int SqlTokens::closingParen(int open) const
{
    int depth = 0;
    // The token at `open` is counted first: in "(a(b)c)" the depth goes 1, 2, 1, 0 and the last
    // parenthesis is returned. Parentheses in literals and comments are not Symbol tokens and do
    // not count.
    for (int k = open; k >= 0 && k < m_tokens.size(); ++k) {
        if (isSymbol(k, '('))
            ++depth;
        else if (isSymbol(k, ')') && --depth == 0)
            return k;
    }
    return -1;
}

bool SqlTokens::followsTableWord(int i) const
{
    const int k = prevSig(i);
    if (k < 0)
        return false;
    if (isWord(k, "FROM"))
        return !fromIsOperator(k);
    return isWord(k, "INTO") || isWord(k, "JOIN") || isWord(k, "UPDATE") || isWord(k, "TABLE")
        || isWord(k, "DELETE");
}

bool SqlTokens::fromIsOperator(int from) const
{
    // "a IS [NOT] DISTINCT FROM b"
    int k = prevSig(from);
    if (k >= 0 && isWord(k, "DISTINCT")) {
        const int before = prevSig(k);
        if (before >= 0 && (isWord(before, "IS") || isWord(before, "NOT")))
            return true;
    }
    // "EXTRACT(YEAR FROM d)", "TRIM(LEADING '0' FROM s)", "SUBSTRING(s FROM 2)":
    // the innermost open parenthesis belongs to one of those functions.
    int depth = 0;
    for (k = from - 1; k >= 0; --k) {
        if (isSymbol(k, ')')) {
            ++depth;
        } else if (isSymbol(k, '(')) {
            // Going backwards, a ')' opens a group that its '(' closes again, so finished groups
            // such as f(x) are skipped. The first '(' met at depth 0 encloses the FROM, and the
            // word before it decides: EXTRACT gives true, while a subquery's parenthesis after IN
            // gives false.
            if (depth-- > 0)
                continue;
            const int name = prevSig(k);
            return name >= 0
                && (isWord(name, "EXTRACT") || isWord(name, "TRIM") || isWord(name, "SUBSTRING")
                    || isWord(name, "OVERLAY"));
        }
    }
    return false;
}

QList<int> SqlTokens::chainAt(int i) const
{
    // For "s.t.c" the result is i, i + 2, i + 4. In "s . t" the blank breaks the chain and only i
    // is returned; a quoted part ends it too.
    QList<int> parts{i};
    int j = i;
    while (parts.size() < 3 && isSymbol(j + 1, '.') && j + 2 < m_tokens.size()
           && m_tokens[j + 2].kind == SqlToken::Word) {
        j += 2;
        parts.append(j);
    }
    return parts;
}

bool SqlTokens::setRole(QString& role, QString& password) const
{
    // When a search finds nothing, its -1 makes the next one start again at token 0. The checks
    // below still reject the statement, because each index is tested itself: "SET ROLE r" has no
    // token for IDENTIFIED, and isWord(-1) is false.
    const int set = nextSig(0);
    const int roleWord = nextSig(set + 1);
    const int name = nextSig(roleWord + 1);
    const int identified = nextSig(name + 1);
    const int by = nextSig(identified + 1);
    const int secret = nextSig(by + 1);
    if (!isWord(set, "SET") || !isWord(roleWord, "ROLE") || name < 0 || !isWord(identified, "IDENTIFIED")
        || !isWord(by, "BY") || secret < 0)
        return false;
    // One closing ';' may follow the password; anything else means this is not the plain
    // statement, and it is refused.
    const int rest = nextSig(secret + 1);
    if (rest >= 0 && !(isSymbol(rest, ';') && nextSig(rest + 1) < 0))
        return false;
    auto plain = [&](int k) {
        const SqlToken& t = m_tokens[k];
        QString s = t.text(m_sql).toString();
        // Quoted text loses its outer quotes and its doubled ones: "a""b" gives a"b. Unquoted text
        // keeps its case.
        if (t.kind == SqlToken::QuotedName && s.size() >= 2)
            s = s.mid(1, s.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
        return s;
    };
    const SqlToken::Kind nameKind = m_tokens[name].kind;
    const SqlToken::Kind secretKind = m_tokens[secret].kind;
    // A password may also be a bare number; a string literal in single quotes is refused for both.
    // The two outputs are written only after every check has passed.
    if ((nameKind != SqlToken::Word && nameKind != SqlToken::QuotedName)
        || (secretKind != SqlToken::Word && secretKind != SqlToken::QuotedName && secretKind != SqlToken::Number))
        return false;
    role = plain(name);
    password = plain(secret);
    return true;
}

QString SqlTokens::literal(QString text)
{
    // it's becomes 'it''s'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace r08::platform::data::detail
