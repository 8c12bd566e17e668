#pragma once

#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

namespace r08::platform::data {

// The embedded database server behind connections named "sqlite:<file>". The
// server registers itself here: the data layer knows no server of its own.
struct EmbeddedDatabaseServer {
    // Prepares a freshly opened connection and checks the login; throws
    // r08::Error.
    std::function<void(sqlite3* db, const QString& userName, const QString& password)> attach;
    // Schema prefixes that name the plain tables of the embedded database.
    QStringList schemaNames;
};

void setEmbeddedDatabaseServer(EmbeddedDatabaseServer server);

// The server registered; throws r08::Error when there is none.
const EmbeddedDatabaseServer& embeddedDatabaseServer();

} // namespace r08::platform::data
