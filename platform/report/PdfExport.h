#pragma once

#include "platform/report/Engine.h"

#include <QString>

namespace r08::platform::report {

// Produces a report and writes its PDF page by page as the pages are made
// (see PdfWriter: an earlier file is replaced only by a whole one); false when
// cancelled through progress, and then nothing is written. A page is dropped
// from the document once written: progress finds the pages before the last
// one empty.
bool exportPdf(Report& report, const QString& fileName, const Progress& progress = {});

} // namespace r08::platform::report
