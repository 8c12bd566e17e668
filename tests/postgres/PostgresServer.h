#pragma once

// The test cluster that cluster.sh started (its address and administrator in
// <build>/tests/postgres/cluster/env), and databases of their own on it for each test.

#include "platform/Error.h"
#include "platform/server/Database.h"
#include "platform/server/DemoDatabase.h"
#include "platform/server/Schema.h"
#include "session/U_Global_Library.h"
#include "tests/support/Fixture.h"
#include "platform/server/PostgresProvisioning.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

namespace r08::testing {

// The folder where cluster.sh keeps the cluster's state (set by the build).
QString clusterStateDir();

struct TestCluster {
    int port = 0;
    QString adminPassword;
    QString folder; // the server's own: its log is server.log there
    QString ca;     // the certificate the server proves itself with

    // Throws when the fixture that starts the cluster has not run.
    static const TestCluster& get()
    {
        static const TestCluster cluster = [] {
            TestCluster c;
            QFile env(clusterStateDir() + QStringLiteral("/env"));
            if (!env.open(QIODevice::ReadOnly))
                throw Error(QStringLiteral("Test cluster not started (%1)").arg(env.fileName()));
            for (const QByteArray& line : env.readAll().split('\n')) {
                if (line.startsWith("R08_PG_PORT="))
                    c.port = line.mid(12).toInt();
                else if (line.startsWith("R08_PG_ADMIN_PASSWORD="))
                    c.adminPassword = QString::fromUtf8(line.mid(22));
                else if (line.startsWith("R08_PG_FOLDER="))
                    c.folder = QString::fromUtf8(line.mid(14));
                else if (line.startsWith("R08_PG_CA="))
                    c.ca = QString::fromUtf8(line.mid(10));
            }
            return c;
        }();
        return cluster;
    }

    platform::server::PostgresAdmin admin() const { return {QStringLiteral("postgres"), adminPassword}; }
    QString url(const QString& database) const
    {
        return QStringLiteral("postgres://127.0.0.1:%1/%2").arg(port).arg(database);
    }
};

// An administrator's connection to one database of the cluster.
class AdminSession {
public:
    explicit AdminSession(const QString& database, const QString& user = QStringLiteral("postgres"),
                          const QString& password = QString())
        : m_name(QStringLiteral("test.admin.%1").arg(++counter()))
    {
        const TestCluster& c = TestCluster::get();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(QStringLiteral("127.0.0.1"));
        db.setPort(c.port);
        db.setDatabaseName(database);
        db.setUserName(user);
        db.setPassword(user == QLatin1String("postgres") ? c.adminPassword : password);
        db.setConnectOptions(QStringLiteral("sslmode=require"));
        if (!db.open())
            throw Error(db.lastError().text());
    }
    ~AdminSession()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    AdminSession(const AdminSession&) = delete;
    AdminSession& operator=(const AdminSession&) = delete;

    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

    void exec(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            throw Error(q.lastError().text() + QStringLiteral(": ") + sql);
    }
    QVariant value(const QString& sql) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            throw Error(q.lastError().text() + QStringLiteral(": ") + sql);
        return q.next() ? q.value(0) : QVariant();
    }

private:
    static QAtomicInteger<int>& counter()
    {
        static QAtomicInteger<int> n;
        return n;
    }
    QString m_name;
};

// A login of the module with its role password.
struct Login {
    QString user;
    QString password;
    QString rolePassword;
};

// A database of its own with the module's objects and the rows of an
// embedded database file, for the login given. Dropped with the object.
class ServerCopy {
public:
    ServerCopy(const QString& sqliteFile, const Login& login)
    {
        static int serial = 0;
        m_name = QStringLiteral("r08_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        AdminSession(QStringLiteral("postgres")).exec(QStringLiteral("CREATE DATABASE %1").arg(m_name));
        const TestCluster& c = TestCluster::get();
        platform::server::initPostgres(serverName(), c.admin(), {login.user, login.password, login.rolePassword});
        platform::server::copyToPostgres(sqliteFile, serverName(), c.admin(), false);
    }
    ~ServerCopy()
    {
        try {
            AdminSession(QStringLiteral("postgres"))
                .exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
        } catch (const Error&) {
        }
    }
    ServerCopy(const ServerCopy&) = delete;
    ServerCopy& operator=(const ServerCopy&) = delete;

    QString name() const { return m_name; }
    QString serverName() const { return TestCluster::get().url(m_name); }

private:
    QString m_name;
};

// A small demo in an embedded file: one day, line 1 of company 1 (lots 1 to
// 4, chambers 102 to 104) and line 4 of company 2 (lots 1 and 2, chambers 112
// and 113); its login may work for both companies.
class DemoFixture {
public:
    DemoFixture()
    {
        platform::server::DemoOptions options;
        options.days = 1;
        options.animalsPerDay = 150;
        options.rolePassword = login.rolePassword;
        options.hashIterations = FixtureBuilder::kHashIterations;
        summary = platform::server::createDemoDatabase(path(), options);
        // Logins belong to the whole cluster, which tests running at the same
        // time share: each fixture has a login of its own, the same on both
        // databases, as the report prints it.
        static int serial = 0;
        login.user = QStringLiteral("U%1X%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        const platform::server::RawConnection file(path());
        platform::server::addUser(file.handle(), login.user, login.password, FixtureBuilder::kHashIterations);
        platform::server::allowCompany(file.handle(), login.user, 1);
        platform::server::allowCompany(file.handle(), login.user, 2);
    }
    QString path() const { return dir.filePath(QStringLiteral("demo.db")); }
    QString serverName() const { return QStringLiteral("sqlite:") + path(); }

    QTemporaryDir dir;
    Login login{platform::server::kDemoUser, platform::server::kDemoPassword, QStringLiteral("PAPEL0TESTE")};
    platform::server::DemoSummary summary;
};

// The module's session (Global_Library) on a database, as DBSyncXE opens it.
class Session {
public:
    Session(const QString& serverName, const Login& login)
    {
        qputenv("R08_ROLE_PASSWORD", login.rolePassword.toUtf8());
        session::Global_Library = new session::TGlobal_Library;
        platform::data::Connection& c = connection();
        c.setDatabase(serverName);
        c.setUserName(login.user);
        c.setPassword(login.password);
        c.setExtraParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    }
    ~Session()
    {
        delete session::Global_Library;
        session::Global_Library = nullptr;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    platform::data::Connection& connection() { return session::Global_Library->DBXConnection; }
};

} // namespace r08::testing
