// Oracle built-in functions the module's statements use, for the SQLite dialect.

#include "platform/server/DateText.h"
#include "platform/server/Routines_p.h"

#include <sqlite3.h>

#include <QLocale>

#include <cmath>

namespace r08::platform::server::detail {

namespace {

// Runs Oracle-style text, number, date and null functions as SQLite callbacks, which
// registerOracleFunctions installs from one table. A callback tests its arguments for NULL, reads
// them as text, number or date, and hands back a result or an error text starting with an ORA
// code. SQLite has no date type, so dates pass between calls as text: dateFromValue reads them and
// dateText writes them, and a text argument is tried as a date before it is tried as a number.
// Date formats are split by parseDateFormat for both printing and reading. The connection state
// decides whether numbers print with a Brazilian comma.
const QString kFormatMismatch = QStringLiteral("ORA-01861: o literal não corresponde à string de formato");
const QString kInvalidNumber = QStringLiteral("ORA-01722: número inválido");
// Indexed by month minus one, so the order matters. Both formatDate and parseDate use it; the
// entries must stay upper-case with three letters, because parseDate upper-cases three characters
// of input before comparing.
const char* const kMonths[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

QString textOf(sqlite3_value* value)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)));
}

// SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because utf8 is destroyed when
// this function returns.
void resultText(sqlite3_context* context, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* context, const QString& message)
{
    sqlite3_result_error(context, message.toUtf8().constData(), -1);
}

bool isNull(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_NULL;
}

