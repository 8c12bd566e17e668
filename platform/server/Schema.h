#pragma once

#include <QString>

struct sqlite3;

namespace r08::platform::server {

// Marks a file as an embedded database of this module (PRAGMA application_id)
// and the layout of its tables (PRAGMA user_version).
inline constexpr int kApplicationId = 0x52303853;
// Version 2 stores every date in one text form, whatever a writer inserts.
inline constexpr int kSchemaVersion = 2;

// The role the module enables after logging in.
inline const QString kModuleRole = QStringLiteral("VORNA_USER");

// Creates every table, the view and the indexes on an empty database and
// stamps it with the markers above. Throws r08::Error on failure.
void createSchema(sqlite3* db);

// Adds (or replaces) a login. User names are stored in upper case, as the
// server folds them; the password is kept only as a salted hash.
void addUser(sqlite3* db, const QString& user, const QString& password, int hashIterations);

// Lets the user work for a company (read by VORNA.PERMISSAO_EMPRESA).
void allowCompany(sqlite3* db, const QString& user, qint64 companyCode);

// Sets the password of a database role, kept as a salted hash.
void setRolePassword(sqlite3* db, const QString& role, const QString& password, int hashIterations);

// Runs one statement (or several separated by ';') that takes no parameters.
// Throws r08::Error carrying SQLite's message.
void execute(sqlite3* db, const QString& sql);

} // namespace r08::platform::server
