#pragma once

#include "platform/report/Page.h"
#include "platform/report/Report.h"

#include <functional>
#include <memory>

namespace r08::report {

// Called after every finished page with the pages so far; returning false
// cancels the production.
using Progress = std::function<bool(const Document& document, int pagesDone)>;

// Lays out a report into pages of primitives, running its events. Failures of
// the events propagate. Returns false when cancelled; the pages finished so far
// stay in the document, which is marked complete only after the last page.
bool produce(Report& report, Document& document, const Progress& progress = {});
std::unique_ptr<Document> produce(Report& report, const Progress& progress = {});

} // namespace r08::report