// Oracle prints numbers without a leading zero before the decimal point.
QString numberText(double value, bool decimalComma)
{
    // Whole values below 1e15 go through qint64 so they print as plain digits, with neither a
    // decimal point nor an exponent.
    if (std::trunc(value) == value && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 prints as 0.3, which then
    // loses its zero and becomes .3, or ,3 with the decimal comma.
    QString text = QString::number(value, 'g', 15);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    if (decimalComma)
        text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

std::optional<double> numberFromText(QString text)
{
    text = text.trimmed();
    if (text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('.')))
        text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// NULL and blobs give no value, so callers that want NULL to pass through must test for it first.
// Integers are widened to double, which is exact only up to 2^53.
std::optional<double> numberFromValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return double(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return sqlite3_value_double(value);
    case SQLITE_TEXT:
        return numberFromText(textOf(value));
    default:
        return std::nullopt;
    }
}

void resultNumber(sqlite3_context* context, double value)
{
    // Whole results are returned as SQLite integers, so that 5 does not turn into 5.0 when it is
    // later shown as text. The limit lies just under 2^53 (about 9.007e15), where every whole
    // number still has an exact double.
    if (std::trunc(value) == value && std::fabs(value) < 9.0e15)
        sqlite3_result_int64(context, qint64(value));
    else
        sqlite3_result_double(context, value);
}

// Splits an Oracle date format into its elements; quoted text and
// punctuation come back as literals.
struct FormatItem {
    QString token;   // upper-case element, empty for a literal
    QString literal;
};

QList<FormatItem> parseDateFormat(const QString& format)
{
    // The first match wins, so a longer element has to come before any shorter one it starts with:
    // HH24 before HH, MONTH before MON, DD and DY before D. With HH first, "HH24" would split into
    // HH and the literals 2 and 4.
    static const char* const tokens[] = {"HH24", "HH12", "YYYY", "RRRR", "MONTH", "MON", "YYY", "YY", "RR",
                                         "MM", "DD", "HH", "MI", "SS", "AM", "PM", "DY", "D", "Y"};
    QList<FormatItem> items;
    const QString upper = format.toUpper();
    qsizetype pos = 0;
    while (pos < format.size()) {
        if (format[pos] == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(QLatin1Char('"'), pos + 1);
            // An unclosed quote takes the rest of the format as its literal; stop then equals the
            // size, and pos moves past the end and finishes the loop.
            const qsizetype stop = end < 0 ? format.size() : end;
            items.append({QString(), format.mid(pos + 1, stop - pos - 1)});
            pos = stop + 1;
            continue;
        }
        // The FM and FX modifiers are dropped without producing an item, so they change neither
        // printing nor reading of dates.
        if (upper.mid(pos, 2) == QLatin1String("FM") || upper.mid(pos, 2) == QLatin1String("FX")) {
            pos += 2;
            continue;
        }
        bool matched = false;
        for (const char* token : tokens) {
            const QLatin1String t(token);
            if (upper.mid(pos, t.size()) == t) {
                items.append({QString(t), QString()});
                pos += t.size();
                matched = true;
                break;
            }
        }
        // A character that starts no element becomes a one-character literal, taken from format
        // and not from upper so that its case is kept.
        if (!matched)
            items.append({QString(), QString(format[pos++])});
    }
    return items;
}

// Needs a valid date: an invalid QDate has month 0, which would index before the start of kMonths.
// For 5 March 2024 at 00:07, "DD/MM/YY HH:MI" gives "05/03/24 12:07", since hours 0 and 12 both
// print as 12 on the twelve-hour clock. The day number D turns Qt's Monday = 1 to Sunday = 7 into
// Sunday = 1 to Saturday = 7.
QString formatDate(const QDateTime& value, const QString& format)
{
    QString out;
    const QDate d = value.date();
    const QTime t = value.time();
    for (const FormatItem& item : parseDateFormat(format)) {
        const QString& k = item.token;
        if (k.isEmpty())
            out += item.literal;
        else if (k == QLatin1String("YYYY") || k == QLatin1String("RRRR"))
            out += QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
        else if (k == QLatin1String("YYY"))
            out += QString::number(d.year() % 1000).rightJustified(3, QLatin1Char('0'));
        else if (k == QLatin1String("YY") || k == QLatin1String("RR"))
            out += QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'));
        else if (k == QLatin1String("Y"))
            out += QString::number(d.year() % 10);
        else if (k == QLatin1String("MM"))
            out += QString::number(d.month()).rightJustified(2, QLatin1Char('0'));
        else if (k == QLatin1String("MON") || k == QLatin1String("MONTH"))
            out += QLatin1String(kMonths[d.month() - 1]);
        else if (k == QLatin1String("DD"))
            out += QString::number(d.day()).rightJustified(2, QLatin1Char('0'));
        else if (k == QLatin1String("D"))
            out += QString::number(d.dayOfWeek() % 7 + 1);
        else if (k == QLatin1String("DY"))
            out += QLocale(QLocale::Portuguese, QLocale::Brazil).dayName(d.dayOfWeek(), QLocale::ShortFormat).toUpper();
        else if (k == QLatin1String("HH24"))
            out += QString::number(t.hour()).rightJustified(2, QLatin1Char('0'));
        else if (k == QLatin1String("HH") || k == QLatin1String("HH12"))
            out += QString::number(t.hour() % 12 == 0 ? 12 : t.hour() % 12).rightJustified(2, QLatin1Char('0'));
        else if (k == QLatin1String("MI"))
            out += QString::number(t.minute()).rightJustified(2, QLatin1Char('0'));
        else if (k == QLatin1String("SS"))
            out += QString::number(t.second()).rightJustified(2, QLatin1Char('0'));
        else if (k == QLatin1String("AM") || k == QLatin1String("PM"))
            out += t.hour() < 12 ? QLatin1String("AM") : QLatin1String("PM");
    }
    return out;
}

// Oracle is lenient with punctuation between the elements when reading.
std::optional<QDateTime> parseDate(const QString& input, const QString& format)
{
    const QString text = input.trimmed();
    // Parts the format does not mention keep these values, so "MM/YYYY" reads as the first of the
    // month at midnight.
    int year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    bool pm = false, twelve = false;
    qsizetype pos = 0;
    for (const FormatItem& item : parseDateFormat(format)) {
        const QString& k = item.token;
        if (k.isEmpty()) {
            // A literal skips at most one punctuation or space character and never a letter or
            // digit. It need not be the same character, or be there at all: "05-03-2024" and
            // "05032024" both read with DD/MM/YYYY.
            if (pos < text.size() && !text[pos].isLetterOrNumber())
                ++pos;
            continue;
        }
        // Number elements take at most their width, fewer digits when a separator follows.
        auto readNumber = [&](int maxDigits, int& out) {
            out = 0;
            int count = 0;
            while (count < maxDigits && pos < text.size() && text[pos].isDigit()) {
                out = out * 10 + text[pos].digitValue();
                ++pos;
                ++count;
            }
            return count > 0;
        };
        bool ok = true;
        if (k == QLatin1String("YYYY") || k == QLatin1String("RRRR")) {
            const qsizetype start = pos;
            ok = readNumber(4, year);
            // The width actually typed decides whether a century is added: "24" becomes 2024 and
            // "50" becomes 1950, while "0024" has four digits and stays year 24.
            if (ok && pos - start <= 2)
                year += year < 50 ? 2000 : 1900;
        } else if (k == QLatin1String("YY") || k == QLatin1String("RR")) {
            ok = readNumber(2, year);
            year += year < 50 ? 2000 : 1900;
        } else if (k == QLatin1String("MM")) {
            ok = readNumber(2, month);
        } else if (k == QLatin1String("MON") || k == QLatin1String("MONTH")) {
            ok = false;
            for (int m = 0; m < 12; ++m)
                if (text.mid(pos, 3).toUpper() == QLatin1String(kMonths[m])) {
                    month = m + 1;
                    pos += 3;
                    ok = true;
                }
            // Skips the rest of a written-out name, so "MARÇO" is accepted through its first three
            // letters.
            while (pos < text.size() && text[pos].isLetter())
                ++pos;
        } else if (k == QLatin1String("DD")) {
            ok = readNumber(2, day);
        } else if (k == QLatin1String("HH24")) {
            ok = readNumber(2, hour);
        } else if (k == QLatin1String("HH") || k == QLatin1String("HH12")) {
            ok = readNumber(2, hour);
            // Conversion waits until after the loop, because the AM or PM marker may stand before
            // or after the hour in the format.
            twelve = true;
        } else if (k == QLatin1String("MI")) {
            ok = readNumber(2, minute);
        } else if (k == QLatin1String("SS")) {
            ok = readNumber(2, second);
        } else if (k == QLatin1String("AM") || k == QLatin1String("PM")) {
            // Anything other than PM counts as AM. The marker takes effect only together with HH
            // or HH12; an HH24 hour is left as read. The cursor may pass the end of the text here,
            // which the bounds tests on pos allow for.
            pm = text.mid(pos, 2).toUpper() == QLatin1String("PM");
            pos += 2;
        } else {
            ok = false;
        }
        if (!ok)
            return std::nullopt;
    }
    // Leftover input makes the read fail, so a date followed by a time is not silently cut down to
    // the date.
    if (pos < text.size())
        return std::nullopt;
    if (twelve) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // The remainder maps 12 to 0 before the afternoon shift: 12 AM gives 0, 12 PM gives 12 and
        // 3 PM gives 15.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    // Wall times stand for themselves here: the stored text has no time
    // zone, and a local clock may skip the hour (daylight-saving start).
    return QDateTime(date, time, Qt::UTC);
}

// Default reading of a date without a format: the stored form or the
// Brazilian day/month/year the users type.
std::optional<QDateTime> parseDateDefault(const QString& text)
{
    static const char* const formats[] = {"DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY HH24:MI", "DD/MM/YYYY"};
    for (const char* format : formats)
        if (auto value = parseDate(text, QLatin1String(format)))
            return value;
    return std::nullopt;
}

// Number formats: 9 and 0 digits, '.' or D for the decimal point, ',' or G
// for grouping, FM to drop the padding. D and G follow the session's
// settings: comma and dot once the Brazilian settings are on.
std::optional<QString> formatNumber(double value, const QString& format, bool brazilian)
{
    QString f = format.toUpper();
    const bool fillMode = f.startsWith(QLatin1String("FM"));
    if (fillMode)
        f.remove(0, 2);
    qsizetype point = f.indexOf(QLatin1Char('.'));
    QChar pointChar = QLatin1Char('.');
    // D is looked for only when the format has no dot. A literal dot always prints as a dot,
    // whatever the session setting.
    if (point < 0 && (point = f.indexOf(QLatin1Char('D'))) >= 0)
        pointChar = brazilian ? QLatin1Char(',') : QLatin1Char('.');
    const QString intPart = point < 0 ? f : f.left(point);
    const QString fracPart = point < 0 ? QString() : f.mid(point + 1);
    for (QChar c : intPart + fracPart)
        if (!QStringLiteral("90,G").contains(c))
            return std::nullopt;
    const int decimals = int(fracPart.count(QLatin1Char('9')) + fracPart.count(QLatin1Char('0')));
    const int intDigits = int(intPart.count(QLatin1Char('9')) + intPart.count(QLatin1Char('0')));
    const qsizetype firstZero = intPart.indexOf(QLatin1Char('0'));
    int minDigits = 0;
    if (firstZero >= 0) {
        const QString tail = intPart.mid(firstZero);
        // All digit places from the first 0 onwards are mandatory, including any 9 after it:
        // "0999" prints 7 as "0007".
        minDigits = int(tail.count(QLatin1Char('9')) + tail.count(QLatin1Char('0')));
    }
    const double scale = std::pow(10.0, decimals);
    // Rounding works on the absolute value, so halves move away from zero for both signs; the
    // minus sign is added at the end.
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    QString digitsText = QString::number(rounded, 'f', decimals);
    QString whole = digitsText.section(QLatin1Char('.'), 0, 0);
    const QString frac = decimals > 0 ? digitsText.section(QLatin1Char('.'), 1, 1) : QString();
    // A zero whole part is dropped unless the format demands a digit there, so 0.5 in "999D99"
    // prints without a leading zero.
    if (whole == QLatin1String("0") && minDigits == 0)
        whole.clear();
    whole = whole.rightJustified(minDigits, QLatin1Char('0'));
    // One column more than the format is reserved for the sign. FM has already been removed and
    // does not count.
    const int width = int(f.size()) + 1;
    // Tested after rounding and before grouping, so only digits are counted: 999.9 in "999" rounds
    // to 1000, needs four places and gives "####".
    if (whole.size() > intDigits)
        return QString(width, QLatin1Char('#'));
    const QChar groupChar = intPart.contains(QLatin1Char('G')) && brazilian ? QLatin1Char('.') : QLatin1Char(',');
    if (intPart.contains(QLatin1Char(',')) || intPart.contains(QLatin1Char('G'))) {
        // Inserting from the right keeps the remaining positions valid, since each insertion only
        // shifts characters that are already done.
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, groupChar);
    }
    QString out = whole;
    if (decimals > 0)
        out += pointChar + frac;
    // Zero in a format like "999" has had its only digit removed by now, and must still print
    // something.
    if (out.isEmpty())
        out = QStringLiteral("0");
    // The test on rounded prevents a negative zero: -0.4 in "990" prints as 0.
    if (value < 0 && rounded != 0)
        out.prepend(QLatin1Char('-'));
    return fillMode ? out : out.rightJustified(width, QLatin1Char(' '));
}

