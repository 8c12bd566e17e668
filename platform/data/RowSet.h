#pragma once

#include "platform/data/DataType.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace r08::platform::data {

struct Column {
    QString name;
    DataType type = DataType::Unknown;
    int precision = 0;
    int scale = 0;
    int size = 0;
};

// A whole result: column metadata and rows of values (one QVariant per column).
struct RowSet {
    QList<Column> columns;
    QList<QVariantList> rows;

    int columnIndex(const QString& name) const; // case-insensitive, -1 when absent
    int rowCount() const { return int(rows.size()); }
    const QVariant& value(int row, int column) const { return rows.at(row).at(column); }
};

} // namespace r08::platform::data
