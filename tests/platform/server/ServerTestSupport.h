#pragma once

#include "platform/Error.h"
#include "platform/server/EmbeddedServer.h"
#include "tests/support/SingleValue.h"

#include <QFile>
#include <QVariant>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace r08::testing {

using namespace r08::platform::server;

// A logged-in connection to an embedded database file, the way the data layer
// opens one; with a role password, the role VORNA_USER enabled as the connect
// steps enable it (without, the tables cannot be read).
class Session {
public:
    Session(const QString& path, const QString& user, const QString& password, const QString& rolePassword = {})
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw Error(QString::fromUtf8(sqlite3_errmsg(m_db)));
        try {
            attach(m_db, user, password);
            if (!rolePassword.isEmpty())
                value(QStringLiteral("SELECT SET_ROLE('VORNA_USER', '%1')").arg(rolePassword));
        } catch (...) {
            sqlite3_close(m_db);
            throw;
        }
    }
    ~Session() { sqlite3_close(m_db); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    sqlite3* handle() const { return m_db; }

    // First column of the first row (singleValue); throws r08::Error with the server's message.
    QVariant value(const QString& sql) const { return singleValue(m_db, sql); }

    QString text(const QString& sql) const { return value(sql).toString(); }

    QString error(const QString& sql) const
    {
        try {
            value(sql);
        } catch (const Error& e) {
            return e.message();
        }
        return QString();
    }

private:
    sqlite3* m_db = nullptr;
};

} // namespace r08::testing
