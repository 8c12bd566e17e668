#include "platform/data/QueryRows_p.h"

#include "platform/data/Backend.h"
#include "platform/data/ColumnTypes_p.h"

#include <QHash>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <vector>

namespace r08::platform::data::detail {

namespace {

// A number as the driver gave it; Oracle's text form follows the session's
// decimal separator (a comma under Brazilian settings).
double numberOf(const QVariant& raw)
{
    if (raw.typeId() == QMetaType::QString)
        return QString(raw.toString()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return raw.toDouble();
}

bool isIntegerType(DataType t)
{
    return t == DataType::SByte || t == DataType::Int16 || t == DataType::Integer;
}

// Brings a raw value to the delivered type of its column. `inferred`: the
// column has no declared type (an expression), so its values tell;
// `datesAsText`: the database stores dates as text.
QVariant deliver(const QVariant& raw, const Column& column, bool datesAsText, bool inferred)
{
    if (raw.isNull())
        return QVariant();
    const DataType t = column.type;
    if (isIntegerType(t))
        return raw.toInt();
    switch (t) {
    case DataType::LargeInt: return raw.toLongLong();
    case DataType::Bcd: {
        if (column.scale != 0)
            return numberOf(raw);
        bool ok = false;
        const qlonglong n = raw.toLongLong(&ok);
        return ok ? QVariant(n) : QVariant(numberOf(raw)); // beyond 18 digits
    }
    case DataType::Float:
    case DataType::FmtBcd:
    case DataType::Currency: return numberOf(raw);
    case DataType::Boolean: return raw.toBool();
    case DataType::Date:
    case DataType::DateTime:
    case DataType::TimeStamp:
        if (raw.typeId() == QMetaType::QString) {
            const QString s = raw.toString();
            QDateTime dt = SqliteDialect::parseDateTimeText(s);
            if (!dt.isValid() && s.size() == 10)
                dt = QDate::fromString(s, Qt::ISODate).startOfDay();
            return dt.isValid() ? QVariant(dt) : raw;
        }
        if (raw.typeId() == QMetaType::QDate)
            return raw.toDate().startOfDay();
        return raw;
    default: break;
    }
    // An expression's text in the date form is a date; a text column stays text.
    if (datesAsText && inferred && raw.typeId() == QMetaType::QString) {
        const QDateTime dt = SqliteDialect::parseDateTimeText(raw.toString());
        if (dt.isValid())
            return dt;
    }
    return raw;
}

DataType typeOfValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: return DataType::LargeInt;
    case QMetaType::Double: return DataType::Float;
    case QMetaType::QByteArray: return DataType::Blob;
    case QMetaType::QDateTime: return DataType::TimeStamp;
    default: return DataType::String;
    }
}

} // namespace

RowSet readRows(QSqlQuery& query, const Backend& backend, const TypeMapping& mapping, QSqlError& error)
{
    const bool datesAsText = backend.datesAsText();
    RowSet result;
    const QSqlRecord record = query.record();
    const int n = record.count();
    QList<bool> inferred(n, false);
    for (int i = 0; i < n; ++i) {
        const QSqlField f = record.field(i);
        const DriverType t = backend.columnType(query, i);
        Column c;
        c.name = backend.columnName(f.name());
        c.precision = t.precision;
        c.scale = t.scale;
        c.size = f.length() > 0 ? f.length() : 0;
        if (t.type == DataType::Unknown) {
            inferred[i] = true; // an expression: typed from its values below
            c.type = DataType::String;
        } else {
            c.type = mapping.map(t.type, t.precision, t.scale);
        }
        result.columns.append(c);
    }
    // A column's texts repeat (dates, codes, captions): each distinct one
    // is delivered once and its value shared by the rows that repeat it,
    // which also spares building a local QDateTime (a time zone look-up)
    // for every row. Past a few distinct texts a column shares only a
    // text that repeats the row before.
    constexpr qsizetype kShared = 64;
    std::vector<QHash<QString, QVariant>> delivered(size_t(std::max(n, 0)));
    QList<QString> lastText(n);
    QVariantList lastValue(n);
    while (query.next()) {
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i) {
            const QVariant raw = query.value(i);
            if (raw.typeId() == QMetaType::QString) {
                const QString& text = *static_cast<const QString*>(raw.constData());
                QHash<QString, QVariant>& shared = delivered[size_t(i)];
                if (const auto found = shared.constFind(text); found != shared.cend()) {
                    row.append(*found);
                    continue;
                }
                if (shared.size() >= kShared && text == lastText.at(i)) {
                    row.append(lastValue.at(i));
                    continue;
                }
                QVariant v = deliver(raw, result.columns.at(i), datesAsText, inferred.at(i));
                if (shared.size() < kShared) {
                    shared.insert(text, v);
                } else {
                    lastText[i] = text;
                    lastValue[i] = v;
                }
                row.append(std::move(v));
                continue;
            }
            row.append(deliver(raw, result.columns.at(i), datesAsText, inferred.at(i)));
        }
        result.rows.append(std::move(row));
    }
    error = query.lastError();
    for (int i = 0; i < n; ++i) {
        if (!inferred[i])
            continue;
        for (const QVariantList& row : std::as_const(result.rows)) {
            if (!row.at(i).isNull()) {
                result.columns[i].type = typeOfValue(row.at(i));
                break;
            }
        }
    }
    return result;
}

} // namespace r08::platform::data::detail
