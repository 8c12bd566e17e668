/*
 * Runs the layout of a report as a coroutine that stops after every page, so the caller can report
 * progress or cancel in between. Production owns the producer and its root task; nextPage()
 * resumes the handle the producer left, and produce() repeats that until the run ends or the
 * callback refuses. A block sub-report is laid out by a second producer on a canvas of its own,
 * run to its end in one go.
 */
#include "platform/report/Engine.h"

#include "platform/report/Producer_p.h"

#include <algorithm>

namespace r08::platform::report {

namespace engine {

Producer::Producer(Report& report, Document& doc, TextMetrics& metrics)
    : m_doc(doc), m_metrics(metrics), m_main(&report), m_started(QDateTime::currentDateTime())
{
}

Producer::Producer(Producer& outer)
    : m_doc(outer.m_doc), m_metrics(outer.m_metrics), m_main(outer.m_main), m_started(outer.m_started),
      m_outer(&outer), m_canvas(true), m_pageNo(outer.m_pageNo)
{
    m_bottom = kInfinite;
}

Task Producer::run()
{
    Report& r = *m_main;
    m_doc.name = r.page.documentName;
    m_doc.pageSize = QSizeF(toMm(r.page.pageWidth()), toMm(r.page.pageHeight()));
    m_doc.pages.clear();
    m_doc.complete = false;
    // Runs after the name and page size were copied, so changing those here does not reach the
    // document; the margins are read later and do.
    if (r.beforePrint)
        r.beforePrint(r);
    if (r.pipeline)
        r.pipeline->first();
    Level main(r, nullptr);
    main.x = toMm(r.page.marginLeft);
    main.columnWidth = toMm(r.page.printableWidth());
    m_mainLevel = &main;
    startPage();
    co_await runLevel(main);
    co_await finishPage();
    m_doc.complete = true;
}

Placed Producer::block(SubReport& s, double width)
{
    Level child(*s.child, nullptr);
    setColumns(child, s, 0);
    child.columnWidth = s.columnWidth > 0 ? toMm(s.columnWidth) : width;
    runLevel(child).runToEnd();
    // The canvas is moved out, so a producer of this sort serves for one block.
    Placed out;
    out.items = std::move(m_canvasPage.items);
    out.height = std::max(m_y, child.maxBottom);
    out.breaks = std::move(m_breaks);
    out.whole = std::move(m_whole);
    return out;
}

} // namespace engine

// The order of the members matters: the task uses the producer, which uses the metrics, so the
// task is made last and destroyed first.
struct Production::Private {
    Private(Report& report, Document& document) : producer(report, document, metrics), root(producer.run()) {}
    TextMetrics metrics;
    engine::Producer producer;
    engine::Task root;
};

Production::Production(Report& report, Document& document) : d(std::make_unique<Private>(report, document)) {}

Production::~Production() = default;

bool Production::finished() const { return d->root.handle().done(); }

bool Production::nextPage()
{
    if (finished())
        return false;
    // A page may end deep inside nested tasks, so the handle left there is resumed; the root is
    // taken when none was left, as at the start.
    std::coroutine_handle<> resume = d->producer.suspended ? d->producer.suspended : d->root.handle();
    d->producer.suspended = {};
    resume.resume();
    if (d->root.handle().done()) {
        d->root.await_resume();  // a failure of the report's events surfaces here
        return false;
    }
    return true;
}

bool produce(Report& report, Document& document, const Progress& progress)
{
    Production production(report, document);
    int pages = 0;
    while (production.nextPage()) {
        ++pages;
        if (progress && !progress(document, pages))
            return false;
    }
    return document.complete;
}

// Also returns the document after a cancel, with the pages made so far and `complete` false.
std::unique_ptr<Document> produce(Report& report, const Progress& progress)
{
    auto doc = std::make_unique<Document>();
    produce(report, *doc, progress);
    return doc;
}

} // namespace r08::platform::report
