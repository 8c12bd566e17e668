/*
 * Runs a report's page production straight into a PDF writer and commits the file only when
 * production completes.
 */
#include "platform/report/PdfExport.h"

#include "platform/report/PdfWriter.h"

namespace r08::platform::report {

bool exportPdf(Report& report, const QString& fileName, const Progress& progress)
{
    PdfWriter pdf(fileName);
    Document doc;
    if (!producePages(report, doc, {&pdf}, progress))
        return false;
    pdf.commit(doc);
    return true;
}

} // namespace r08::platform::report
