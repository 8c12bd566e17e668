/*
 * Checks the text-building half of the search without a window or database. One test feeds
 * buildCondition a table of column, operator, text and case mode, and compares the SQL fragment,
 * the value to bind and the null flag. The other chains replaceWhere and replaceOrderBy on a
 * statement held as a list of lines, where marker comments show where each clause goes.
 */
#include "platform/Error.h"
#include "search/SearchSupport.h"

#include <gtest/gtest.h>

using namespace r08;
using namespace r08::search;

namespace {

TEST(SearchCondition, ColumnQuotedValueBoundAndOnlyAsciiLettersFolded)
{
    // The typed text appears only in the value, never in the condition, which carries the
    // placeholder. Blanks at both ends are trimmed, and a quote inside a column name is doubled.
    struct {
        QString column, op, text;
        CaseMode mode;
        QString condition, value;
        bool null;
    } cases[] = {
        {"Descrição", "Iniciado", "ab", CaseMode::Upper, "UPPER(\"Descrição\") LIKE :VALOR_PESQUISA", "AB%", false},
        {"Descrição", "Finalizado", "ab", CaseMode::Lower, "LOWER(\"Descrição\") LIKE :VALOR_PESQUISA", "%ab", false},
        {"D", "Contendo", "cação", CaseMode::Upper, "UPPER(\"D\") LIKE :VALOR_PESQUISA", "%CAçãO%", false},
        {"D", "Contendo", "CAÇÃO", CaseMode::Lower, "LOWER(\"D\") LIKE :VALOR_PESQUISA", "%caÇÃo%", false},
        {"D", "Contendo", " \t x'y \n", CaseMode::Exact, "\"D\" LIKE :VALOR_PESQUISA", "%x'y%", false},
        {"D", "Contendo", "", CaseMode::Exact, "\"D\" LIKE :VALOR_PESQUISA", "%%", false},
        {"D", "=", "a", CaseMode::Upper, "UPPER(\"D\") = :VALOR_PESQUISA", "A", false},
        {"D", "<>", "a", CaseMode::Exact, "\"D\" <> :VALOR_PESQUISA", "a", false},
        {"D", ">=", "  ", CaseMode::Exact, "\"D\" >= :VALOR_PESQUISA", "", true},
        {"a\"b", "<", "1", CaseMode::Exact, "\"a\"\"b\" < :VALOR_PESQUISA", "1", false},
        {"D", "Contendo", "x' OR 1=1 --", CaseMode::Exact, "\"D\" LIKE :VALOR_PESQUISA", "%x' OR 1=1 --%", false},
    };
    for (const auto& c : cases) {
        const Condition got = buildCondition(c.column, c.op, c.text, c.mode);
        EXPECT_EQ(got.text, c.condition) << c.op.toStdString() << " " << c.text.toStdString();
        EXPECT_EQ(got.value, c.value) << c.op.toStdString() << " " << c.text.toStdString();
        // The flag is checked separately because QString compares null and empty as equal. Blank
        // text with ">=" binds null, while empty text with "Contendo" gives "%%" and is not null.
        EXPECT_EQ(got.nullValue, c.null) << c.op.toStdString() << " " << c.text.toStdString();
    }
    EXPECT_THROW(buildCondition("", "=", "a", CaseMode::Exact), Error);
    // Operators are the window's own words and comparison signs, so the SQL keyword LIKE is
    // refused even though "Contendo" produces it.
    EXPECT_THROW(buildCondition("D", "LIKE", "a", CaseMode::Exact), Error);
}

TEST(SearchStatement, WhereAndOrderByEditKeepEachOther)
{
    const QStringList base = {"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", "/* Clausula WHERE */",
                              "/* Clausula ORDER BY */"};

    // Starts with the ordering so that the later WHERE has to be inserted between existing lines,
    // not just appended.
    const QStringList ordered = replaceOrderBy(base, "ORDER BY \"A\"");
    EXPECT_EQ(ordered, QStringList(base) << "ORDER BY \"A\"");

    const QStringList searched = replaceWhere(ordered, "WHERE \"A\" = :V");
    EXPECT_EQ(searched, (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", "/* Clausula WHERE */",
                                     "WHERE \"A\" = :V", "/* Clausula ORDER BY */", "ORDER BY \"A\""}));

    // A second search replaces the first; a second ordering replaces the first.
    const QStringList again = replaceOrderBy(replaceWhere(searched, "WHERE \"A\" = :W"), "ORDER BY \"B\"");
    // The list stays at seven lines: each clause is swapped in place and neither marker is
    // duplicated.
    EXPECT_EQ(again, (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL", ")", "/* Clausula WHERE */",
                                  "WHERE \"A\" = :W", "/* Clausula ORDER BY */", "ORDER BY \"B\""}));

    // A marker inside the caller's statement does not count: the last one does.
    const QStringList inner = {"SELECT * FROM (", "SELECT 1 A FROM DUAL /* Clausula WHERE */", ")",
                               "/* Clausula WHERE */", "/* Clausula ORDER BY */"};
    // Five lines are enough to show that the caller's line is untouched and the clause lands after
    // the second marker.
    EXPECT_EQ(replaceWhere(inner, "WHERE X").mid(0, 5),
              (QStringList{"SELECT * FROM (", "SELECT 1 A FROM DUAL /* Clausula WHERE */", ")",
                           "/* Clausula WHERE */", "WHERE X"}));
}

} // namespace
