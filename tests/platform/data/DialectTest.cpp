/*
 * Checks how the SQLite and Oracle dialects handle Oracle-style SQL, driver error codes and date
 * values, without opening a database. Each test builds its dialects on the spot, hands them a
 * string, a QSqlError or a QVariant and compares what comes back. The SQLite dialect takes the
 * schema list at construction, because that list is what separates a schema prefix from an alias
 * or a foreign name. The tests share only constants, so they can run in any order.
 */
#include "platform/Error.h"
#include "platform/data/Dialect.h"
#include "tests/support/QtPrinters.h"

#include <QSqlError>

#include <gtest/gtest.h>

using r08::platform::data::DataType;
using r08::platform::data::Dialect;
using r08::platform::data::Failure;
using r08::platform::data::OracleDialect;
using r08::platform::data::SqliteDialect;

namespace {

// The prefixes the SQLite dialect may drop or fold into a routine name. OUTRO must stay out of
// this list: one case expects OUTRO.TABELA to come back unchanged.
const QStringList kSchemas{"VORNA", "VORNA_PEC", "VORNA_MAT", "VORNA_PCP", "VORNA_FIS"};

struct Case {
    const char* oracle;
    const char* sqlite;
};

} // namespace

// Results are compared character for character, so spacing and the letter case of untouched tokens
// count too: "nvl (B" has to become "IFNULL (B" with its space kept.
TEST(SqliteDialect, TranslatesTokenByToken)
{
    // The LISTAGG rows fix an argument layout: value, separator, then one pair per sort key, the
    // key followed by 1 for ascending or -1 for descending. "order by A.P desc, f(A.Q, 1)" gives
    // "A.P, -1, f(A.Q, 1), 1", so the comma inside f() must not split a key. A missing separator
    // is filled with NULL to keep later positions fixed. In the role rows the password becomes a
    // string literal, so its apostrophe is doubled.
    const Case cases[] = {
        // package routines become one name; without arguments they get parentheses
        {"SELECT VORNA.PKG_VORNA.GET_EMPRESA() FROM DUAL", "SELECT VORNA_PKG_VORNA_GET_EMPRESA() FROM DUAL"},
        {"WHERE CODIGO_EMPRESA = VORNA.PKG_VORNA.GET_EMPRESA", "WHERE CODIGO_EMPRESA = VORNA_PKG_VORNA_GET_EMPRESA()"},
        {"SELECT VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID) N",
         "SELECT VORNA_PEC_PKG_LOTE_ABATE_NOME_PECUARISTA_LOTE(L.ID) N"},
        {"SELECT VORNA.PERMISSAO_EMPRESA (E.CODIGO_EMPRESA)", "SELECT VORNA_PERMISSAO_EMPRESA (E.CODIGO_EMPRESA)"},
        // a FROM that is an operator or an argument names no table
        {"WHERE A IS NOT DISTINCT FROM VORNA.PERMISSAO_EMPRESA(E.C)",
         "WHERE A IS NOT DISTINCT FROM VORNA_PERMISSAO_EMPRESA(E.C)"},
        {"SELECT TRIM(LEADING '0' FROM VORNA.PERMISSAO_EMPRESA(1)), X FROM VORNA_PEC.LOTE_ABATE L",
         "SELECT TRIM(LEADING '0' FROM VORNA_PERMISSAO_EMPRESA(1)), X FROM LOTE_ABATE L"},
        // schema prefixes of tables are dropped; aliases and unknown prefixes stay
        {"SELECT R.ID FROM VORNA_PEC.REGISTRO_ABATE R, vorna_mat.CAMARA C",
         "SELECT R.ID FROM REGISTRO_ABATE R, CAMARA C"},
        {"SELECT X.Y FROM OUTRO.TABELA X", "SELECT X.Y FROM OUTRO.TABELA X"},
        // server clock and user
        {"SELECT SYSDATE \"Data\" FROM DUAL", "SELECT SYSDATE() \"Data\" FROM DUAL"},
        {"SELECT sysdate - 1, USER FROM DUAL", "SELECT SYSDATE() - 1, DB_USER() FROM DUAL"},
        {"SELECT T.USER, USERNAME FROM T", "SELECT T.USER, USERNAME FROM T"},
        // anonymous blocks that call one routine
        {"BEGIN VORNA.SET_NLS_PARAMETERS; END;", "SELECT VORNA_SET_NLS_PARAMETERS()"},
        {"BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;", "SELECT VORNA_PKG_VORNA_SET_EMPRESA(:empresa)"},
        {"begin\n  X(:a, NVL(:b, 0));\nend", "SELECT X(:a, IFNULL(:b, 0))"},
        {"BEGIN A(1); B(2); END;", "BEGIN A(1); B(2); END;"},
        {"UPDATE VORNA_MAT.CAMARA SET A = 1", "UPDATE CAMARA SET A = 1"},
        // DELETE without FROM
        {"DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM CLAUSULA_IN WHERE CHAVE = :Chave"},
        {"DELETE FROM VORNA.CLAUSULA_IN", "DELETE FROM CLAUSULA_IN"},
        {"INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
         "INSERT INTO CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"},
        // role
        {"SET ROLE VORNA_USER IDENTIFIED BY \"AB'C\"", "SELECT SET_ROLE('VORNA_USER', 'AB''C')"},
        {"SET ROLE VORNA_USER IDENTIFIED BY SENHA123;", "SELECT SET_ROLE('VORNA_USER', 'SENHA123')"},
        // NVL only as a call
        {"SELECT NVL(A, '') || nvl (B, '') NVL FROM T", "SELECT IFNULL(A, '') || IFNULL (B, '') NVL FROM T"},
        // LISTAGG keeps its ordering as arguments of an ordered aggregate
        {"SELECT LISTAGG(TO_CHAR(N), ',') WITHIN GROUP (ORDER BY N) FROM T",
         "SELECT LISTAGG_ORDERED(TO_CHAR(N), ',', N, 1) FROM T"},
        {"SELECT NVL(SUBSTR(listagg(NVL(A.X, ''), ', ') within group (order by A.P desc, f(A.Q, 1)), 1, 9), '-')",
         "SELECT IFNULL(SUBSTR(LISTAGG_ORDERED(IFNULL(A.X, ''), ', ', A.P, -1, f(A.Q, 1), 1), 1, 9), '-')"},
        {"SELECT LISTAGG(X) FROM T", "SELECT LISTAGG_ORDERED(X, NULL) FROM T"},
        // literals, quoted names and comments are untouched; placeholders stay
        {"SELECT 'VORNA.PKG.X(' , \"SYSDATE\" FROM T -- USER NVL(\n/* VORNA.T SYSDATE */ WHERE A = :SYSDATE",
         "SELECT 'VORNA.PKG.X(' , \"SYSDATE\" FROM T -- USER NVL(\n/* VORNA.T SYSDATE */ WHERE A = :SYSDATE"},
        {"SELECT 'it''s USER' FROM DUAL", "SELECT 'it''s USER' FROM DUAL"},
    };
    // One dialect serves all the rows, so a translation must not depend on the statements
    // translated before it.
    const SqliteDialect dialect(kSchemas);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the Oracle text
    // labels the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(dialect.translate(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.sqlite)) << c.oracle;
}

