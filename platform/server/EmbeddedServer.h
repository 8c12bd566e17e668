#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace r08::platform::server {

// Makes this server the one behind the data layer's "sqlite:<file>"
// connections. Programs that open such connections call it once at start.
void install();

// Makes a freshly opened SQLite connection behave as the module's database
// server: registers the server routines, creates the connection-private objects
// (the staging table CLAUSULA_IN, DUAL) and checks the login against USUARIO.
// Throws r08::Error when the file is not an embedded database of this module or
// the user name or password is wrong. Call before any other statement runs.
void attach(sqlite3* db, const QString& userName, const QString& password);

// Schema prefixes that name the plain tables of the embedded database
// ("VORNA_PEC", "VORNA_MAT", ...). Written before a table name they resolve to it.
QStringList schemaNames();

// Shifts the server clock (SYSDATE) by the given number of seconds for every
// connection of this process. Tests use it instead of the machine's clock.
void setClockSkewSeconds(qint64 seconds);
qint64 clockSkewSeconds();

// The server clock as SYSDATE reads it: local time plus the skew, whole seconds.
QDateTime serverNow();

} // namespace r08::platform::server
