/*
 * Turns what three kinds of database report about a column into one DriverType: a data type with
 * precision and scale. An embedded column is judged by the text of its declared type, an Oracle or
 * PostgreSQL column by the type code in its QSqlField. Each function starts from a default
 * DriverType, so precision and scale stay 0 unless a branch sets them. In all three, a decimal of
 * scale 0 becomes Bcd, one with a positive scale FmtBcd, and an unconstrained one Float.
 */
#include "platform/data/ColumnTypes_p.h"

#include <QRegularExpression>
#include <QSqlField>

namespace r08::platform::data::detail {

// The tests run in order and the first match wins, on upper-cased text, so case does not matter. A
// null or empty declaration returns early as Unknown, which keeps it apart from unrecognised text,
// which ends as Float.
DriverType embeddedColumnType(const char* declaredType)
{
    DriverType t;
    if (!declaredType || !*declaredType)
        return t;
    const QString d = QString::fromUtf8(declaredType).toUpper();
    // Anchored only at the start, so text after the closing parenthesis is ignored. A bare NUMBER
    // or a negative scale does not match and falls through to Float.
    static const QRegularExpression decimal(
        QStringLiteral("^\\s*(NUMBER|NUMERIC|DECIMAL)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"));
    if (const auto m = decimal.match(d); m.hasMatch()) {
        t.precision = m.captured(2).toInt();
        // NUMBER(4) has no third capture, so its scale is 0 and it becomes Bcd; NUMBER(10,2) gives
        // precision 10, scale 2 and FmtBcd.
        t.scale = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
        t.type = t.scale == 0 ? DataType::Bcd : DataType::FmtBcd;
    } else if (d.contains(QLatin1String("BOOL"))) {
        t.type = DataType::Boolean;
    } else if (d.contains(QLatin1String("INT"))) {
        t.type = DataType::LargeInt;
    } else if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB"))
               || d.contains(QLatin1String("TEXT"))) {
        t.type = DataType::String;
    } else if (d.contains(QLatin1String("BLOB"))) {
        t.type = DataType::Blob;
    } else if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME"))) {
        t.type = DataType::DateTime;
    } else {
        t.type = DataType::Float; // REAL, DOUBLE, FLOAT, bare NUMERIC
    }
    return t;
}

DriverType oracleColumnType(const QSqlField& field)
{
    // OCI external type codes as Qt's driver reports them in typeID().
    enum { Number = 2, VarNumber = 6, Date = 12, OciDate = 156, AnsiDate = 184, TimeStamp = 187,
           TimeStampTz = 188, TimeStampLtz = 232 };
    DriverType t;
    switch (field.typeID()) {
    case Number:
    case VarNumber:
        // Qt gives a NUMBER's precision as the field length and its scale as
        // the field precision; an unconstrained NUMBER or FLOAT has scale -127.
        t.precision = field.length();
        t.scale = field.precision();
        // Only the type changes here: the negative scale stays in the result, so a Float may carry
        // -127.
        if (t.scale < 0)
            t.type = DataType::Float;
        else
            t.type = t.scale == 0 ? DataType::Bcd : DataType::FmtBcd;
        return t;
    case Date:
    case OciDate:
    case AnsiDate:
    case TimeStamp:
    case TimeStampTz:
    case TimeStampLtz: t.type = DataType::DateTime; return t;
    default: break;
    }
    // Type codes not listed above are decided by the Qt type the driver chose for the value.
    switch (field.metaType().id()) {
    case QMetaType::Int: t.type = DataType::Integer; break;
    case QMetaType::LongLong: t.type = DataType::LargeInt; break;
    case QMetaType::Double: t.type = DataType::Float; break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QTime: t.type = DataType::DateTime; break;
    case QMetaType::QByteArray: t.type = DataType::Blob; break;
    default: t.type = DataType::String; t.precision = field.length(); break;
    }
    return t;
}

DriverType postgresColumnType(const QSqlField& field)
{
    // PostgreSQL type OIDs, as Qt's driver reports them in typeID().
    enum { Bool = 16, Bytea = 17, Int8 = 20, Int2 = 21, Int4 = 23, Float4 = 700, Float8 = 701, Date = 1082,
           Timestamp = 1114, TimestampTz = 1184, Numeric = 1700 };
    DriverType t;
    switch (field.typeID()) {
    case Bool: t.type = DataType::Boolean; break;
    case Bytea: t.type = DataType::Blob; break;
    case Int2:
    case Int4:
    case Int8: t.type = DataType::LargeInt; break;
    case Float4:
    case Float8: t.type = DataType::Float; break;
    case Date:
    case Timestamp:
    case TimestampTz: t.type = DataType::DateTime; break;
    case Numeric:
        // Qt gives a declared numeric's precision as the length and its scale
        // as the precision; an unconstrained one has neither.
        if (field.length() > 0 && field.precision() >= 0) {
            // numeric(10,2) arrives as length 10 and precision 2, giving FmtBcd; numeric(10,0)
            // gives Bcd.
            t.precision = field.length();
            t.scale = field.precision();
            t.type = t.scale == 0 ? DataType::Bcd : DataType::FmtBcd;
        } else {
            t.type = DataType::Float;
        }
        break;
    // Unlike the Oracle default, this leaves precision at 0, so the text length is not passed on.
    default: t.type = DataType::String; break;
    }
    return t;
}

} // namespace r08::platform::data::detail
