#include "platform/report/PdfExport.h"

#include "platform/report/Renderer.h"

namespace r08::platform::report {

bool exportPdf(Report& report, const QString& fileName, const Progress& progress)
{
    Document doc;
    if (!produce(report, doc, progress))
        return false;
    writePdf(doc, fileName);
    return true;
}

} // namespace r08::platform::report
