/*
 * Runs Oracle-style SQL through Connection and Query, largely against an embedded SQLite file
 * built by FixtureBuilder, and checks the rows, column types and error texts that come back.
 * connectTo opens the session and then enables its role, which table reads depend on. The fixture
 * object db doubles as a second program that writes to or locks the same file. Role, temporary
 * tables and the staged rows of VORNA.CLAUSULA_IN belong to one session, so tests tell a reopened
 * session by its id or by the loss of that state. The reuse tests read SYSDATE under a shifted
 * server clock to tell a kept result from a fresh read.
 */
#include "platform/data/ClientDataSet.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/Error.h"
#include "platform/server/EmbeddedServer.h"
#include "tests/support/Fixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SingleValue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <ctime>
#include <memory>
#include <gtest/gtest.h>

using namespace r08::platform::data;
using r08::testing::FixtureBuilder;
using r08::testing::singleValue;

namespace {

// Gives a marker text when nothing is thrown, so a test comparing messages also fails on
// unexpected success. Exceptions of other types pass through to the test.
QString errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const r08::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// The module's role on the connection, as its connect steps enable it
// (without it no table can be read).
void enableRole(Connection& c, const FixtureBuilder& db)
{
    Query role(c);
    role.setSqlText(QStringLiteral("SET ROLE VORNA_USER IDENTIFIED BY \"%1\"").arg(db.rolePassword()));
    role.execSql();
}

// Opens the fixture's database with its role enabled.
void connectTo(Connection& c, const FixtureBuilder& db)
{
    c.setDatabase(db.serverName());
    c.setUserName(db.user());
    c.setPassword(db.password());
    // After-connect callbacks run inside open(), before the role is enabled here. That step covers
    // the first session alone; tests that read tables after losing it enable the role in
    // setAfterConnect as well.
    c.open();
    enableRole(c, db);
}

} // namespace

TEST(Connection, RunsTranslatedStatementsWithTypedParameters)
{
    FixtureBuilder db;
    db.insert("EMPRESA", {{"CODIGO_EMPRESA", 12}}).insert("EMPRESA", {{"CODIGO_EMPRESA", 13}});
    Connection c;
    int afterConnect = 0;
    c.setAfterConnect([&](Connection& conn) {
        ++afterConnect;
        Query q(conn);
        // Sets state inside the session, which the GET_EMPRESA call further down must find: 12
        // goes in as a float and is read back as an integer.
        q.setSqlText("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;");
        q.paramByName("empresa").setFloat(12);
        q.execSql();
    });
    connectTo(c, db);
    EXPECT_TRUE(c.isOpen());
    EXPECT_EQ(afterConnect, 1);
    EXPECT_TRUE(c.isEmbedded());
    EXPECT_EQ(c.dialect().name(), "SQLite");

    EXPECT_EQ(singleValue(c, "SELECT VORNA.PKG_VORNA.GET_EMPRESA FROM DUAL").toInt(), 12);
    EXPECT_EQ(singleValue(c, "SELECT SYSDATE \"Data\" FROM DUAL").typeId(), QMetaType::QDateTime);

    // Staging: one value per column kind, the same name used twice, dates as text.
    Query del(c);
    // Oracle's DELETE without FROM has to be accepted, and :Chave is found as "chave" because
    // names ignore case. The 0 is the number of rows affected.
    del.setSql({"DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :Chave"});
    del.paramByName("chave").setInteger(3);
    EXPECT_EQ(del.execSql(), 0);
    Query ins(c);
    ins.setSql({"INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , ", "DATA )", "VALUES ( :CHAVE , :DADOS )"});
    ins.paramByName("CHAVE").setInteger(3);
    ins.paramByName("DADOS").setDate(QDate(2026, 3, 2));
    EXPECT_EQ(ins.execSql(), 1);
    ins.paramByName("DADOS").setDateTime(QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9)));
    EXPECT_EQ(ins.execSql(), 1); // the prepared statement is reused with the new value

    Query sel(c);
    sel.setSqlText("SELECT CHAVE, DATA, NUMERO FROM VORNA.CLAUSULA_IN\n"
                   " WHERE CHAVE = :k AND (DATA >= :desde OR :K = -1) ORDER BY DATA");
    // Setting K once fills both :k and :K. As it is 3, the test against -1 is false and the date
    // limit decides; the limit is inclusive, so the row at exactly midnight is found too.
    sel.paramByName("K").setInteger(3);
    sel.paramByName("desde").setDate(QDate(2026, 3, 2));
    const RowSet rows = sel.fetchAll();
    ASSERT_EQ(rows.rowCount(), 2);
    EXPECT_EQ(rows.columnIndex("data"), 1);
    EXPECT_EQ(rows.value(0, 1), QVariant(QDateTime(QDate(2026, 3, 2), QTime(0, 0))));
    EXPECT_EQ(rows.value(1, 1), QVariant(QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9))));
    EXPECT_TRUE(rows.value(0, 2).isNull());
    EXPECT_EQ(rows.value(0, 0).typeId(), QMetaType::LongLong);

    // Database errors carry the database's text, never the password.
    EXPECT_TRUE(errorOf([&] { singleValue(c, "SELECT X FROM NAO_EXISTE"); }).contains("NAO_EXISTE"));
    // Using the password as a table name makes the database quote it in its own error text, which
    // is where the masking has to act.
    const QString echoed = errorOf([&] { singleValue(c, "SELECT X FROM \"" + db.password() + "\""); });
    EXPECT_TRUE(echoed.contains("****"));
    EXPECT_FALSE(echoed.contains(db.password()));

    c.close();
    EXPECT_FALSE(c.isOpen());
    // A connection closed on purpose is reported, not reopened as a lost one would be.
    EXPECT_EQ(errorOf([&] { sel.fetchAll(); }), "A conexão com o banco de dados não está aberta.");
}

