#pragma once

#include "platform/data/RowSet.h"
#include "platform/data/TypeMapping.h"

#include <QSqlError>

class QSqlQuery;

namespace r08::platform::data {
class Backend;
}

namespace r08::platform::data::detail {

// Every row of an executed query, each value brought to its column's
// delivered type (the backend's column types through the type mapping).
// `error` gets the driver's error when the rows stopped short.
RowSet readRows(QSqlQuery& query, const Backend& backend, const TypeMapping& mapping, QSqlError& error);

} // namespace r08::platform::data::detail