void toChar(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    const int type = sqlite3_value_type(argv[0]);
    // A NULL format counts as a missing one. Text is then returned unchanged, including dates in
    // their stored form.
    if (argc < 2 || isNull(argv[1])) {
        if (type == SQLITE_INTEGER)
            return resultText(context, QString::number(sqlite3_value_int64(argv[0])));
        if (type == SQLITE_FLOAT)
            return resultText(context, numberText(sqlite3_value_double(argv[0]), stateOf(context).brazilianNumbers));
        return resultText(context, textOf(argv[0]));
    }
    const QString format = textOf(argv[1]);
    // Only text can hold a date. Text that does not read as one falls through to the number path,
    // so '12,5' can still take a number format.
    if (type == SQLITE_TEXT) {
        if (const auto date = dateFromValue(argv[0]))
            return resultText(context, formatDate(*date, format));
    }
    const auto number = numberFromValue(argv[0]);
    if (!number)
        return resultError(context, kInvalidNumber);
    const auto text = formatNumber(*number, format, stateOf(context).brazilianNumbers);
    if (!text)
        return resultError(context, QStringLiteral("ORA-01481: modelo de formato de número inválido"));
    resultText(context, *text);
}

// Oracle knows no empty text: '' is NULL.
bool isNullOrEmpty(sqlite3_value* value)
{
    return isNull(value) || (sqlite3_value_type(value) == SQLITE_TEXT && sqlite3_value_bytes(value) == 0);
}