TEST(Connection, OrderedListsAggregateInTheRequestedOrder)
{
    FixtureBuilder db;
    db.exec("CREATE TABLE L (G INTEGER, V TEXT, K INTEGER)");
    // In group 1, a and d tie on K, one row has a null V and b has a null K, so ties, skipped
    // values and the place of nulls show in one list.
    db.exec("INSERT INTO L VALUES (1, 'c', 30), (1, 'a', 10), (1, NULL, 5), (1, 'b', NULL), (1, 'd', 10), "
            "(2, 'x', 1)");
    Connection c;
    connectTo(c, db);
    // Ascending order puts the null K last, as Oracle does: the null V with K 5 vanishes without a
    // separator, a and d follow at 10, c at 30 and b ends the list. Descending puts b first, then
    // c, and V DESC settles the tie as d, a.
    struct Case {
        const char* sql;
        QVariant expected;
    } cases[] = {
        {"SELECT LISTAGG(V, ',') WITHIN GROUP (ORDER BY K) FROM L WHERE G = 1", "a,d,c,b"},
        {"SELECT LISTAGG(V, '; ') WITHIN GROUP (ORDER BY K DESC, V DESC) FROM L WHERE G = 1", "b; c; d; a"},
        {"SELECT LISTAGG(V) WITHIN GROUP (ORDER BY V) FROM L WHERE G = 1", "abcd"},
        {"SELECT LISTAGG(V, ',') WITHIN GROUP (ORDER BY K) FROM L WHERE G = 9", QVariant()},
    };
    for (const Case& k : cases)
        EXPECT_EQ(singleValue(c, k.sql), k.expected) << k.sql;
}

