/*
 * Runs the Oracle-style SQL functions of a server connection one expression at a time and compares
 * each answer with Oracle's. One test holds expressions with their results, the other holds bad
 * input with the error code it must raise. The expressions read no tables, so a plain login
 * without the role is enough. In the first test the order matters, because the number format is
 * switched before the main table runs.
 */
#include "tests/platform/server/ServerTestSupport.h"

#include "tests/support/Fixture.h"

using namespace r08::platform::server;
using r08::testing::FixtureBuilder;
using r08::testing::Session;

TEST(OracleFunctions, BehaveAsOracle)
{
    FixtureBuilder db;
    Session session(db.path(), db.user(), db.password());
    // Numbers print as the server's default settings say until the module's
    // connect steps switch them to Brazilian ones.
    EXPECT_EQ(session.text(QStringLiteral("SELECT TO_CHAR(0.5)")), QStringLiteral(".5"));
    // Before the switch the comma groups and the point marks decimals; the same mask gives
    // "1.234,50" in the table below.
    EXPECT_EQ(session.text(QStringLiteral("SELECT TO_CHAR(1234.5, 'FM9G990D00')")), QStringLiteral("1,234.50"));
    // Cases such as TO_CHAR(0.5) giving ",5" and TO_NUMBER('12,5') giving 12.5 rely on this having
    // run first.
    session.value(QStringLiteral("SELECT VORNA_SET_NLS_PARAMETERS()"));

    // Some rows need a word. 9007199254740993 is one more than 2 to the 53rd, which a double can't
    // hold, so it must stay an integer. The mask '000' gives " 007" because a place is kept for
    // the sign, and FM drops that place. 12345 doesn't fit '999', so three digits and the sign
    // place become "####". A literal point in a mask stays a point, while D follows the session's
    // setting. INSTR with -1 searches from the end and still counts from the start, giving 4.
    struct Case {
        const char* expression;
        QVariant expected;  // invalid: NULL
    } cases[] = {
        {"UPPER('ação, maçã e ñ')", "AÇÃO, MAÇÃ E Ñ"},
        {"LOWER('ÇÃO ÉÊ')", "ção éê"},
        {"UPPER(NULL)", QVariant()},
        {"'Ç' LIKE 'ç'", 0},
        {"'abc' LIKE 'ABC'", 0},
        {"'abc' LIKE 'a%'", 1},
        {"NVL(NULL, 'x')", "x"},
        {"NVL('a', 'x')", "a"},
        {"NVL2(NULL, 'a', 'b')", "b"},
        {"NVL2(0, 'a', 'b')", "a"},
        {"DECODE(2, 1, 'um', 2, 'dois', 'outro')", "dois"},
        {"DECODE(3, 1, 'um', 2, 'dois', 'outro')", "outro"},
        {"DECODE(3, 1, 'um')", QVariant()},
        {"DECODE(NULL, NULL, 'nulo', 'outro')", "nulo"},
        {"DECODE('1', 1, 'um', 'outro')", "um"},
        {"TO_CHAR(42)", "42"},
        {"TO_CHAR(42.0)", "42"},
        {"TO_CHAR(0.5)", ",5"},
        {"TO_CHAR(-2.25)", "-2,25"},
        {"TO_CHAR(9007199254740993)", "9007199254740993"},
        {"TO_CHAR('texto')", "texto"},
        {"TO_CHAR('2026-03-02 07:05:09', 'DD/MM/YYYY HH24:MI:SS')", "02/03/2026 07:05:09"},
        {"TO_CHAR('2026-03-02 17:05:09', 'dd/mm/yy hh:mi')", "02/03/26 05:05"},
        {"TO_CHAR('2026-03-02', 'YYYY\"-\"MON')", "2026-MAR"},
        {"TO_CHAR(1234.5, 'FM9G990D00')", "1.234,50"},
        {"TO_CHAR(7, '000')", " 007"},
        {"TO_CHAR(5.75, 'FM990.0')", "5.8"},
        {"TO_CHAR(12345, '999')", "####"},
        {"TO_DATE('02/03/2026', 'DD/MM/YYYY')", "2026-03-02 00:00:00"},
        {"TO_DATE('2/3/2026 7:05', 'DD/MM/YYYY HH24:MI')", "2026-03-02 07:05:00"},
        {"TO_DATE('02/03/2026')", "2026-03-02 00:00:00"},
        {"TO_DATE('2026-03-02 10:11:12')", "2026-03-02 10:11:12"},
        {"TO_DATE('', 'DD/MM/YYYY')", QVariant()}, // '' is NULL, as in Oracle
        {"TO_NUMBER('')", QVariant()},
        {"TO_NUMBER('12,5')", 12.5},
        {"TO_NUMBER(' 7 ')", 7},
        {"TRUNC('2026-03-02 17:05:09')", "2026-03-02 00:00:00"},
        {"TRUNC('2026-03-02T17:05:09.123')", "2026-03-02 00:00:00"},
        {"TRUNC('2026-03-22 17:05:09', 'MM')", "2026-03-01 00:00:00"},
        {"TRUNC(7.9)", 7},
        {"TRUNC(-7.9)", -7},
        {"TRUNC(3.14159, 2)", 3.14},
        {"LPAD('7', 3, '0')", "007"},
        {"LPAD('abcdef', 3)", "abc"},
        {"RPAD('ab', 5, 'xy')", "abxyx"},
        {"RPAD('ab', 4)", "ab  "},
        {"LPAD('ab', 0)", QVariant()},
        {"INSTR('a,b,c', ',')", 2},
        {"INSTR('a,b,c', ',', 1, 2)", 4},
        {"INSTR('a,b,c', ',', -1)", 4},
        {"INSTR('a,b,c', ';')", 0},
        {"INSTR('ação', 'ç')", 2},
    };
    for (const Case& c : cases) {
        // The expressions hold accented letters, so they must be read as UTF-8.
        const QString sql = QStringLiteral("SELECT ") + QString::fromUtf8(c.expression);
        QVariant actual;
        // An error is recorded against its expression and the loop goes on, so one failing case
        // doesn't hide the rest.
        try {
            actual = session.value(sql);
        } catch (const r08::Error& e) {
            ADD_FAILURE() << c.expression << ": " << e.message().toStdString();
            continue;
        }
        // NULL is compared on its own because a null QVariant also turns into an empty string, and
        // the next check could not tell the two apart.
        EXPECT_EQ(actual.isNull(), c.expected.isNull()) << c.expression;
        // Values are compared as text, so an integer 7 and the text "7" count as equal.
        EXPECT_EQ(actual.toString(), c.expected.toString()) << c.expression;
    }
}

