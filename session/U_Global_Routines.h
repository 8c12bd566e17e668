#pragma once

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

#include <optional>

namespace r08::platform::data {
class Connection;
class Query;
} // namespace r08::platform::data

namespace r08::session {

// Tagged value kinds accepted by AddInClause, by their variant type codes.
enum class VariantTypeCode : int {
    Empty = 0, Null = 1, Int16 = 2, Int32 = 3, Single = 4, Double = 5, Currency = 6,
    Date = 7, OleStr = 8, Boolean = 11, Int8 = 16, UInt8 = 17, UInt16 = 18, UInt32 = 19,
    Int64 = 20, UInt64 = 21, String = 256, UString = 258, Array = 0x2000, ByRef = 0x4000,
};

// A value for the staging table together with its type code. The code decides
// the column it goes to; see AddInClause.
struct TaggedValue {
    int typeCode = int(VariantTypeCode::Empty);
    QVariant value;

    static TaggedValue integer(qint32 v) { return {int(VariantTypeCode::Int32), v}; }
    static TaggedValue number(double v) { return {int(VariantTypeCode::Double), v}; }
    static TaggedValue text(const QString& v) { return {int(VariantTypeCode::UString), v}; }
    static TaggedValue dateTime(const QDateTime& v) { return {int(VariantTypeCode::Date), v}; }
    // The type code that a QVariant of the given content would carry.
    static TaggedValue fromVariant(const QVariant& v);
};

// The routines without a connection argument run on the module's connection.

// The current company's logo, or nothing (no row, no logo, not a bitmap).
// Database errors propagate.
std::optional<QImage> CompanyLogo();
std::optional<QImage> CompanyLogo(platform::data::Connection& connection);

// Replaces `find` by `replacement` in every line of the query's SQL text.
void ReplaceInQuerySQL(platform::data::Query& query, const QString& find, const QString& replacement);

// The database server's clock, to the second.
QDateTime ServerDateTime();

// Removes every value staged under the key.
void ClearInClause(qint32 key);
void ClearInClause(platform::data::Connection& connection, qint32 key);

// Stages one value under the key; a value kind without a column fails with
// "Tipo de dado inválido!" before anything is sent.
void AddInClause(qint32 key, const TaggedValue& value);
void AddInClause(platform::data::Connection& connection, qint32 key, const TaggedValue& value);

// Every occurrence of `find`, scanning left to right, replaced once.
QString ReplaceText(const QString& text, const QString& find, const QString& replacement);

} // namespace r08::session
