/*
 * Feeds pages to sinks, either while the report is produced or from a document already made; only
 * writePages() commits.
 */
#include "platform/report/PageSink.h"

namespace r08::platform::report {

bool producePages(Report& report, Document& document, const std::vector<PageSink*>& sinks,
                  const Progress& progress, bool keepPages)
{
    return produce(report, document, [&](const Document&, int pages) {
        Page& page = document.pages.back();
        for (PageSink* sink : sinks)
            sink->addPage(document, page);
        // Asked before the items go, so progress still sees the whole page; a page it cancels on
        // has already reached the sinks.
        const bool more = !progress || progress(document, pages);
        if (!keepPages)
            page.items = std::vector<Primitive>();  // its memory too, not only its items
        return more;
    });
}

void writePages(const Document& document, PageSink& sink)
{
    for (const Page& page : document.pages)
        sink.addPage(document, page);
    sink.commit(document);
}

} // namespace r08::platform::report
