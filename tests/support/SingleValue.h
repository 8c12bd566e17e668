#pragma once

// The first column of the first row of a statement, the one reader every test uses.

#include <QString>
#include <QVariant>

struct sqlite3;

namespace r08::platform::data {
class Connection;
}

namespace r08::testing {

// On a bare SQLite connection: a number, a text, a BLOB as QByteArray, NULL as
// a null QString; an invalid QVariant without rows. Throws r08::Error with
// SQLite's message.
QVariant singleValue(sqlite3* db, const QString& sql);

// Through the module's data layer (Oracle text, translated by the
// connection's dialect); an invalid QVariant without rows. Throws r08::Error.
QVariant singleValue(platform::data::Connection& c, const QString& sql);

} // namespace r08::testing
