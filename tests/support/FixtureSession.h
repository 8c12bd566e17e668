#pragma once

// The module's session on a test database: the session object with its
// connection set up as DBSyncXE sets it, the role password as the deployment
// setting, and everything released again at the end.

#include "session/U_Global_Library.h"
#include "tests/support/Fixture.h"

namespace r08::testing {

class FixtureSession {
public:
    explicit FixtureSession(const r08::testing::FixtureBuilder& db, bool open = true,
                            const QString& defaultCompany = QStringLiteral("1"))
    {
        qputenv("R08_ROLE_PASSWORD", db.rolePassword().toUtf8());
        session::Global_Library = new session::TGlobal_Library;
        auto& c = session::Global_Library->DBXConnection;
        c.setDatabase(db.serverName());
        c.setUserName(db.user());
        c.setPassword(db.password());
        c.setExtraParam(QStringLiteral("DEFAULT COMPANY"), defaultCompany);
        if (open)
            c.open();
    }
    ~FixtureSession()
    {
        delete session::Global_Library;
        session::Global_Library = nullptr;
    }
    FixtureSession(const FixtureSession&) = delete;
    FixtureSession& operator=(const FixtureSession&) = delete;
};

} // namespace r08::testing