// Without a format the stored form is tried first, then the day/month/year forms. Whichever way it
// was read, the result is written by dateText, so the other functions receive one uniform form.
// Unreadable input raises an error and does not become NULL.
void toDate(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNullOrEmpty(argv[0]))
        return sqlite3_result_null(context);
    std::optional<QDateTime> date;
    if (argc < 2 || isNull(argv[1])) {
        date = dateFromValue(argv[0]);
        if (!date)
            date = parseDateDefault(textOf(argv[0]));
    } else {
        date = parseDate(textOf(argv[0]), textOf(argv[1]));
    }
    if (!date)
        return resultError(context, kFormatMismatch);
    resultText(context, dateText(*date));
}

void toNumber(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNullOrEmpty(argv[0]))
        return sqlite3_result_null(context);
    const auto number = numberFromValue(argv[0]);
    if (!number)
        return resultError(context, kInvalidNumber);
    resultNumber(context, *number);
}

// Handles both dates and numbers; text that reads as a date takes the date path, and the second
// argument is then a unit, the day by default. For 15/03/2024 10:45, MM gives 01/03/2024 00:00 and
// HH gives 10:00 on the same day. Inside this namespace the plain name means this callback, hence
// the explicit std::trunc below.
void trunc(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1])))
        return sqlite3_result_null(context);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        if (const auto date = dateFromValue(argv[0])) {
            const QString unit = argc > 1 ? textOf(argv[1]).trimmed().toUpper() : QStringLiteral("DD");
            const QDate d = date->date();
            const QTime t = date->time();
            QDateTime out;
            if (unit == QLatin1String("DD") || unit == QLatin1String("DDD") || unit == QLatin1String("J"))
                out = QDateTime(d, QTime(0, 0), Qt::UTC);
            else if (unit == QLatin1String("MM") || unit == QLatin1String("MONTH") || unit == QLatin1String("MON"))
                out = QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0), Qt::UTC);
            else if (unit == QLatin1String("YYYY") || unit == QLatin1String("YEAR") || unit == QLatin1String("YY"))
                out = QDateTime(QDate(d.year(), 1, 1), QTime(0, 0), Qt::UTC);
            else if (unit == QLatin1String("HH") || unit == QLatin1String("HH24"))
                out = QDateTime(d, QTime(t.hour(), 0), Qt::UTC);
            else if (unit == QLatin1String("MI"))
                out = QDateTime(d, QTime(t.hour(), t.minute()), Qt::UTC);
            else
                return resultError(context, QStringLiteral("ORA-01898: muitos especificadores de precisão"));
            return resultText(context, dateText(out));
        }
    }
    const auto number = numberFromValue(argv[0]);
    if (!number)
        return resultError(context, kInvalidNumber);
    // Cuts towards zero without rounding. Negative places clear digits left of the point: 1234.5
    // with -2 scales to 12.345, is cut to 12 and scales back to 1200.
    const int places = argc > 1 ? int(sqlite3_value_int64(argv[1])) : 0;
    const double scale = std::pow(10.0, places);
    resultNumber(context, std::trunc(*number * scale) / scale);
}

