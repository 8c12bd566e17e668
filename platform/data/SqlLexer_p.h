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

// The text a driver receives: every placeholder becomes a positional marker
// (its name appended to `names`, repeats included) and comments other than
// optimizer hints become a blank, since Qt scans the text for markers again
// without knowing comments and an apostrophe in one would hide the markers
// after it.
QString driverText(const QString& sql, QStringList& names);

} // namespace r08::platform::data::detail
