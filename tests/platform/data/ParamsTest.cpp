/*
 * Checks how named placeholders are found in SQL, how Params keeps their values, and how
 * driverText swaps them for question marks. Params::rebuild takes the names from a statement,
 * after which values are set and read by name. driverText works on the text alone and returns one
 * name per marker, in marker order.
 */
#include "platform/data/Params.h"
#include "platform/data/SqlLexer_p.h"
#include "platform/Error.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace r08::platform::data;

TEST(Params, NamesComeFromTheTextOutsideLiteralsAndComments)
{
    // The list keeps each spelling, so "a" and "A" both appear; merging them is left to rebuild.
    // The double colon of Z::int is a cast and yields no name.
    EXPECT_EQ(Params::placeholderNames("SELECT :a, ':b', \":c\" FROM T -- :d\n"
                                       "/* :e */ WHERE X = :A AND Y = :x_1 AND Z::int = 1 AND T = '10:30'"),
              QStringList({"a", "A", "x_1"}));
}

TEST(Params, RepeatedNameIsOneParameterWithoutRegardToCase)
{
    Params params;
    params.rebuild("SELECT * FROM T WHERE A = :Linha OR B = :LINHA OR C = :data");
    ASSERT_EQ(params.count(), 2);
    // paramByName gives access to the stored parameter itself, so a value set through one spelling
    // is read back through another.
    params.paramByName("linha").setInteger(7);
    EXPECT_EQ(params.paramByName("LINHA").value(), QVariant(7));
    EXPECT_EQ(params.paramByName("Linha").dataType(), DataType::Integer);
    EXPECT_EQ(params.findParam("nada"), nullptr);
    // An unknown name gives a null pointer from findParam but an error from paramByName. The try
    // block is there because the message must also contain the name.
    try {
        params.paramByName("nada");
        FAIL() << "no error";
    } catch (const r08::Error& e) {
        EXPECT_TRUE(e.message().contains("nada"));
    }
}

TEST(Params, RebuildKeepsValuesOfNamesThatRemain)
{
    Params params;
    params.rebuild("WHERE A = :a AND B = :b");
    params.paramByName("a").setString("x");
    params.paramByName("b").setDate(QDate(2026, 1, 2));
    // B matches the earlier b without regard to case and moves from index 1 to index 0 with its
    // value and type. c is new and starts null, and a is dropped.
    params.rebuild("WHERE B = :B AND C = :c");
    ASSERT_EQ(params.count(), 2);
    EXPECT_EQ(params.at(0).value(), QVariant(QDate(2026, 1, 2)));
    EXPECT_EQ(params.at(0).dataType(), DataType::Date);
    EXPECT_TRUE(params.paramByName("c").isNull());
    EXPECT_EQ(params.findParam("a"), nullptr);
}

TEST(Params, TypedNullAndTypeFromVariant)
{
    Param p("x");
    p.setFloat(1.5);
    // Clearing removes the value but records a type, so a null can still be bound as a date.
    p.clear(DataType::Date);
    EXPECT_TRUE(p.isNull());
    EXPECT_EQ(p.dataType(), DataType::Date);
    // setValue takes the type from the variant: a qlonglong gives LargeInt, and 2 to the 40th
    // would not fit in 32 bits.
    p.setValue(QVariant(qlonglong(1) << 40));
    EXPECT_EQ(p.dataType(), DataType::LargeInt);
    p.setValue(QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    EXPECT_EQ(p.dataType(), DataType::DateTime);
}

TEST(DriverText, MarkersForEveryOccurrenceAndNoCommentLeftToConfuseTheDriver)
{
    struct {
        QString sql, text;
        QStringList names;
    } cases[] = {
        {"SELECT :a, :B, :a FROM T", "SELECT ?, ?, ? FROM T", {"a", "B", "a"}},
        // An apostrophe in a comment must not reach a driver that scans for
        // quotes: the comment goes, the markers after it stay markers.
        {"SELECT :x -- band A's side\nFROM T WHERE Y = :y -- DUAL's row\n", "SELECT ?  \nFROM T WHERE Y = ?  \n",
         {"x", "y"}},
        {"SELECT /* it's */ :x FROM T", "SELECT   ? FROM T", {"x"}},
        {"SELECT /*+ INDEX(T) */ ':x' FROM T", "SELECT /*+ INDEX(T) */ ':x' FROM T", {}},
    };
    for (const auto& c : cases) {
        // A new list for each row, so the comparison sees only that statement's names.
        QStringList names;
        EXPECT_EQ(r08::platform::data::detail::driverText(c.sql, names), c.text) << c.sql.toStdString();
        EXPECT_EQ(names, c.names);
    }
}
