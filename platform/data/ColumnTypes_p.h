#pragma once

#include "platform/data/DataType.h"

class QSqlField;

namespace r08::platform::data::detail {

// A column as the driver reports it, before the type mapping rules.
struct DriverType {
    DataType type = DataType::Unknown; // Unknown: no declared type (an expression)
    int precision = 0;
    int scale = 0;
};

// From an embedded column's declared type ("NUMBER(4)", "INTEGER", "DATE", ...).
DriverType embeddedColumnType(const char* declaredType);
// From the field Qt's Oracle driver describes.
DriverType oracleColumnType(const QSqlField& field);
// From the field Qt's PostgreSQL driver describes, typed as the embedded
// server types the same column: whole numbers as LargeInt, a numeric without
// declared scale as Float.
DriverType postgresColumnType(const QSqlField& field);

} // namespace r08::platform::data::detail
