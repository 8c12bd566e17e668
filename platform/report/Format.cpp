/*
 * Turns field values into the text a report prints. formatValue picks the route by the variant's
 * type: dates go to formatDateTime and numbers to formatNumber when a pattern is given, and have
 * fixed default forms otherwise. formatNumber chooses a section of the pattern, and formatSection
 * lays the digits out in it. Nothing is kept between calls, but separators and the minus sign come
 * from the default QLocale at the time of the call.
 */
#include "platform/report/Format.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace r08::platform::report {

namespace {

QString formatSection(double value, const QString& section)
{
    // Split the section into literal prefix, numeric mask and literal suffix.
    int first = -1, last = -1;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'0' || c == u'#' || c == u',' || c == u'.') {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // A section without mask characters is pure literal text and prints without the value.
    if (first < 0)
        return section;
    const QString prefix = section.left(first);
    // The mask runs from the first mask character to the last, so literals between them are
    // dropped from the output.
    const QString mask = section.mid(first, last - first + 1);
    const QString suffix = section.mid(last + 1);

    const int dot = mask.indexOf(u'.');
    const QString intMask = dot < 0 ? mask : mask.left(dot);
    const QString fracMask = dot < 0 ? QString() : mask.mid(dot + 1);
    const bool grouping = intMask.contains(u',');
    const int minInt = int(intMask.count(u'0'));
    const int maxFrac = int(fracMask.count(u'0') + fracMask.count(u'#'));
    const int minFrac = int(fracMask.count(u'0'));

    const QLocale locale;
    const double rounded = std::round(std::abs(value) * std::pow(10.0, maxFrac)) / std::pow(10.0, maxFrac);
    QString digits = QString::number(rounded, 'f', maxFrac);
    QString intPart = digits, fracPart;
    if (const int p = digits.indexOf(u'.'); p >= 0) {
        intPart = digits.left(p);
        fracPart = digits.mid(p + 1);
    }
    // Decimals beyond the '0' places are optional: under "0.##", 2.5 is first "2.50" and then
    // loses its last zero.
    while (fracPart.size() > minFrac && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    // Without a '0' before the point a lone zero disappears: 0.5 under "#.00" prints the decimal
    // separator and "50" only.
    if (intPart == QLatin1String("0") && minInt == 0)
        intPart.clear();
    while (intPart.size() < minInt)
        intPart.prepend(u'0');
    if (grouping) {
        const QString sep = locale.groupSeparator();
        // Going from right to left keeps the remaining insert positions valid; stopping above 0
        // avoids a leading separator.
        for (int i = int(intPart.size()) - 3; i > 0; i -= 3)
            intPart.insert(i, sep);
    }
    QString out = intPart;
    if (!fracPart.isEmpty())
        out += locale.decimalPoint() + fracPart;
    return prefix + out + suffix;
}

} // namespace

QString formatNumber(double value, const QString& pattern)
{
    const QStringList sections = pattern.split(u';');
    if (value == 0 && sections.size() > 2 && !sections[2].isEmpty())
        return formatSection(0, sections[2]);
    if (value < 0) {
        // A negative section shows the sign through its own literals: -5 under "0;(0)" gives
        // "(5)". Only the fallback to the first section adds a minus.
        if (sections.size() > 1 && !sections[1].isEmpty())
            return formatSection(value, sections[1]);
        return QLocale().negativeSign() + formatSection(value, sections[0]);
    }
    return formatSection(value, sections[0]);
}

QString formatDateTime(const QDateTime& value, const QString& pattern)
{
    // Translate into QDateTime's pattern letters, literals quoted.
    QString qt;
    // Set by an hour and cleared by the next run of m, so in "dd/mm/yyyy hh:mm" the first mm is
    // the month and the second the minutes. Literals such as ':' leave it set.
    bool afterHour = false;
    for (int i = 0; i < pattern.size();) {
        const QChar c = pattern[i].toLower();
        int n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == c)
            ++n;
        if (c == u'd') {
            qt += QString(std::min(n, 4), u'd');
        } else if (c == u'm') {
            qt += afterHour ? QString(std::min(n, 2), u'm') : QString(std::min(n, 4), u'M');
            afterHour = false;
        } else if (c == u'y') {
            qt += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (c == u'h') {
            qt += QString(std::min(n, 2), u'H');
            afterHour = true;
        } else if (c == u'n') {
            qt += QString(std::min(n, 2), u'm');
        } else if (c == u's') {
            qt += QString(std::min(n, 2), u's');
        } else {
            // Quoting stops Qt from reading literal letters as pattern codes; a quote inside is
            // doubled. The text is taken from the pattern itself, not the lowercased character, to
            // keep its case.
            const QString lit = pattern.mid(i, n);
            qt += u'\'' + QString(lit).replace(u'\'', QLatin1String("''")) + u'\'';
        }
        i += n;
    }
    return value.toString(qt);
}

QString formatValue(const QVariant& value, const QString& pattern, bool blankWhenZero)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        // A plain date becomes midnight, which makes the default form below omit the time.
        const QDateTime dt = value.typeId() == QMetaType::QDate ? value.toDate().startOfDay() : value.toDateTime();
        if (!pattern.isEmpty())
            return formatDateTime(dt, pattern);
        return dt.time() == QTime(0, 0) ? dt.toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double v = value.toDouble();
        if (blankWhenZero && v == 0)
            return {};
        if (!pattern.isEmpty())
            return formatNumber(v, pattern);
        // Below 1e15 the cast to qint64 is exact and in range; larger or fractional values go
        // through the locale with 15 significant digits.
        if (v == std::floor(v) && std::abs(v) < 1e15)
            return QString::number(qint64(v));
        return QLocale().toString(v, 'g', 15);
    }
    default:
        break;
    }
    const QString text = value.toString();
    if (blankWhenZero) {
        bool ok = false;
        // Text that is not a number also converts to 0, so ok is what keeps it from being blanked.
        if (text.toDouble(&ok) == 0 && ok)
            return {};
    }
    return text;
}

} // namespace r08::platform::report
