#pragma once

struct sqlite3;

namespace r08::platform::data::detail {

// Functions the embedded dialect translates into (LISTAGG_ORDERED). Throws
// r08::Error when SQLite refuses them.
void registerDialectFunctions(sqlite3* db);

} // namespace r08::platform::data::detail
