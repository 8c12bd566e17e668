/*
 * Checks how values become text and how an in-memory data set behaves as the detail of another.
 * Formatting is a table of value, pattern, zero switch and expected text; the second test steps a
 * master and watches its detail.
 */
#include "platform/report/Format.h"
#include "platform/report/MemoryPipeline.h"

#include <gtest/gtest.h>

using namespace r08::platform::report;

TEST(Format, NumbersDatesAndBlanks)
{
    // Seconds are set so that dropping them (with a pattern) and keeping them (without) give
    // different texts. In patterns mm is the month and nn the minutes, output uses a point for
    // thousands and a comma for decimals, and midnight without a pattern prints the date alone.
    const QDateTime closed(QDate(2026, 3, 7), QTime(14, 5, 9));
    struct Case {
        QVariant value;
        QString pattern;
        bool blankWhenZero;
        QString expected;
    } cases[] = {
        {1234567, "#,0;-#,0", false, "1.234.567"},
        {-1234, "#,0;-#,0", false, "-1.234"},
        {0, "#,0;-#,0", false, "0"},
        {0, "#,0;-#,0", true, ""},
        {12.0, "", true, "12"},
        {1234.5, "#,0.00", false, "1.234,50"},
        {QVariant(), "#,0", false, ""},
        {QVariant(QMetaType(QMetaType::Double)), "", true, ""},
        {closed, "dd/mm/yyyy hh:nn", false, "07/03/2026 14:05"},
        {closed, "", false, "07/03/2026 14:05:09"},
        {QDateTime(QDate(2026, 3, 7), QTime(0, 0)), "", false, "07/03/2026"},
        {QDate(2026, 12, 1), "d/m/yy", false, "1/12/26"},
        {QStringLiteral("0"), "", true, ""},
        {QStringLiteral("AB"), "", true, "AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.value, c.pattern, c.blankWhenZero), c.expected)
            << c.value.toString().toStdString() << " with " << c.pattern.toStdString();
}

TEST(MemoryPipeline, DetailFollowsTheMasterKeyAndStartsAgainWhenItChanges)
{
    MemoryPipeline master({QStringLiteral("ID")}, {{1}, {2}, {3}});
    MemoryPipeline detail({QStringLiteral("id_master"), QStringLiteral("V")},
                          {{1, QStringLiteral("a")}, {2, QStringLiteral("b")}, {1, QStringLiteral("c")}});
    // Master field first, then the detail's. The case differs from the declarations on purpose:
    // names match regardless of it.
    detail.setMaster(&master, QStringLiteral("id"), QStringLiteral("ID_MASTER"));
    master.first();
    EXPECT_EQ(detail.recordCount(), 2);
    // Positions count from 0 within the filtered rows, so 1 is the second row of master 1, "c".
    detail.moveTo(1);
    EXPECT_EQ(detail.value(QStringLiteral("v")).toString(), QStringLiteral("c"));
    master.next();
    EXPECT_EQ(detail.position(), 0);
    EXPECT_EQ(detail.value(QStringLiteral("V")).toString(), QStringLiteral("b"));
    master.next();
    // Master 3 has no rows: the detail is at its end and gives an invalid value.
    EXPECT_TRUE(detail.eof());
    EXPECT_FALSE(detail.value(QStringLiteral("V")).isValid());
    master.next();
    EXPECT_TRUE(master.eof());
    EXPECT_FALSE(master.value(QStringLiteral("ID")).isValid());
}