TEST(Connection, DeliversColumnsByTheTypeMappingRules)
{
    FixtureBuilder db;
    db.exec("CREATE TABLE TIPOS (P2 NUMBER(2), P4 NUMBER(4,0), P8 NUMBER(8), P9 NUMBER(9), "
            "DEC NUMBER(10,2), INTEIRO INTEGER, QUANDO DATE, TEXTO VARCHAR2(10), REAL_ REAL)");
    db.exec("INSERT INTO TIPOS VALUES (12, 1234, 12345678, 123456789, 12.5, 7, '2026-03-02 07:05:09', "
            "'2026-03-02 00:00:00', 2)");
    Connection c;
    connectTo(c, db);
    Query q(c);
    q.setSqlText("SELECT T.*, INTEIRO + 1 EXPR FROM TIPOS T");
    const RowSet rows = q.fetchAll();
    ASSERT_EQ(rows.rowCount(), 1);
    // The declared precision decides the type, not the size of the value: NUMBER(8) gives Integer,
    // while NUMBER(9) gives Bcd, delivered as a qlonglong. A scale of 2 turns NUMBER(10,2) into
    // Float, and INTEGER without a precision becomes LargeInt.
    struct Expect {
        const char* name;
        DataType type;
        QVariant value;
    } expects[] = {
        {"P2", DataType::SByte, 12},
        {"P4", DataType::Int16, 1234},
        {"P8", DataType::Integer, 12345678},
        {"P9", DataType::Bcd, qlonglong(123456789)},
        {"DEC", DataType::Float, 12.5},
        {"INTEIRO", DataType::LargeInt, qlonglong(7)},
        {"QUANDO", DataType::TimeStamp, QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9))},
        {"TEXTO", DataType::String, QString("2026-03-02 00:00:00")}, // a text column stays text
        {"REAL_", DataType::Float, 2.0},
        {"EXPR", DataType::LargeInt, qlonglong(8)},
    };
    for (const auto& e : expects) {
        const int i = rows.columnIndex(e.name);
        ASSERT_GE(i, 0) << e.name;
        EXPECT_EQ(rows.columns.at(i).type, e.type) << e.name;
        EXPECT_EQ(rows.value(0, i), e.value) << e.name;
        // QVariant's comparison treats numbers of different types as equal when their values
        // match, so the type id is checked separately.
        EXPECT_EQ(rows.value(0, i).typeId(), e.value.typeId()) << e.name;
    }
}

