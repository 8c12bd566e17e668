#pragma once

#include "platform/report/Engine.h"

#include <vector>

namespace r08::platform::report {

// Where finished pages go, one at a time, as they are made: a PDF file, a
// report archive. A sink takes what it needs of a page when given it; the page
// may be dropped afterwards. Its target is written whole by commit() or not at
// all: an earlier file of that name is left as it was on any failure
// (r08::Error) and when the sink is destroyed uncommitted.
class PageSink {
public:
    virtual ~PageSink() = default;

    // Takes `page`, drawn with the fonts and page size of `document` as they
    // stand.
    virtual void addPage(const Document& document, const Page& page) = 0;
    // After the last page: the target written whole and put in place.
    virtual void commit(const Document& document) = 0;
};

// Produces a report into `document`, handing every page to each sink as soon
// as it is made, then to `progress`; unless `keepPages`, a page's items are
// dropped after that, so that memory holds one page whatever the length of the
// report. Returns false when cancelled through progress. The sinks are not
// committed: the caller commits them once it has let go of what the production
// read. Failures of the report's events and of the sinks propagate.
bool producePages(Report& report, Document& document, const std::vector<PageSink*>& sinks,
                  const Progress& progress = {}, bool keepPages = false);

// Pages made earlier to a sink, which is then committed.
void writePages(const Document& document, PageSink& sink);

} // namespace r08::platform::report