// Arguments after the second are read as sort key and direction pairs, so a third LISTAGG argument
// has no place in the rewritten call. It must raise an error rather than pass for a sort key.
TEST(SqliteDialect, ListaggWithMoreThanValueAndSeparatorFailsLoudly)
{
    const SqliteDialect dialect(kSchemas);
    EXPECT_THROW(dialect.translate("SELECT LISTAGG(A, ',', B) FROM T"), r08::Error);
    // With an ordering present, the extra B would push the pair "A, 1" one position along, so this
    // form is refused as well.
    EXPECT_THROW(dialect.translate("SELECT LISTAGG(A, ',', B) WITHIN GROUP (ORDER BY A) FROM T"), r08::Error);
    // Only top-level commas count. The one inside NVL and the two in quotes separate nothing,
    // which leaves two arguments: NVL(A, ',') and ','.
    EXPECT_NO_THROW(dialect.translate("SELECT LISTAGG(NVL(A, ','), ',') FROM T"));
}

// The native code decides, not the Qt error type: a ConnectionError is Busy with SQLite's 5, Other
// with its 10, and Lost with Oracle's 12541 but Other with 942. SQLite's extended codes keep the
// primary code in the low byte, so 517 = 2 * 256 + 5 counts as 5.
TEST(Dialects, TellABusyDatabaseFromALostConnection)
{
    const SqliteDialect sqlite(kSchemas);
    const OracleDialect oracle;
    struct {
        // A reference, so the call reaches the concrete dialect; both dialects are declared before
        // the table and outlive it.
        const Dialect& dialect;
        QSqlError::ErrorType type;
        const char* code;
        Failure failure;
    } cases[] = {
        // Qt's SQLite driver reports a failing step as a connection error.
        {sqlite, QSqlError::ConnectionError, "5", Failure::Busy},
        {sqlite, QSqlError::ConnectionError, "517", Failure::Busy}, // SQLITE_BUSY_SNAPSHOT
        {sqlite, QSqlError::StatementError, "6", Failure::Locked},
        {sqlite, QSqlError::ConnectionError, "10", Failure::Other},
        {sqlite, QSqlError::ConnectionError, "", Failure::Other},
        {oracle, QSqlError::StatementError, "3113", Failure::Lost},
        {oracle, QSqlError::StatementError, "3114", Failure::Lost},
        {oracle, QSqlError::StatementError, "3135", Failure::Lost},
        {oracle, QSqlError::ConnectionError, "12541", Failure::Lost},
        {oracle, QSqlError::StatementError, "54", Failure::Busy},
        {oracle, QSqlError::StatementError, "60", Failure::Locked},
        {oracle, QSqlError::ConnectionError, "942", Failure::Other},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.dialect.classify(QSqlError("driver", "server", c.type, QString::fromLatin1(c.code))), c.failure)
            << c.dialect.name().toStdString() << " " << c.code;
    // The whole list is compared, so an additional statement would fail here too.
    EXPECT_EQ(OracleDialect().readSnapshotStatements(), QStringList{"SET TRANSACTION ISOLATION LEVEL SERIALIZABLE"});
}

