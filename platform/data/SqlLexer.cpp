#include "platform/data/SqlLexer_p.h"

namespace r08::platform::data::detail {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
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
            while (i < n && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_')))
                ++i;
            kind = SqlToken::Placeholder;
        } else if (isWordStart(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            kind = SqlToken::Word;
        } else if (c.isDigit()) {
            while (i < n && (sql.at(i).isDigit() || sql.at(i) == QLatin1Char('.')))
                ++i;
            kind = SqlToken::Number;
        } else {
            ++i;
            kind = SqlToken::Symbol;
        }
        tokens.append(SqlToken{kind, start, i - start});
    }
    return tokens;
}

QString driverText(const QString& sql, QStringList& names)
{
    QString text;
    text.reserve(sql.size());
    names.clear();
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

} // namespace r08::platform::data::detail