TEST(Connection, MissingOrForeignFileFailsClearlyAndCreatesNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("nao-existe.db");
    Connection c;
    // SQLite by default creates a missing file when it opens one, so a mistyped name would
    // otherwise yield an empty database.
    c.setDatabase("sqlite:" + missing);
    EXPECT_EQ(errorOf([&] { c.open(); }), "Banco de dados não encontrado: " + missing);
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString text = dir.filePath("texto.db");
    {
        // The inner scope closes the file, which flushes its 4096 bytes before the connection
        // looks at them. Those bytes lack the SQLite header.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    c.setDatabase("sqlite:" + text);
    EXPECT_TRUE(errorOf([&] { c.open(); }).contains("não é um banco de dados"));
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(QFileInfo(text).size(), 4096);

    // An empty file is a valid SQLite database, but not one of this module.
    const QString empty = dir.filePath("vazio.db");
    {
        QFile f(empty);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    c.setDatabase("sqlite:" + empty);
    EXPECT_TRUE(errorOf([&] { c.open(); }).contains("não é um banco de dados"));
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(QFileInfo(empty).size(), 0);
    // Just the two files written here may remain: no nao-existe.db and no journal left by the
    // failed opens.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(Connection, WrongPasswordFailsWithoutShowingIt)
{
    FixtureBuilder db;
    Connection c;
    c.setDatabase(db.serverName());
    c.setUserName(db.user());
    c.setPassword("segredo-errado");
    const QString message = errorOf([&] { c.open(); });
    // The marker text does not contain the password either, so without this check the next one
    // would also hold for an open that succeeded.
    EXPECT_NE(message, "<no error>");
    EXPECT_FALSE(message.contains("segredo-errado")) << message.toStdString();
    EXPECT_FALSE(c.isOpen());
}

TEST(Connection, OracleNeedsItsDriver)
{
    if (QSqlDatabase::isDriverAvailable("QOCI"))
        GTEST_SKIP() << "the Oracle driver is installed here";
    Connection c;
    c.setDatabase("PRODUCAO");
    EXPECT_EQ(c.dialect().name(), "Oracle");
    EXPECT_TRUE(errorOf([&] { c.open(); }).startsWith("Driver do Oracle (QOCI) não está instalado"));
}

TEST(Connection, ExtraParamsIgnoreCase)
{
    Connection c;
    c.setExtraParam("DEFAULT COMPANY", "12");
    c.setExtraParam("default company", "13");
    EXPECT_EQ(c.extraParam("Default Company"), "13");
    c.removeExtraParam("DEFAULT COMPANY");
    EXPECT_FALSE(c.hasExtraParam("default company"));
    EXPECT_EQ(c.extraParam("DEFAULT COMPANY"), "");
}

TEST(Connection, LostConnectionIsReopenedAndTheStatementRetried)
{
    FixtureBuilder db;
    Connection c;
    int afterConnect = 0;
    c.setAfterConnect([&](Connection&) { ++afterConnect; });
    connectTo(c, db);
    Query temp(c);
    // A temporary table lives as long as its SQLite connection, so it later shows whether the
    // session was replaced.
    temp.setSqlText("CREATE TEMP TABLE ESTADO (X INTEGER)");
    temp.execSql();
    Query q(c);
    q.setSqlText("SELECT 1 + :n FROM DUAL");
    q.paramByName("n").setInteger(1);
    EXPECT_EQ(q.fetchAll().value(0, 0), QVariant(qlonglong(2)));
    const quint64 session = c.sessionId();

    // The server went away: the handle under the connection is closed.
    QSqlDatabase::database(c.connectionName(), false).close();

    EXPECT_EQ(q.fetchAll().value(0, 0), QVariant(qlonglong(2)));
    // The statement was run again with its bound 1, giving 1 + 1 = 2, and the after-connect steps
    // ran once more for the new session.
    EXPECT_EQ(afterConnect, 2);
    EXPECT_NE(c.sessionId(), session);
    // Per-connection state did not survive.
    EXPECT_TRUE(errorOf([&] { singleValue(c, "SELECT X FROM ESTADO"); }).contains("ESTADO"));
}

// Statements that queries let go of are prepared again for the next query of
// the same text: each keeps its own values, and none crosses into another
// session or outlives its connection.
TEST(Connection, AStatementLetGoServesTheNextQueryOfItsTextOnItsSessionOnly)
{
    FixtureBuilder db;
    auto c = std::make_unique<Connection>();
    connectTo(*c, db);
    // The local Query ends with each call, so a later call can pick up the statement the earlier
    // one let go.
    const auto stage = [&](int value) {
        Query insert(*c);
        insert.setSqlText("INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (:CHAVE, :DADOS)");
        insert.paramByName("CHAVE").setInteger(4);
        insert.paramByName("DADOS").setInteger(value);
        insert.execSql();
    };
    const QString sum = QStringLiteral("SELECT SUM(NUMERO) FROM VORNA.CLAUSULA_IN WHERE CHAVE = 4");
    for (int value : {1, 20, 300})
        stage(value);
    EXPECT_EQ(singleValue(*c, sum).toInt(), 321);

    // Two queries of one text at once: each its own statement and values.
    Query first(*c), second(*c);
    for (Query* q : {&first, &second})
        q->setSqlText("SELECT NUMERO FROM VORNA.CLAUSULA_IN WHERE CHAVE = 4 AND NUMERO >= :n ORDER BY NUMERO");
    first.paramByName("n").setInteger(20);
    second.paramByName("n").setInteger(300);
    EXPECT_EQ(first.fetchAll().rows.size(), 2);
    EXPECT_EQ(second.fetchAll().rows.size(), 1);
    // Run again after second, first still finds 20 and 300; binding 300 for the other query must
    // not reach it.
    EXPECT_EQ(first.fetchAll().rows.size(), 2);

    // A new session: the staging is empty and the same texts work on it.
    c->close();
    c->open();
    enableRole(*c, db);
    stage(5000);
    EXPECT_EQ(singleValue(*c, sum).toInt(), 5000);

    // A query prepared on a connection that goes first lets go of nothing.
    auto late = std::make_unique<Query>(*c);
    late->setSqlText(sum);
    EXPECT_EQ(late->fetchAll().value(0, 0).toInt(), 5000);
    // The order matters: the query's destructor runs after its connection is gone and must not
    // hand its statement back to it.
    c.reset();
    late.reset();
}

TEST(Connection, ABusyDatabaseIsAnErrorOfTheStatementNotALostConnection)
{
    FixtureBuilder db;
    // In WAL mode a reader would get past the exclusive lock, and the busy error could not be
    // provoked.
    db.exec("PRAGMA journal_mode = DELETE");
    Connection c;
    connectTo(c, db);
    // The staged 7 serves as a witness: a reopened session would have lost it.
    Query stage(c);
    stage.setSqlText("INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 7)");
    stage.execSql();
    const quint64 session = c.sessionId();
    const quint64 failures = c.failedStatements();

    // Another program holds the file (rollback journal: readers wait too);
    // Qt's driver reports the step that gave up as a "connection" error.
    db.exec("BEGIN EXCLUSIVE");
    const QString busy = errorOf([&] { singleValue(c, "SELECT COUNT(*) FROM VORNA_FIS.EMPRESA"); });
    db.exec("COMMIT");
    EXPECT_TRUE(busy.contains("ocupado")) << busy.toStdString();
    EXPECT_EQ(c.sessionId(), session) << "not reopened";
    EXPECT_EQ(c.failedStatements(), failures + 1);
    EXPECT_EQ(singleValue(c, "SELECT NUMERO FROM VORNA.CLAUSULA_IN WHERE CHAVE = 1").toInt(), 7) << "staging kept";
}

TEST(Connection, TheEmbeddedFileIsReadOnlyButTheStagingTableIsNot)
{
    FixtureBuilder db;
    Connection c;
    connectTo(c, db);
    const QString refused = errorOf([&] {
        Query q(c);
        q.setSqlText("INSERT INTO VORNA_FIS.EMPRESA (CODIGO_EMPRESA) VALUES (5)");
        q.execSql();
    });
    EXPECT_TRUE(refused.contains("readonly")) << refused.toStdString();
    Query stage(c);
    stage.setSqlText("INSERT INTO VORNA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (3, 'EU')");
    stage.execSql();
    EXPECT_EQ(singleValue(c, "SELECT CARACTER FROM VORNA.CLAUSULA_IN WHERE CHAVE = 3"), QVariant("EU"));
}

TEST(Connection, ASnapshotReadsOneStateWhileAnotherProgramWrites)
{
    FixtureBuilder db;
    db.insert("EMPRESA", {{"CODIGO_EMPRESA", 1}});
    Connection c;
    // Needed because the session lost below is reopened inside the connection, where connectTo's
    // own role step does not run.
    c.setAfterConnect([&](Connection& conn) { enableRole(conn, db); });
    connectTo(c, db);
    const auto companies = [&] { return singleValue(c, "SELECT COUNT(*) FROM VORNA_FIS.EMPRESA").toInt(); };

    c.beginReadSnapshot();
    EXPECT_EQ(companies(), 1);
    db.insert("EMPRESA", {{"CODIGO_EMPRESA", 2}}); // not kept waiting by the reader
    EXPECT_EQ(companies(), 1);
    Query stage(c);
    stage.setSqlText("INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)");
    stage.execSql();
    c.endReadSnapshot();
    EXPECT_EQ(companies(), 2);
    EXPECT_EQ(singleValue(c, "SELECT COUNT(*) FROM VORNA.CLAUSULA_IN").toInt(), 1) << "staged rows stay";

    // A session lost inside a snapshot is reopened, but nothing more is read
    // in it: neither the view nor the staged lists came along.
    c.beginReadSnapshot();
    const quint64 session = c.sessionId();
    // The argument false looks the handle up without opening it. Connection is not told of the
    // close and meets it at the next statement.
    QSqlDatabase::database(c.connectionName(), false).close();
    const QString lost = errorOf([&] { companies(); });
    EXPECT_EQ(lost, Connection::kSessionLostInSnapshot);
    EXPECT_NE(c.sessionId(), session);
    EXPECT_EQ(errorOf([&] { companies(); }), Connection::kSessionLostInSnapshot) << "nor the statements after";
    // The end reports the loss as well, but it does end the snapshot; until then the reads go on
    // failing.
    EXPECT_EQ(errorOf([&] { c.endReadSnapshot(); }), Connection::kSessionLostInSnapshot);
    EXPECT_EQ(companies(), 2) << "usable again once the snapshot is over";
}

TEST(Connection, ASnapshotTellsHowItEndedByTheTypeOfItsFailure)
{
    FixtureBuilder db;
    db.insert("EMPRESA", {{"CODIGO_EMPRESA", 1}});
    Connection c;
    c.setAfterConnect([&](Connection& conn) { enableRole(conn, db); });
    connectTo(c, db);
    // A statement that failed inside the snapshot, though its caller went on:
    // the end says the reads cannot be trusted, and the next snapshot is clean.
    c.beginReadSnapshot();
    // The session is intact after this failure, so the next read still works; the failure is
    // remembered for the end of the snapshot.
    EXPECT_FALSE(errorOf([&] { singleValue(c, "SELECT X FROM NAO_EXISTE"); }).isEmpty());
    EXPECT_EQ(singleValue(c, "SELECT COUNT(*) FROM VORNA_FIS.EMPRESA").toInt(), 1);
    EXPECT_THROW(c.endReadSnapshot(), r08::platform::data::ReadFailed);
    // The snapshot is over even though its end threw, and the failure does not carry into the next
    // one.
    EXPECT_FALSE(c.inReadSnapshot());
    c.beginReadSnapshot();
    EXPECT_NO_THROW(c.endReadSnapshot());
    // A session lost inside it: its own type, from the statements and the end.
    c.beginReadSnapshot();
    QSqlDatabase::database(c.connectionName(), false).close();
    EXPECT_THROW(singleValue(c, "SELECT COUNT(*) FROM VORNA_FIS.EMPRESA"), r08::platform::data::SessionLost);
    // SessionLost takes the place of ReadFailed here, so a caller can tell a lost session from a
    // failed statement by type.
    EXPECT_THROW(c.endReadSnapshot(), r08::platform::data::SessionLost);
    EXPECT_EQ(singleValue(c, "SELECT COUNT(*) FROM VORNA_FIS.EMPRESA").toInt(), 1);
}

TEST(Connection, LossDuringTheAfterConnectStepsFailsInsteadOfReopeningAgain)
{
    FixtureBuilder db;
    Connection c;
    int afterConnect = 0;
    // The callback breaks its own session at each run. If reopening were tried while the steps are
    // still running, it would call the callback again without end; a count of 1 rules that out.
    c.setAfterConnect([&](Connection& conn) {
        ++afterConnect;
        QSqlDatabase::database(conn.connectionName(), false).close();
        Query q(conn);
        q.setSqlText("SELECT 1 FROM DUAL");
        q.execSql();
    });
    EXPECT_NE(errorOf([&] { connectTo(c, db); }), "<no error>");
    EXPECT_EQ(afterConnect, 1);
}

TEST(Connection, AfterConnectErrorReachesTheOpenerAndLeavesItOpen)
{
    FixtureBuilder db;
    Connection c;
    c.setAfterConnect([](Connection&) { throw r08::Error("passo falhou"); });
    EXPECT_EQ(errorOf([&] { connectTo(c, db); }), "passo falhou");
    EXPECT_TRUE(c.isOpen());
}

TEST(Connection, TenThousandRowsReachAClientDataSet)
{
    FixtureBuilder db;
    QStringList cols;
    // Index 12 is tested first because 12 % 3 is 0 and would otherwise give TEXT.
    for (int i = 0; i < 15; ++i)
        cols << QStringLiteral("C%1 %2").arg(i).arg(i == 12 ? "DATE" : i % 3 == 0 ? "TEXT" : i % 3 == 1 ? "INTEGER" : "REAL");
    db.exec("CREATE TABLE GRANDE (" + cols.join(", ") + ")");
    db.exec("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10000) "
            "INSERT INTO GRANDE SELECT 'a' || I, I, I * 1.5, 'b' || I, I, I * 2.5, 'c', I, 0.5, 'd', I, 1.5, "
            "'2026-03-02 07:05:09', I, I FROM N");
    Connection c;
    connectTo(c, db);
    Query q(c);
    q.setSqlText("SELECT * FROM GRANDE");
    ClientDataSet ds;
    // open() draws its rows from q, which is declared before ds and so is destroyed after it.
    ds.setProvider(&q);
    // Its time: bench_datasets.
    ds.open();
    EXPECT_EQ(ds.recordCount(), 10000);
    EXPECT_EQ(ds.fieldByName("c12").value().typeId(), QMetaType::QDateTime);
}

TEST(Connection, AResultIsReusedOnlyWhileNothingChanged)
{
    FixtureBuilder db;
    db.insert("EMPRESA", {{"CODIGO_EMPRESA", 1}});
    Connection c;
    connectTo(c, db);
    // The server clock is not a table: a reused result shows the clock of its
    // first read, which is what tells a reuse from a read here.
    Query q(c);
    q.setReuseUnchangedResult(true);
    q.setSqlText("SELECT SYSDATE AS AGORA, COUNT(*) AS N FROM VORNA_FIS.EMPRESA WHERE CODIGO_EMPRESA >= :c");
    q.paramByName("c").setInteger(0);
    const auto read = [&] {
        const RowSet rows = q.fetchAll();
        return QPair<QDateTime, int>(rows.value(0, 0).toDateTime(), rows.value(0, 1).toInt());
    };
    // A shift of one day makes a fresh read differ from a reused one however fast the test runs.
    const auto skewed = [](qint64 seconds) { r08::platform::server::setClockSkewSeconds(seconds); };

    skewed(0);
    const auto first = read();
    skewed(-86400);
    EXPECT_EQ(read(), first) << "unchanged database: the rows of the last read";

    q.paramByName("c").setInteger(1);
    // The condition now has 1 in place of 0 and matches the same row, so the changed parameter
    // alone forces the read, and the clock comes back a day earlier.
    EXPECT_NE(read().first, first.first) << "other parameter values: read again";

    const auto second = read();
    skewed(0);
    db.insert("EMPRESA", {{"CODIGO_EMPRESA", 2}}); // another connection writes
    // The count of 2 proves the new read; the date differs from that of second because the clock
    // is no longer shifted.
    EXPECT_EQ(read().second, 2);
    EXPECT_NE(read().first.date(), second.first.date());

    const auto third = read();
    skewed(-86400);
    Query stage(c); // this connection writes its private staging table, which q does not read
    stage.setSqlText("INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 1)");
    stage.execSql();
    EXPECT_EQ(read(), third);
    // The shift is not tied to this connection, so it is put back for later tests.
    skewed(0);
}

TEST(Connection, AReusedResultFollowsTheStagedListsItReads)
{
    FixtureBuilder db;
    Connection c;
    connectTo(c, db);
    const auto stage = [&](const QString& sql) {
        Query q(c);
        q.setSqlText(sql);
        q.execSql();
    };
    struct Case {
        const char* reads;  // the condition on the staged lists
        const char* staged; // what is staged between two reads
        bool readAgain;
    } cases[] = {
        {"CI.CHAVE = 3", "INSERT INTO VORNA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (5, 'UE')", false},
        {"CI.CHAVE = 3", "INSERT INTO VORNA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (3, 'UE')", true},
        {"CI.CHAVE = 3", "UPDATE VORNA.CLAUSULA_IN SET CARACTER = 'CHI' WHERE CHAVE = 3", true},
        {"CI.CHAVE = 3", "DELETE FROM VORNA.CLAUSULA_IN WHERE CHAVE = 3", true},
        {"CI.CHAVE = 3 OR CI.CHAVE = 4", "INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (4, 7)", true},
        {"CI.CHAVE = 3 OR CI.CHAVE = 4", "INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (7, 7)", false},
        // Keys not given as literals: every staged list counts.
        {"CI.CHAVE IN (3, 4)", "INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (9, 1)", true},
        {"CI.CHAVE = :k", "INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (8, 1)", true},
    };
    stage("INSERT INTO VORNA.CLAUSULA_IN (CHAVE, CARACTER) VALUES (3, 'MI')");
    // The cases share one session and run in order: the UPDATE and DELETE work on the key 3 rows
    // staged before them.
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.reads) + " / " + test.staged);
        Query q(c);
        q.setReuseUnchangedResult(true);
        q.setSqlText(QStringLiteral("SELECT SYSDATE AS AGORA, COUNT(*) AS N FROM VORNA.CLAUSULA_IN CI WHERE ")
                     + QString::fromUtf8(test.reads));
        // The parameter exists just in the last case; for the others findParam returns null.
        if (auto* k = q.params().findParam(QStringLiteral("k")))
            k->setInteger(3);
        r08::platform::server::setClockSkewSeconds(0);
        const QVariant before = q.fetchAll().value(0, 0);
        r08::platform::server::setClockSkewSeconds(-86400);
        // Staging happens after the clock moves back a day, so SYSDATE differs between the two
        // reads exactly when the second one went to the database.
        stage(QString::fromUtf8(test.staged));
        const QVariant after = q.fetchAll().value(0, 0);
        r08::platform::server::setClockSkewSeconds(0);
        EXPECT_EQ(after != before, test.readAgain);
    }
}

