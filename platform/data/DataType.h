#pragma once

namespace r08::platform::data {

// The kinds of value that parameters carry and that fields deliver.
// Bcd and FmtBcd are the decimal kinds a driver reports before the
// connection's type mapping rules turn them into the delivered kind.
enum class DataType {
    Unknown,
    Boolean,
    SByte,     // signed 8-bit, held as int
    Int16,     // held as int
    Integer,   // signed 32-bit, held as int
    LargeInt,  // signed 64-bit, held as qlonglong
    Float,     // double
    Currency,  // held as double, four decimal places
    Bcd,       // decimal without the large kind: held as qlonglong when scale is 0, else double
    FmtBcd,    // decimal of the large kind: held as double
    String,
    Date,      // QDate
    DateTime,  // QDateTime
    TimeStamp, // QDateTime
    Blob       // QByteArray
};

const char* dataTypeName(DataType type);

} // namespace r08::platform::data