TEST(OracleDialect, SendsTextAsWritten)
{
    // The SQLite dialect turns this same block into a SELECT; Oracle must get it back whole, with
    // BEGIN, END and the final semicolon.
    const QString sql = "BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;";
    EXPECT_EQ(OracleDialect().translate(sql), sql);
    // A date goes as that day at 00:00, never through the local clock.
    EXPECT_EQ(OracleDialect().toDriver(QDate(2026, 3, 2), DataType::Date),
              QVariant(QDateTime(QDate(2026, 3, 2), QTime(0, 0), Qt::UTC)));
}

// Dates and date-times share one fixed-width layout, so their text sorts in time order. A plain
// date is given midnight to fill it.
TEST(SqliteDialect, DatesTravelAsText)
{
    const SqliteDialect d(kSchemas);
    EXPECT_EQ(d.toDriver(QDate(2026, 3, 2), DataType::Date), QVariant("2026-03-02 00:00:00"));
    EXPECT_EQ(d.toDriver(QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9)), DataType::DateTime),
              QVariant("2026-03-02 07:05:09"));
    // A missing value has to stay null; turned into text, it would no longer be stored as NULL.
    EXPECT_TRUE(d.toDriver(QVariant(), DataType::Date).isNull());

    // The reverse direction accepts exactly the layout that toDriver writes.
    EXPECT_EQ(SqliteDialect::parseDateTimeText("2026-03-02 07:05:09"),
              QDateTime(QDate(2026, 3, 2), QTime(7, 5, 9)));
    // Failure is reported as an invalid QDateTime, not an exception. The rows cover a missing
    // time, a fraction of a second, month 13 in an otherwise correct shape, wrong separators, and
    // letters where digits belong with the length and punctuation right.
    for (const char* text : {"2026-03-02", "2026-03-02 07:05:09.5", "2026-13-02 07:05:09", "2026/03/02 07:05:09",
                             "abcd-ef-gh ij:kl:mn"})
        EXPECT_FALSE(SqliteDialect::parseDateTimeText(text).isValid()) << text;
}
