/*
 * Copies a text with each non-overlapping match replaced, in one pass.
 */
#include "session/U_Global_Routines.h"

namespace r08::session {

QString ReplaceText(const QString& text, const QString& find, const QString& replacement)
{
    // An empty search text would match without moving `from`, so the loop below would not end.
    if (find.isEmpty())
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(find, from, Qt::CaseSensitive);
        if (at < 0)
            break;
        result += QStringView(text).mid(from, at - from);
        result += replacement;
        from = at + find.size();
    }
    result += QStringView(text).mid(from);
    return result;
}

} // namespace r08::session
