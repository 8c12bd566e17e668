/*
 * Turns the settings text into its four values: the text is cut into lines once, then each key is
 * searched for from the top, so line order matters only where a name repeats.
 */
#include "module/ConnectionSettings.h"

namespace r08 {

QStringList splitSettingsLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << text.mid(start, i - start);
        // CR LF counts as one break: in "A=1\r\nB=2" the CR at 3 ends the line, the LF is skipped
        // and the next line starts at 5.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString settingValue(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines) {
        // Only the first '=' separates, so a value may contain more: "PASSWORD=a=b" gives "a=b".
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

ConnectionSettings parseConnectionSettings(const QString& text)
{
    const QStringList lines = splitSettingsLines(text);
    return {settingValue(lines, QStringLiteral("SERVER NAME")),
            settingValue(lines, QStringLiteral("USER NAME")),
            settingValue(lines, QStringLiteral("PASSWORD")),
            settingValue(lines, QStringLiteral("DEFAULT COMPANY"))};
}

} // namespace r08
