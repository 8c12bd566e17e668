#pragma once

namespace r08::session {

// Tells the data layer what the module adds to a plain database: on a
// PostgreSQL server, the production server's schemas, the schema of its
// routines, the routines read as rows, and how to tell a database without
// the module's objects (and what to run then); everywhere, the session's
// staging table. Once at start-up, before any connection.
void install();

} // namespace r08::session
