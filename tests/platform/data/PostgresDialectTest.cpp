// The PostgreSQL dialect, without a server: what it rewrites for the
// server's objects and how it reads the server's error codes.
#include "platform/Error.h"
#include "platform/data/PostgresDialect.h"
#include "tests/support/QtPrinters.h"

#include <QSqlError>

#include <gtest/gtest.h>

using namespace r08;
using platform::data::PostgresDialect;

namespace {

// On a table these prefixes are dropped. On a routine the prefix gives way to the single schema
// passed to the constructor, so VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE ends up under VORNA.
const QStringList kSchemas{"VORNA", "VORNA_PEC", "VORNA_PCP", "VORNA_MAT", "VORNA_FIS"};
// Names are written as package and routine joined by an underscore, without schema, which is the
// form they have after rewriting. A call to one of them becomes a sub-select from the function of
// the same name with _CONJUNTO added.
const QStringList kRowSourceRoutines{"PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA",
                                     "PKG_HISTORICO_ANOMALIA_CONCATENA_ANOMALIAS_PONTO_CTRL"};

} // namespace

// NVL, TO_CHAR and DUAL stay as they are here, whereas the SQLite dialect replaces NVL. SYSDATE is
// cut to whole seconds, since an Oracle DATE holds no fraction.
TEST(PostgresDialect, RewritesOnlyWhatOrafceLacks)
{
    const PostgresDialect dialect(kSchemas, "VORNA", kRowSourceRoutines);
    // The EXTRACT row shows that parentheses alone can't settle what a FROM means. The FROM inside
    // EXTRACT precedes a routine, which keeps a schema and gains its parentheses, while the one
    // inside the bracketed sub-select names a table, so VORNA_PEC.DIA becomes DIA. In the row-form
    // case the arguments are translated as well: USER turns into SESSION_USER inside the new
    // sub-select.
    const struct {
        const char* oracle;
        const char* postgres;
    } cases[] = {
        {"SELECT X FROM VORNA_PEC.REGISTRO_ABATE R JOIN VORNA.CLAUSULA_IN CI ON 1 = 1",
         "SELECT X FROM REGISTRO_ABATE R JOIN CLAUSULA_IN CI ON 1 = 1"},
        {"INSERT INTO VORNA.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )",
         "INSERT INTO CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( :CHAVE , :DADOS )"},
        {"DELETE VORNA.CLAUSULA_IN WHERE CHAVE = :Chave", "DELETE FROM CLAUSULA_IN WHERE CHAVE = :Chave"},
        {"BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;", "SELECT VORNA.PKG_VORNA_SET_EMPRESA(:empresa)"},
        {"BEGIN VORNA.SET_NLS_PARAMETERS; END;", "SELECT VORNA.SET_NLS_PARAMETERS()"},
        {"SELECT VORNA.PERMISSAO_EMPRESA(:e) FROM DUAL", "SELECT VORNA.PERMISSAO_EMPRESA(:e) FROM DUAL"},
        {"WHERE C = VORNA.PKG_VORNA.GET_EMPRESA", "WHERE C = VORNA.PKG_VORNA_GET_EMPRESA()"},
        {"SELECT VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID) N",
         "SELECT VORNA.PKG_LOTE_ABATE_NOME_PECUARISTA_LOTE(L.ID) N"},
        // A FROM that is an operator or an argument names no table.
        {"WHERE A IS DISTINCT FROM VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID)",
         "WHERE A IS DISTINCT FROM VORNA.PKG_LOTE_ABATE_NOME_PECUARISTA_LOTE(L.ID)"},
        {"SELECT EXTRACT(YEAR FROM VORNA.PKG_VORNA.GET_EMPRESA), X FROM VORNA_PEC.LOTE_ABATE L WHERE L.ID IN"
         " (SELECT ID FROM VORNA_PEC.DIA)",
         "SELECT EXTRACT(YEAR FROM VORNA.PKG_VORNA_GET_EMPRESA()), X FROM LOTE_ABATE L WHERE L.ID IN"
         " (SELECT ID FROM DIA)"},
        // The per-record lists in their row form, arguments rewritten too.
        {"SELECT SUBSTR(VORNA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA(R.ID, NVL(F(1), 'A')), 1, 9) S,"
         " VORNA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(R.ID, 'CAM', 0, 0, USER) A",
         "SELECT SUBSTR((SELECT LISTA.VALOR FROM VORNA.PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA_CONJUNTO(R.ID, "
         "NVL(F(1), 'A')) AS LISTA(VALOR)), 1, 9) S, (SELECT LISTA.VALOR FROM "
         "VORNA.PKG_HISTORICO_ANOMALIA_CONCATENA_ANOMALIAS_PONTO_CTRL_CONJUNTO(R.ID, 'CAM', 0, 0, SESSION_USER) AS "
         "LISTA(VALOR)) A"},
        {"SELECT SYSDATE AS \"Data\", TRIM(USER) U FROM DUAL",
         "SELECT DATE_TRUNC('second', LOCALTIMESTAMP) AS \"Data\", TRIM(SESSION_USER) U FROM DUAL"},
        {"SELECT LISTAGG(TO_CHAR(CI.NUMERO), ',') WITHIN GROUP (ORDER BY CI.NUMERO) FROM VORNA.CLAUSULA_IN CI",
         "SELECT LISTAGG(TO_CHAR(CI.NUMERO), ',' ORDER BY CI.NUMERO) FROM CLAUSULA_IN CI"},
        // Literals, quoted names and comments stay as written.
        {"SELECT 'VORNA.X SYSDATE' \"USER\" -- DELETE VORNA.T\nFROM DUAL",
         "SELECT 'VORNA.X SYSDATE' \"USER\" -- DELETE VORNA.T\nFROM DUAL"},
    };
    // Each row is checked even if an earlier one fails, with the Oracle text as its label.
    for (const auto& c : cases)
        EXPECT_EQ(dialect.translate(QString::fromUtf8(c.oracle)), QString::fromUtf8(c.postgres)) << c.oracle;
    // The password would be in the statement's text, and so in the server's log.
    EXPECT_THROW(dialect.translate(QStringLiteral("SET ROLE VORNA_USER IDENTIFIED BY \"ABC123\"")), Error);
}

// Each row passes StatementError, so only the SQLSTATE can tell the outcomes apart.
TEST(PostgresDialect, TellsALostSessionFromABusyOneBySqlState)
{
    const PostgresDialect dialect(kSchemas, "VORNA", kRowSourceRoutines);
    using platform::data::Failure;
    // The two-character class is not enough to decide: 40001, a serialization failure, is Busy,
    // while 40P01, a deadlock, is Locked. An empty state counts as Lost here, although the SQLite
    // dialect classifies an empty code as Other.
    const struct {
        const char* state;
        Failure expected;
    } cases[] = {{"57P01", Failure::Lost}, {"08006", Failure::Lost}, {"", Failure::Lost},
                 {"55P03", Failure::Busy}, {"40001", Failure::Busy}, {"40P01", Failure::Locked},
                 {"42P01", Failure::Other}, {"22012", Failure::Other}};
    for (const auto& c : cases)
        EXPECT_EQ(dialect.classify(QSqlError("driver", "db", QSqlError::StatementError, c.state)), c.expected)
            << c.state;
}

