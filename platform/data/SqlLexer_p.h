#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace r08::data::detail {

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

} // namespace r08::data::detail
