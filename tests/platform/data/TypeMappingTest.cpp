/*
 * Checks how a column's driver type, precision and scale decide the type delivered to the program.
 * The first test feeds the standard mapping directly. The second starts one step earlier, with a
 * QSqlField filled as Qt's Oracle driver would fill it, and passes it through oracleColumnType
 * before the same mapping.
 */
#include "platform/data/ColumnTypes_p.h"
#include "platform/data/TypeMapping.h"

#include <QSqlField>

#include <gtest/gtest.h>

using r08::platform::data::DataType;
using r08::platform::data::TypeMapping;

TEST(TypeMapping, StandardRules)
{
    // The rows sit on the edges of the ranges. A Bcd of scale 0 is delivered as SByte up to 2
    // digits, Int16 up to 4 and Integer up to 8; at 9 it stays Bcd. Each type holds its largest
    // value, as 99, 9999 and 99999999 show. The String and LargeInt rows have a small precision
    // too, but must not be narrowed.
    struct Case {
        DataType driver;
        int precision;
        int scale;
        DataType delivered;
    } cases[] = {
        {DataType::Bcd, 1, 0, DataType::SByte},
        {DataType::Bcd, 2, 0, DataType::SByte},
        {DataType::Bcd, 3, 0, DataType::Int16},
        {DataType::Bcd, 4, 0, DataType::Int16},
        {DataType::Bcd, 5, 0, DataType::Integer},
        {DataType::Bcd, 8, 0, DataType::Integer},
        {DataType::Bcd, 9, 0, DataType::Bcd},
        {DataType::Bcd, 4, 2, DataType::Bcd},
        {DataType::FmtBcd, 38, 1, DataType::Float},
        {DataType::FmtBcd, 10, 2, DataType::Float},
        {DataType::FmtBcd, 20, 0, DataType::FmtBcd},
        {DataType::DateTime, 0, 0, DataType::TimeStamp},
        {DataType::DateTime, -1, -1, DataType::TimeStamp},
        {DataType::String, 3, 0, DataType::String},
        {DataType::LargeInt, 3, 0, DataType::LargeInt},
    };
    const TypeMapping mapping = TypeMapping::standard();
    for (const auto& c : cases)
        EXPECT_EQ(mapping.map(c.driver, c.precision, c.scale), c.delivered)
            << r08::platform::data::dataTypeName(c.driver) << " " << c.precision << "," << c.scale;
}

TEST(TypeMapping, OracleColumnsAsQtDescribesThem)
{
    struct Case {
        int ociType;
        // Numbers arrive as QString, just like text, so only the OCI type tells them apart: 2 in
        // the number rows, 1 in the text row.
        QMetaType::Type metaType;
        int length;    // Qt: NUMBER precision
        int precision; // Qt: NUMBER scale
        DataType delivered;
    } cases[] = {
        {2, QMetaType::QString, 3, 0, DataType::Int16},
        {2, QMetaType::QString, 2, 0, DataType::SByte},
        {2, QMetaType::QString, 8, 0, DataType::Integer},
        {2, QMetaType::QString, 9, 0, DataType::Bcd},
        {2, QMetaType::QString, 12, 2, DataType::Float},
        {2, QMetaType::QString, 38, -127, DataType::Float},
        {12, QMetaType::QDateTime, 7, 0, DataType::TimeStamp},
        {187, QMetaType::QDateTime, 11, 6, DataType::TimeStamp},
        {1, QMetaType::QString, 40, 0, DataType::String},
    };
    const TypeMapping mapping = TypeMapping::standard();
    for (const auto& c : cases) {
        QSqlField f("COL", QMetaType(c.metaType));
        f.setSqlType(c.ociType);
        // Length carries the precision and precision carries the scale, so NUMBER(12,2) goes in as
        // length 12 and precision 2. Swapping the two calls would test different columns.
        f.setLength(c.length);
        f.setPrecision(c.precision);
        const auto t = r08::platform::data::detail::oracleColumnType(f);
        EXPECT_EQ(mapping.map(t.type, t.precision, t.scale), c.delivered)
            << c.ociType << " " << c.length << "," << c.precision;
    }
}
