/*
 * Tests the routines that SQL can call on a server connection, and the state they depend on: the
 * company, the staging table, the clock and the data itself. Rows are written through
 * FixtureBuilder and read through a Session, which are separate connections to one file, so the
 * tests can tell private state from shared state. Sessions that read the module's tables are given
 * the role's password. The clock skew belongs to no single session, so a test that changes it must
 * set it back to 0.
 */
#include "tests/platform/server/ServerTestSupport.h"

#include "tests/support/Fixture.h"
#include "tests/support/RoutineCases.h"

#include <QDate>
#include <QDateTime>

using namespace r08::platform::server;
using namespace r08::testing;
using r08::testing::Session;

TEST(Routines, AnswerFromTheTables)
{
    FixtureBuilder db;
    // The company's permission and the rows are written first, since the expected answers in
    // routineCases() rest on them.
    db.allowCompany(1);
    addSlaughterDay(db);
    addDestinationsAndAnomalies(db);
    Session session(db.path(), db.user(), db.password(), db.rolePassword());

    // The same cases run on the PostgreSQL server (tests/postgres).
    for (const RoutineCase& c : routineCases()) {
        const QVariant actual = session.value(QStringLiteral("SELECT ") + c.embeddedCall());
        // A null QVariant also reads as an empty string, so NULL needs a check of its own.
        EXPECT_EQ(actual.isNull(), c.expected.isNull()) << c.embeddedCall().toStdString();
        EXPECT_EQ(actual.toString(), c.expected.toString()) << c.embeddedCall().toStdString();
    }
    // A date the routine can't read comes back as the same error that TO_DATE gives, not as an
    // empty answer.
    EXPECT_TRUE(session.error(QStringLiteral("SELECT VORNA_PEC_PKG_ORDEM_COMPRA_GADO_TOTAL_ABATIDO_RASTREADO(7, 'ontem')"))
                    .startsWith(QLatin1String("ORA-01861")));
}

