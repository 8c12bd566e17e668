// A statement read beside the run on a second session sees what the run's
// snapshot sees, with the lists the run staged; without a second session the
// run reads it itself.
#include "platform/data/Query.h"
#include "tests/postgres/PostgresServer.h"
#include "tests/support/SingleValue.h"

#include <gtest/gtest.h>

using namespace r08;
using namespace r08::testing;

namespace {

struct Read {
    qint64 pid;
    int staged;
    QString firstCode;
};

// Opens the second session, begins the snapshot, stages two items; the
// administrator then changes a code list under the snapshot. The statement
// names its session, counts the staged items and reads that list.
Read readBesideTheRun(platform::data::Connection& c, const AdminSession& admin, qint64& runPid)
{
    c.openSideSession();
    c.beginReadSnapshot();
    platform::data::Query stage(c);
    stage.setSqlText(QStringLiteral("INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, :n)"));
    for (int n : {1, 2}) {
        stage.paramByName(QStringLiteral("n")).setInteger(n);
        stage.execSql();
    }
    runPid = singleValue(c, QStringLiteral("SELECT pg_backend_pid() FROM DUAL")).toLongLong();
    admin.exec(QStringLiteral("UPDATE vorna.destino_abate SET sigla = '0' || sigla"));

    platform::data::Query q(c);
    q.setSqlText(QStringLiteral("SELECT pg_backend_pid() PID, "
                                "(SELECT COUNT(*) FROM VORNA.CLAUSULA_IN WHERE CHAVE = :chave) STAGED, "
                                "(SELECT MIN(SIGLA) FROM VORNA_PEC.DESTINO_ABATE) SIGLA FROM DUAL"));
    q.paramByName(QStringLiteral("chave")).setInteger(9);
    q.readBeside();
    const platform::data::RowSet rows = q.fetchAll();
    c.endReadSnapshot();
    return {rows.value(0, 0).toLongLong(), rows.value(0, 1).toInt(), rows.value(0, 2).toString()};
}

} // namespace

TEST(SideRead, ASecondSessionReadsInTheRunsSnapshotWithItsStagedLists)
{
    DemoFixture demo;
    ServerCopy server(demo.path(), demo.login);
    AdminSession admin(server.name());
    const QString before = admin.value(QStringLiteral("SELECT min(sigla) FROM vorna.destino_abate")).toString();
    Session session(server.serverName(), demo.login);
    session.connection().open();

    qint64 runPid = 0;
    const Read read = readBesideTheRun(session.connection(), admin, runPid);
    EXPECT_NE(read.pid, runPid) << "read on the run's own session";
    EXPECT_EQ(read.staged, 2);
    EXPECT_EQ(read.firstCode, before) << "the second session saw a change made after the snapshot began";
}

TEST(SideRead, WithoutASecondSessionTheRunReadsItself)
{
    DemoFixture demo;
    ServerCopy server(demo.path(), demo.login);
    AdminSession admin(server.name());
    const QString before = admin.value(QStringLiteral("SELECT min(sigla) FROM vorna.destino_abate")).toString();
    // One session for the login: the second cannot be had.
    admin.exec(QStringLiteral("ALTER ROLE \"%1\" CONNECTION LIMIT 1").arg(demo.login.user));
    Session session(server.serverName(), demo.login);
    session.connection().open();

    qint64 runPid = 0;
    const Read read = readBesideTheRun(session.connection(), admin, runPid);
    admin.exec(QStringLiteral("ALTER ROLE \"%1\" CONNECTION LIMIT -1").arg(demo.login.user));
    EXPECT_EQ(read.pid, runPid);
    EXPECT_EQ(read.staged, 2);
    EXPECT_EQ(read.firstCode, before);
}
