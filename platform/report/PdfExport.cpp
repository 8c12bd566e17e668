#include "platform/report/PdfExport.h"

#include "platform/report/PdfWriter.h"

namespace r08::platform::report {

bool exportPdf(Report& report, const QString& fileName, const Progress& progress)
{
    // Each page goes to the file once finished and is dropped, so that memory
    // holds one page whatever the length of the report.
    PdfWriter pdf(fileName);
    Document doc;
    const bool done = produce(report, doc, [&](const Document&, int pages) {
        Page& page = doc.pages.back();
        pdf.addPage(doc, page);
        const bool more = !progress || progress(doc, pages);
        page.items = std::vector<Primitive>();  // its memory too, not only its items
        return more;
    });
    if (!done)
        return false;
    pdf.commit(doc);
    return true;
}

} // namespace r08::platform::report