TEST(OracleFunctions, RejectBadInputWithOracleErrors)
{
    FixtureBuilder db;
    Session session(db.path(), db.user(), db.password());
    // The bad dates fail for different reasons: 31 February fits the mask but does not exist, and
    // the "x" is left over after the mask is used up. INSTR refuses position 0 because positions
    // count from 1, or from -1 backwards.
    struct Case {
        const char* expression;
        const char* code;
    } cases[] = {
        {"TO_DATE('31/02/2026', 'DD/MM/YYYY')", "ORA-01861"},
        {"TO_DATE('hoje')", "ORA-01861"},
        {"TO_DATE('02/03/2026 x', 'DD/MM/YYYY')", "ORA-01861"},
        {"TO_NUMBER('doze')", "ORA-01722"},
        {"TO_CHAR('doze', '999')", "ORA-01722"},
        {"TO_CHAR(5, 'XYZ')", "ORA-01481"},
        {"INSTR('abc', 'b', 0)", "ORA-01428"},
    };
    // Just the start of the message is compared, so the wording after the code is free to change.
    for (const Case& c : cases)
        EXPECT_TRUE(session.error(QStringLiteral("SELECT ") + QString::fromUtf8(c.expression)).startsWith(QLatin1String(c.code)))
            << c.expression;
}
