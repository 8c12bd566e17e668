#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace r08::platform::data::detail {

// Splits SQL text into tokens so that rewrites never touch literals or comments.
struct SqlToken {
    enum Kind { Space, Comment, String, QuotedName, Word, Placeholder, Number, Symbol };
    Kind kind;
    qsizetype start;
    qsizetype length;

    QStringView text(const QString& sql) const { return QStringView(sql).mid(start, length); }
    bool isTrivia() const { return kind == Space || kind == Comment; }
};

QList<SqlToken> tokenizeSql(const QString& sql);

// The placeholder's name without its colon.
inline QString placeholderName(const QString& sql, const SqlToken& token)
{
    return sql.mid(token.start + 1, token.length - 1);
}

// Reading a tokenized statement: the helpers the dialects' rewriters share.
class SqlTokens {
public:
    explicit SqlTokens(const QString& sql) : m_sql(sql), m_tokens(tokenizeSql(sql)) {}

    bool isWord(int i, const char* word) const;
    bool isSymbol(int i, char c) const;
    // The first token from `from` on that is not a blank or a comment; -1 for none.
    int nextSig(int from) const;
    // The last such token before `before`; -1 for none.
    int prevSig(int before) const;
    // The ')' that closes the '(' at `open`; -1 for none.
    int closingParen(int open) const;
    // The word before token i names a table: INTO, FROM, JOIN, UPDATE, TABLE, DELETE
    // (not the FROM of IS DISTINCT FROM, EXTRACT, TRIM, SUBSTRING or OVERLAY).
    bool followsTableWord(int i) const;
    // The FROM at `from` is part of an operator or a function's arguments.
    bool fromIsOperator(int from) const;
    // The words of a dotted name starting at i (adjacent tokens only, up to three).
    QList<int> chainAt(int i) const;
    // "SET ROLE name IDENTIFIED BY password [;]", name and password unquoted.
    bool setRole(QString& role, QString& password) const;

    // Text as an SQL string literal.
    static QString literal(QString text);

protected:
    const QString& m_sql;
    QList<SqlToken> m_tokens;
};

// The text a driver receives: every placeholder becomes a positional marker
// (its name appended to `names`, repeats included) and comments other than
// optimizer hints become a blank, since Qt scans the text for markers again
// without knowing comments and an apostrophe in one would hide the markers
// after it.
QString driverText(const QString& sql, QStringList& names);

} // namespace r08::platform::data::detail