TEST(Connection, DatesKeepTheirDayWhereTheLocalClockSkipsMidnight)
{
    // São Paulo skipped from 00:00 to 01:00 on 2018-11-04: dates of that day
    // must still be that day at 00:00, bound and read back.
    const QByteArray previous = qgetenv("TZ");
    qputenv("TZ", "America/Sao_Paulo");
    // Makes the C library take up the changed TZ; the same call follows when the old value is
    // restored.
    tzset();
    {
        FixtureBuilder db;
        db.insert("REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", 1}, {"DATA_ABATE", QDate(2018, 11, 4)}});
        db.insert("DIA", {{"ID_DIA", 1}, {"NUMERO_DIA", "2018-11-04 00:00:00"}});
        Connection c;
        connectTo(c, db);
        Query q(c);
        q.setSqlText("SELECT R.DATA_ABATE, D.NUMERO_DIA, TO_DATE('04/11/2018', 'DD/MM/YYYY') AS T"
                     " FROM VORNA_PEC.REGISTRO_ABATE R, VORNA_PEC.DIA D WHERE R.DATA_ABATE = :d");
        // Had the bound date slipped to 01:00, it would not equal the stored midnight and no row
        // would come back.
        q.paramByName("d").setDate(QDate(2018, 11, 4));
        const RowSet rows = q.fetchAll();
        ASSERT_EQ(rows.rowCount(), 1);
        EXPECT_EQ(rows.value(0, 0).toDateTime().date(), QDate(2018, 11, 4));
        EXPECT_EQ(rows.value(0, 0).toDateTime().time(), QTime(0, 0));
        // A text column stays text, whatever it looks like.
        EXPECT_EQ(rows.value(0, 1).typeId(), QMetaType::QString);
        EXPECT_EQ(rows.value(0, 2).toDateTime().date(), QDate(2018, 11, 4));
    }
    if (previous.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", previous);
    tzset();
}
