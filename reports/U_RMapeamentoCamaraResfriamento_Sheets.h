#pragma once

#include "platform/report/Spreadsheet.h"

#include <QDateTime>
#include <QVariant>

#include <map>
#include <utility>
#include <vector>

namespace r08::reports {

class MapeamentoRun;

// What a production of report R08 printed, kept as it prints for the
// spreadsheet: a carcass row for every carcass row printed, the summary rows,
// and the request. Kept by the layout's events, so the sheets hold exactly the
// rows the pages hold, read from the same snapshot; a row printed again after
// a keep-together rollback takes its place once.
class MapeamentoSheets {
public:
    explicit MapeamentoSheets(MapeamentoRun& run) : m_run(run) {}

    // Whether productions keep their rows (they do unless told otherwise): a
    // production that no spreadsheet will be made of spares the work.
    void setKeeping(bool keeping) { m_keeping = keeping; }

    // A production starts: what the last one kept goes; the request is taken.
    void productionStarted();
    // The carcass row current in the data sets is being printed.
    void carcassRowPrinted();
    // The summary's rows are all printed (its totals band follows).
    void summaryPrinted();

    bool isEmpty() const { return m_carcasses.empty(); }

    // "Carcaças", "Resumo" and "Filtros".
    std::vector<platform::report::SheetTable> tables() const;
    platform::report::SheetTable carcassTable() const;

    void writeXlsx(const QString& fileName) const;
    void writeCsv(const QString& fileName) const;

private:
    MapeamentoRun& m_run;
    bool m_keeping = true;
    // By (chamber row, carcass row) of the data sets: print order, once each.
    std::map<std::pair<int, int>, QVariantList> m_carcasses;
    std::vector<QVariantList> m_summary;
    QVariantList m_summaryTotals;
    std::vector<std::pair<QString, QVariant>> m_request;
};

} // namespace r08::reports