// Goes through QString because SQLite's own upper() converts only ASCII letters by default; here
// "ação" becomes "AÇÃO".
void upper(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    resultText(context, textOf(argv[0]).toUpper());
}

void lower(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (isNull(argv[0]))
        return sqlite3_result_null(context);
    resultText(context, textOf(argv[0]).toLower());
}

// The chosen argument is passed on with its SQLite type intact. SQLite evaluates both arguments
// before the call, so the fallback expression runs even when it is not needed.
void nvl(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_value(context, isNull(argv[0]) ? argv[1] : argv[0]);
}

void nvl2(sqlite3_context* context, int, sqlite3_value** argv)
{
    sqlite3_result_value(context, isNull(argv[0]) ? argv[2] : argv[1]);
}

// DECODE compares like '=' but takes two NULLs as equal.
bool decodeEqual(sqlite3_value* a, sqlite3_value* b)
{
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    // The numeric type also recognises text that looks like a number, so the number 10 equals the
    // text '10'. If either side is not numeric, both are compared as case-sensitive text.
    const int ta = sqlite3_value_numeric_type(a);
    const int tb = sqlite3_value_numeric_type(b);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb)
        return sqlite3_value_double(a) == sqlite3_value_double(b);
    return textOf(a) == textOf(b);
}

void decode(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (argc < 3)
        return resultError(context, QStringLiteral("ORA-00938: argumentos insuficientes para a função"));
    int i = 1;
    // Arguments after the first come in search/result pairs, and the first match wins. When the
    // loop ends, i points at an unpaired last argument if there is one, which is the default: with
    // four arguments it stops at 3 and returns argv[3], with three there is no default and the
    // result is NULL.
    for (; i + 1 < argc; i += 2)
        if (decodeEqual(argv[0], argv[i]))
            return sqlite3_result_value(context, argv[i + 1]);
    if (i < argc)
        return sqlite3_result_value(context, argv[i]);
    sqlite3_result_null(context);
}

