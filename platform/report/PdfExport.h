#pragma once

#include "platform/report/Engine.h"

#include <QString>

namespace r08::platform::report {

// Produces a report and writes its PDF (see writePdf: an earlier file is
// replaced only by a whole one); false when cancelled through progress, and
// then nothing is written.
bool exportPdf(Report& report, const QString& fileName, const Progress& progress = {});

} // namespace r08::platform::report
