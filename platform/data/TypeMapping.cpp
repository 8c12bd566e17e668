/*
 * Picks the type a column is delivered in from an ordered list of rules, and finds a row set's
 * column by name.
 */
#include "platform/data/TypeMapping.h"

#include "platform/data/RowSet.h"

#include <climits>

namespace r08::platform::data {

TypeMapping TypeMapping::standard()
{
    // A Bcd of precision 4 and scale 0 misses the 0 to 2 rule and becomes Int16; with precision 9,
    // or scale 2, it matches no rule and stays Bcd.
    return TypeMapping({
        {DataType::FmtBcd, 0, 38, 1, 38, DataType::Float},
        {DataType::Bcd, 0, 2, 0, 0, DataType::SByte},
        {DataType::Bcd, 3, 4, 0, 0, DataType::Int16},
        {DataType::Bcd, 5, 8, 0, 0, DataType::Integer},
        {DataType::DateTime, INT_MIN, INT_MAX, INT_MIN, INT_MAX, DataType::TimeStamp},
    });
}

DataType TypeMapping::map(DataType driverType, int precision, int scale) const
{
    for (const Rule& r : m_rules) {
        if (r.source == driverType && precision >= r.precisionMin && precision <= r.precisionMax
            && scale >= r.scaleMin && scale <= r.scaleMax)
            return r.target;
    }
    return driverType;
}

int RowSet::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        // Of several columns whose names differ at most in case, the first wins.
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace r08::platform::data
