#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace r08::platform::report {

// A sheet of a workbook: a header row and rows of typed cells. A cell's type
// decides how it is written: integers and doubles as numbers, QDate and
// QDateTime as dates, anything else (codes that must keep their zeros) as
// text; a null QVariant leaves the cell empty.
struct SheetTable {
    QString name;
    QStringList headers;
    std::vector<QVariantList> rows;
    // Rows written in bold after the others (a totals row); not filtered.
    std::vector<QVariantList> totals;
    // Per column, optional: the number format of its number cells ("#,##0").
    QStringList numberFormats;
};

// Writes the sheets as an .xlsx workbook: frozen header row, autofilter over
// the rows, columns as wide as their content. The file is written whole or
// not at all (a temporary file beside it is put in its place). Throws
// r08::Error.
void writeXlsx(const std::vector<SheetTable>& sheets, const QString& fileName);

// Writes one sheet as CSV the way spreadsheets in Brazil open it: UTF-8 with a
// byte-order mark, ';' between fields, every text quoted where it must be,
// decimal commas, dates as dd/mm/yyyy [hh:mm:ss]. Whole or not at all. Throws
// r08::Error.
void writeCsv(const SheetTable& sheet, const QString& fileName);

} // namespace r08::platform::report
