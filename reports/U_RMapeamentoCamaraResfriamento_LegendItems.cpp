/*
 * Cuts a legend text into items in one pass from left to right, each turn skipping blanks, reading
 * one quoted or bare item and stepping over at most one comma.
 */
#include "reports/U_RMapeamentoCamaraResfriamento_LegendItems.h"

namespace r08::reports {

QStringList splitLegendItems(const QString& text)
{
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto isSpace = [](QChar c) { return c.unicode() <= 32; };
    while (i < n) {
        while (i < n && isSpace(text.at(i)))
            ++i;
        if (i >= n)
            break;
        QString item;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    // Looking one character ahead tells a doubled quote from the closing one:
                    // "a""b" gives a"b. An unclosed quote takes the rest of the text.
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        item += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text.at(i++);
            }
            // Anything glued to the closing quote belongs to the same item.
            while (i < n && !isSpace(text.at(i)) && text.at(i) != u',')
                item += text.at(i++);
        } else {
            while (i < n && !isSpace(text.at(i)) && text.at(i) != u',')
                item += text.at(i++);
        }
        if (!item.isEmpty())
            items << item;
        while (i < n && isSpace(text.at(i)))
            ++i;
        // This step moves the loop on when no item was read: in a,,b the second turn stops at the
        // comma.
        if (i < n && text.at(i) == u',')
            ++i;
    }
    return items;
}

} // namespace r08::reports
