/*
 * Parses and writes the dates kept as text in the database. readDateText walks the trimmed text
 * once with a shared position that digits and expect move on, and any mismatch gives nullopt; the
 * range checks come last, through QDate and QTime.
 */
#include "platform/server/DateText.h"

namespace r08::platform::server {

namespace {

// Reads a fixed count of ASCII digits; false when one is missing.
bool digits(const QString& text, qsizetype& pos, int count, int& out)
{
    // pos ends after the last digit read, so calls can be chained; on failure out holds only the
    // digits before the gap and must not be used.
    out = 0;
    for (int i = 0; i < count; ++i, ++pos) {
        if (pos >= text.size() || text[pos] < QLatin1Char('0') || text[pos] > QLatin1Char('9'))
            return false;
        out = out * 10 + (text[pos].unicode() - '0');
    }
    return true;
}

bool expect(const QString& text, qsizetype& pos, char c)
{
    if (pos >= text.size() || text[pos] != QLatin1Char(c))
        return false;
    ++pos;
    return true;
}

} // namespace

std::optional<QDateTime> readDateText(const QString& input)
{
    const QString text = input.trimmed();
    qsizetype pos = 0;
    // A date alone keeps these zeros and so means midnight.
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (!digits(text, pos, 4, y) || !expect(text, pos, '-') || !digits(text, pos, 2, mo) || !expect(text, pos, '-')
        || !digits(text, pos, 2, d))
        return std::nullopt;
    if (pos < text.size()) {
        if (text[pos] != QLatin1Char(' ') && text[pos] != QLatin1Char('T'))
            return std::nullopt;
        ++pos;
        if (!digits(text, pos, 2, h) || !expect(text, pos, ':') || !digits(text, pos, 2, mi))
            return std::nullopt;
        if (pos < text.size() && text[pos] == QLatin1Char(':')) {
            ++pos;
            if (!digits(text, pos, 2, s))
                return std::nullopt;
        }
        // Fractions of a second (Qt binds ISO times with milliseconds) are dropped.
        if (pos < text.size() && text[pos] == QLatin1Char('.')) {
            ++pos;
            while (pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9'))
                ++pos;
        }
        // Only a final Z may remain; an offset such as +03:00 is refused.
        if (pos < text.size() && QStringView(text).mid(pos) != QLatin1String("Z"))
            return std::nullopt;
    }
    // Two digits do not make a valid value: 2023-02-30 and 24:00 get this far and are refused
    // here.
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

QString dateText(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace r08::platform::server