void pad(sqlite3_context* context, int argc, sqlite3_value** argv, bool left)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2])))
        return sqlite3_result_null(context);
    const QString text = textOf(argv[0]);
    const qint64 length = sqlite3_value_int64(argv[1]);
    const QString filler = argc > 2 ? textOf(argv[2]) : QStringLiteral(" ");
    // An empty filler must be caught before the loop below, which would never end if it appended
    // nothing.
    if (length <= 0 || filler.isEmpty())
        return sqlite3_result_null(context);
    // Text that is already long enough is cut to the length, keeping its left end for both
    // directions.
    if (text.size() >= length)
        return resultText(context, text.left(length));
    QString padding;
    while (padding.size() < length - text.size())
        padding += filler;
    // A filler of several characters can overshoot: padding "7" to 4 with "ab" builds "abab", cut
    // to "aba", so LPAD gives "aba7".
    padding.truncate(length - text.size());
    resultText(context, left ? padding + text : text + padding);
}

void lpad(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    pad(context, argc, argv, true);
}

void rpad(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    pad(context, argc, argv, false);
}

void instr(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i]))
            return sqlite3_result_null(context);
    const QString text = textOf(argv[0]);
    const QString needle = textOf(argv[1]);
    const qint64 position = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    const qint64 occurrence = argc > 3 ? sqlite3_value_int64(argv[3]) : 1;
    if (position == 0 || occurrence < 1)
        return resultError(context, QStringLiteral("ORA-01428: argumento fora da faixa"));
    if (needle.isEmpty())
        return sqlite3_result_null(context);
    qsizetype found = -1;
    if (position > 0) {
        // Positions are one-based outside and zero-based in QString. Each search resumes one
        // character after the last hit, so overlapping matches count: the second "aa" in "aaaa" is
        // at position 2.
        qsizetype from = position - 1;
        for (qint64 n = 0; n < occurrence; ++n) {
            found = text.indexOf(needle, from);
            if (found < 0)
                break;
            from = found + 1;
        }
    } else {
        // A negative position counts from the end and searches backwards: -1 starts at the last
        // character.
        qsizetype from = text.size() + position;
        for (qint64 n = 0; n < occurrence && from >= 0; ++n) {
            found = text.lastIndexOf(needle, from);
            if (found < 0)
                break;
            from = found - 1;
        }
    }
    sqlite3_result_int64(context, found < 0 ? 0 : found + 1);
}

} // namespace

// Numbers, blobs and NULL are never dates. Text is accepted only in the form readDateText
// understands; the typed Brazilian forms are left to toDate.
std::optional<QDateTime> dateFromValue(sqlite3_value* value)
{
    if (sqlite3_value_type(value) != SQLITE_TEXT)
        return std::nullopt;
    return readDateText(textOf(value));
}

void registerOracleFunctions(sqlite3* db, const std::shared_ptr<ConnectionState>& state)
{
    struct Builtin {
        const char* name;
        int argCount;
        Function function;
    };
    // One entry per accepted argument count, which lets the callbacks use argc to detect optional
    // arguments and index the required ones directly. DECODE has -1 because its count varies, and
    // so checks argc itself. A new optional argument needs its own entry here.
    static const Builtin builtins[] = {
        {"UPPER", 1, upper},       {"LOWER", 1, lower},       {"NVL", 2, nvl},          {"NVL2", 3, nvl2},
        {"DECODE", -1, decode},    {"TO_CHAR", 1, toChar},    {"TO_CHAR", 2, toChar},   {"TO_DATE", 1, toDate},
        {"TO_DATE", 2, toDate},    {"TO_NUMBER", 1, toNumber}, {"TRUNC", 1, trunc},     {"TRUNC", 2, trunc},
        {"LPAD", 2, lpad},         {"LPAD", 3, lpad},         {"RPAD", 2, rpad},        {"RPAD", 3, rpad},
        {"INSTR", 2, instr},       {"INSTR", 3, instr},       {"INSTR", 4, instr},
    };
    for (const Builtin& builtin : builtins)
        registerFunction(db, builtin.name, builtin.argCount, true, builtin.function, state);
}

} // namespace r08::platform::server::detail
