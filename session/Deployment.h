#pragma once

namespace r08::session {

// Tells the data layer what the module's deployment on a PostgreSQL server
// looks like: the production server's schemas, the schema of its routines,
// the routines read as rows, and how to tell a database without the
// module's objects (and what to run then). Once at start-up, before any
// connection to such a server.
void install();

} // namespace r08::session