TEST(Routines, CompanyAndStagingArePrivateToEachConnection)
{
    FixtureBuilder db;
    Session first(db.path(), db.user(), db.password());
    Session second(db.path(), db.user(), db.password());

    EXPECT_TRUE(first.value(QStringLiteral("SELECT VORNA_PKG_VORNA_GET_EMPRESA()")).isNull());
    // Whole numbers lose their fraction: 12.0 is read back as 12, while 2.5 further down is kept
    // as it is.
    first.value(QStringLiteral("SELECT VORNA_PKG_VORNA_SET_EMPRESA(12.0)"));
    second.value(QStringLiteral("SELECT VORNA_PKG_VORNA_SET_EMPRESA(5)"));
    EXPECT_EQ(first.value(QStringLiteral("SELECT VORNA_PKG_VORNA_GET_EMPRESA()")), QVariant(qint64(12)));
    EXPECT_EQ(second.value(QStringLiteral("SELECT VORNA_PKG_VORNA_GET_EMPRESA()")), QVariant(qint64(5)));
    first.value(QStringLiteral("SELECT VORNA_PKG_VORNA_SET_EMPRESA(2.5)"));
    EXPECT_EQ(first.value(QStringLiteral("SELECT VORNA_PKG_VORNA_GET_EMPRESA()")), QVariant(2.5));
    EXPECT_TRUE(first.error(QStringLiteral("SELECT VORNA_PKG_VORNA_SET_EMPRESA('doze')")).startsWith(QLatin1String("ORA-06502")));

    // The two connections stage different numbers of rows, two and one, so a shared table would
    // show up in either count. The delete in the second must likewise leave the first with its
    // two.
    first.value(QStringLiteral("INSERT INTO CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 101), (1, 102)"));
    second.value(QStringLiteral("INSERT INTO CLAUSULA_IN (CHAVE, CARACTER) VALUES (3, 'UE')"));
    EXPECT_EQ(first.value(QStringLiteral("SELECT COUNT(*) FROM CLAUSULA_IN")).toInt(), 2);
    EXPECT_EQ(second.value(QStringLiteral("SELECT COUNT(*) FROM CLAUSULA_IN")).toInt(), 1);
    EXPECT_EQ(second.text(QStringLiteral("SELECT CARACTER FROM CLAUSULA_IN WHERE CHAVE = 3")), QStringLiteral("UE"));
    second.value(QStringLiteral("DELETE FROM CLAUSULA_IN WHERE CHAVE = 3"));
    EXPECT_EQ(first.value(QStringLiteral("SELECT COUNT(*) FROM CLAUSULA_IN")).toInt(), 2);

    // A new connection starts empty; nothing was written to the shared file.
    Session third(db.path(), db.user(), db.password());
    EXPECT_EQ(third.value(QStringLiteral("SELECT COUNT(*) FROM CLAUSULA_IN")).toInt(), 0);
    EXPECT_TRUE(third.value(QStringLiteral("SELECT VORNA_PKG_VORNA_GET_EMPRESA()")).isNull());
    // The builder's connection looks in the file's own schema, so this shows that the staging
    // table isn't even defined there.
    EXPECT_EQ(db.value(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'CLAUSULA_IN'")).toInt(), 0);
}

TEST(Routines, ServerClockFollowsTheSkew)
{
    FixtureBuilder db;
    Session session(db.path(), db.user(), db.password());
    const auto serverClock = [&] {
        return QDateTime::fromString(session.text(QStringLiteral("SELECT SYSDATE()")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    };
    const QDateTime before = QDateTime::currentDateTime();
    // SYSDATE has no fractions of a second and some time passes between the two readings, hence
    // the two seconds of tolerance.
    EXPECT_LE(std::abs(before.secsTo(serverClock())), 2);

    setClockSkewSeconds(-4 * 3600);
    const qint64 shifted = QDateTime::currentDateTime().secsTo(serverClock());
    // The skew is reset as soon as the value has been read, so the checks below and later tests
    // see the real time again. Four hours back is a difference of -14400 seconds.
    setClockSkewSeconds(0);
    EXPECT_NEAR(double(shifted), -4.0 * 3600, 2.0);
    EXPECT_EQ(clockSkewSeconds(), 0);
    EXPECT_EQ(session.text(QStringLiteral("SELECT SYSDATE()")).size(), 19);
}

TEST(Routines, ServerClockHoldsStillWithinAStatement)
{
    FixtureBuilder db;
    Session session(db.path(), db.user(), db.password());
    // Moves the clock while a statement runs, as a second boundary would.
    sqlite3_create_function_v2(
        session.handle(), "SHIFT_CLOCK", 0, SQLITE_UTF8, nullptr,
        [](sqlite3_context* context, int, sqlite3_value**) {
            // A whole hour is far more than the test takes to run, so a second reading of the
            // clock could not go unnoticed.
            setClockSkewSeconds(clockSkewSeconds() + 3600);
            sqlite3_result_null(context);
        },
        nullptr, nullptr, nullptr);
    // The clock is read, moved by an hour and read again within one statement. The NULL from
    // SHIFT_CLOCK is filtered out, which leaves two times: they count as 1 if the clock held still
    // and as 2 if it did not.
    const QVariant sameStatement = session.value(QStringLiteral(
        "SELECT COUNT(DISTINCT t) FROM (SELECT SYSDATE() t UNION ALL SELECT SHIFT_CLOCK() UNION ALL SELECT SYSDATE())"
        " WHERE t IS NOT NULL"));
    // The next statement must see the moved clock, so its time lies an hour ahead. It is fetched
    // before the skew is reset.
    const QString next = session.text(QStringLiteral("SELECT SYSDATE()"));
    setClockSkewSeconds(0);
    EXPECT_EQ(sameStatement.toInt(), 1);
    EXPECT_NEAR(double(QDateTime::currentDateTime().secsTo(QDateTime::fromString(next, QStringLiteral("yyyy-MM-dd HH:mm:ss")))),
                3600.0, 2.0);
}

TEST(Routines, PointOrderViewReadsTheTable)
{
    FixtureBuilder db;
    db.insert("PONTO_CONTROLE", {{"PONTO_CONTROLE", "CAM"}, {"ORDEM", 9}, {"DESCRICAO", "Câmara"}});
    Session session(db.path(), db.user(), db.password(), db.rolePassword());
    EXPECT_EQ(session.value(QStringLiteral("SELECT ORDEM FROM V_DESCRICAO_PONTO_CONTROLE WHERE PONTO_CONTROLE = 'CAM'")).toInt(), 9);
}

TEST(Routines, AConnectionThatRanThemClosesAtOnce)
{
    FixtureBuilder db;
    addSlaughterDay(db);
    addDestinationsAndAnomalies(db);
    sqlite3* handle = nullptr;
    // A bare handle is used in place of a Session so that the test can see the result of
    // sqlite3_close itself, which refuses to close while statements are still open.
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(db.path()).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    attach(handle, db.user(), db.password());
    const QByteArray role = QStringLiteral("SELECT SET_ROLE('VORNA_USER', '%1')").arg(db.rolePassword()).toUtf8();
    ASSERT_EQ(sqlite3_exec(handle, role.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
    // Each of the three routines reads tables of its own while the outer statement walks through
    // the records, so they have run several times before the close.
    const char* sql = "SELECT VORNA_PEC_PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'A'),"
                      " VORNA_PEC_PKG_HISTORICO_ANOMALIA_CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, 'A'),"
                      " VORNA_PEC_PKG_LOTE_ABATE_NOME_PECUARISTA_LOTE(R.ID_LOTE_ABATE)"
                      " FROM REGISTRO_ABATE R";
    ASSERT_EQ(sqlite3_exec(handle, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
    // The routines' statements outlive the statement that called them; the
    // close must not be refused for them (a refused close leaks the file).
    EXPECT_EQ(sqlite3_close(handle), SQLITE_OK);
}

TEST(Routines, AnswersFollowTheStateTheConnectionReads)
{
    FixtureBuilder db;
    addSlaughterDay(db);
    addDestinationsAndAnomalies(db);
    Session session(db.path(), db.user(), db.password(), db.rolePassword());
    // Gives the destinations and the anomaly codes of side A of record 10, with a slash between
    // them, so one string shows a change in either.
    const auto answers = [&] {
        return session.text(QStringLiteral(
            "SELECT VORNA_PEC_PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'A') || '/'"
            " || VORNA_PEC_PKG_HISTORICO_ANOMALIA_CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID_REGISTRO_ABATE, 'CAM', 0, 0, 'A')"
            " FROM REGISTRO_ABATE R WHERE R.ID_REGISTRO_ABATE = 10"));
    };
    EXPECT_EQ(answers(), QStringLiteral("CHI,UE,MI/3,12"));

    // Another connection commits: a read snapshot begun before keeps its
    // answers, the next one sees the change.
    session.value(QStringLiteral("BEGIN"));
    // BEGIN alone takes no snapshot in SQLite; the first read does. Without this call the
    // transaction would start reading after the other connection's commit and see the new rows.
    EXPECT_EQ(answers(), QStringLiteral("CHI,UE,MI/3,12"));
    // The new destination has priority 0 and so comes first in the list, and the delete removes
    // the anomaly code 3. Once both are visible, "CHI,UE,MI/3,12" becomes "EUA,CHI,UE,MI/12".
    db.insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 4}, {"SIGLA", "EUA"}, {"PRIORIDADE", 0}})
        .insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", 10}, {"BANDA", "A"}, {"ID_DESTINO_ABATE", 4}})
        .exec(QStringLiteral("DELETE FROM HISTORICO_ANOMALIA WHERE ID_MOTIVO_DESCLASSIFICACAO = 2"));
    EXPECT_EQ(answers(), QStringLiteral("CHI,UE,MI/3,12"));
    session.value(QStringLiteral("COMMIT"));
    EXPECT_EQ(answers(), QStringLiteral("EUA,CHI,UE,MI/12"));

    // The connection's own writes show before they commit, and go with a rollback.
    session.value(QStringLiteral("BEGIN"));
    // Asking before the delete means there is already an answer that could go stale, so the next
    // check shows that the connection's own write replaces it.
    EXPECT_EQ(answers(), QStringLiteral("EUA,CHI,UE,MI/12"));
    session.value(QStringLiteral("DELETE FROM REGISTRO_ABATE_DESTINO WHERE ID_DESTINO_ABATE = 2"));
    EXPECT_EQ(answers(), QStringLiteral("EUA,UE,MI/12"));
    // Destination 2 is CHI. Its removal is undone here, so the answer given inside the transaction
    // must not outlive it.
    session.value(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(answers(), QStringLiteral("EUA,CHI,UE,MI/12"));
    // The same delete outside a transaction commits at once, and the answer must follow it as
    // well.
    session.value(QStringLiteral("DELETE FROM REGISTRO_ABATE_DESTINO WHERE ID_DESTINO_ABATE = 2"));
    EXPECT_EQ(answers(), QStringLiteral("EUA,UE,MI/12"));

    // A side without a destination (null) and one whose only destination has
    // an empty code (an empty text) answer apart, also when kept.
    db.insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 5}, {"SIGLA", ""}, {"PRIORIDADE", 9}})
        .insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", 11}, {"BANDA", "A"}, {"ID_DESTINO_ABATE", 5}});
    // The type is asked for in SQL because a null and an empty text would look alike once read as
    // a string. The inner query sorts the records, so 11 comes before 12 in the joined result.
    const auto kinds = [&] {
        return session.text(QStringLiteral(
            "SELECT group_concat(typeof(VORNA_PEC_PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA(R.ID_REGISTRO_ABATE, 'A')))"
            " FROM (SELECT ID_REGISTRO_ABATE FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE IN (11, 12)"
            " ORDER BY ID_REGISTRO_ABATE) R"));
    };
    // Inside one transaction the data can't change between the two calls, so an answer kept from
    // the first may serve the second; it must still tell text from null.
    session.value(QStringLiteral("BEGIN"));
    EXPECT_EQ(kinds(), QStringLiteral("text,null"));
    EXPECT_EQ(kinds(), QStringLiteral("text,null"));
    session.value(QStringLiteral("COMMIT"));
}
