#pragma once

#include "platform/data/DataType.h"

#include <QList>

namespace r08::platform::data {

// Rules that replace the driver's own mapping of column types: the first rule
// whose source type and inclusive precision and scale ranges match a column
// decides the type delivered; a column no rule matches keeps its driver type.
class TypeMapping {
public:
    struct Rule {
        DataType source;
        int precisionMin;
        int precisionMax;
        int scaleMin;
        int scaleMax;
        DataType target;
    };

    TypeMapping() = default;
    explicit TypeMapping(QList<Rule> rules) : m_rules(std::move(rules)) {}

    // Large decimals with decimal places to double; whole decimals of up to 2, 4
    // and 8 digits to 8-, 16- and 32-bit integers; date-times to time stamps.
    static TypeMapping standard();

    const QList<Rule>& rules() const { return m_rules; }
    DataType map(DataType driverType, int precision, int scale) const;

private:
    QList<Rule> m_rules;
};

} // namespace r08::platform::data
