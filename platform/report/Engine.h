#pragma once

#include "platform/report/Page.h"
#include "platform/report/Report.h"

#include <functional>
#include <memory>

namespace r08::platform::report {

// A production under way, one page at a time: the caller can show the pages
// as they come, keep its window alive and stop after any page. The report and
// the document must outlive it.
class Production {
public:
    Production(Report& report, Document& document);
    ~Production();
    Production(const Production&) = delete;
    Production& operator=(const Production&) = delete;

    // Lays out the next page and appends it to the document; false once the
    // report has ended (the document is then complete). Failures of the
    // report's events propagate as they are.
    bool nextPage();
    bool finished() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Called after every finished page with the pages so far; returning false
// cancels the production.
using Progress = std::function<bool(const Document& document, int pagesDone)>;

// Lays out a report into pages of primitives, running its events. Failures of
// the events propagate. Returns false when cancelled; the pages finished so far
// stay in the document, which is marked complete only after the last page.
bool produce(Report& report, Document& document, const Progress& progress = {});
std::unique_ptr<Document> produce(Report& report, const Progress& progress = {});

// What a caller does around each production of a report that reads a
// database: `begin` before it starts (false: there is nothing to produce),
// `end` as soon as it has ended (its last page made, or failed, or cancelled),
// before its pages wait on a person or a device, so that what the production
// held open to read is let go then. Either may be empty; `end` may throw when
// the pages cannot be trusted.
struct ReadScope {
    std::function<bool()> begin;
    std::function<void(bool complete)> end;
};

} // namespace r08::platform::report
