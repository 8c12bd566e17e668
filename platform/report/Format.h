#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace r08::platform::report {

// Number pattern of sections "positive;negative;zero": '0' a digit always
// shown, '#' a digit when needed, ',' thousands grouping, '.' the decimals;
// other characters are printed as they are. Separators follow QLocale().
QString formatNumber(double value, const QString& pattern);

// Date-time pattern with d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss
// ("mm" right after an hour means minutes, as "nn" does).
QString formatDateTime(const QDateTime& value, const QString& pattern);

// The text a data field prints: blank for null, blank for zero when asked,
// dates as "dd/mm/yyyy" (with the time when it is not midnight) unless a
// pattern says otherwise, whole numbers without decimals.
QString formatValue(const QVariant& value, const QString& pattern, bool blankWhenZero);

} // namespace r08::platform::report
