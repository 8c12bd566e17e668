#pragma once

#include "platform/server/PasswordHash.h"

#include <QString>

#include <functional>

struct sqlite3;

namespace r08::platform::server {

struct Credentials {
    QString user;
    QString password;
    QString rolePassword;
};

// Opens an existing file with a plain SQLite connection (no login); the
// connection closes with the object. Throws r08::Error when it cannot open.
class RawConnection {
public:
    explicit RawConnection(const QString& path, bool create = false);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// A role password the module's session can enable: 1 to 30 letters and
// digits. Throws r08::Error (without repeating it) otherwise.
void checkRolePasswordForm(const QString& password);

// Removes a database file and the journal files SQLite keeps beside it.
void removeDatabaseFiles(const QString& path);

// Writes an empty module database with one login (allowed no company yet)
// and the module role's password, in WAL mode and readable by its owner only.
// The file appears complete or not at all: it is written beside the target and
// renamed. An existing file is refused
// unless overwrite is set. fill, when given, adds rows in the same transaction.
void createDatabaseFile(const QString& path, const Credentials& credentials,
                        int hashIterations = kDefaultHashIterations, bool overwrite = false,
                        const std::function<void(sqlite3*)>& fill = {});

} // namespace r08::platform::server
