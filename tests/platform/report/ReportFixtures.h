/*
 * Support for the report tests: a cap on the size of files the process writes, a two-level report
 * fed from memory, and a reader of what was printed. ChamberReport turns a table of lot sizes into
 * master and detail rows, then wires the bands, groups and child report that print them. A test
 * produces its report member into a Document and passes that to placements, which picks one
 * element's primitives by name and sorts them for comparison. FileSizeLimit stands apart and works
 * by scope alone.
 */
#pragma once

#include "platform/report/Engine.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/Report.h"
#include "tests/support/Programs.h"

#include <csignal>
#include <sys/resource.h>

#include <map>
#include <tuple>
#include <vector>

namespace r08::testing {

using namespace r08::platform::report;

// Files of this process cannot grow past `bytes` while it lives: writes fail
// as they would on a full disk.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored before the limit drops, since its default action would end the process at
    // the first write past the limit instead of letting that write return an error.
    explicit FileSizeLimit(rlim_t bytes) : m_signal(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        // Only the soft limit changes; the hard one stays as saved, so the destructor can raise
        // the soft limit again without privileges.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the signal stays ignored until the old limit is back.
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_signal);
    }
    // A copy would restore the limit when it dies, while the original still counts on it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved{};
    void (*m_signal)(int);
};

// A chamber-and-lots style report: a main list of chambers, each printing its
// rows (lot by lot) through a child report inside the detail band.
struct ChamberReport {
    // Both pipelines are declared before the report, so they are built before it and outlive it;
    // the report and its elements keep pointers to them.
    MemoryPipeline chambers;
    MemoryPipeline rows;
    Report report{QStringLiteral("rel"), &chambers};
    // Set by the constructor and pointing into the report. The header's callback also captures
    // this, so the object must stay where it was built.
    Group* chamberGroup = nullptr;
    Group* lotGroup = nullptr;
    SubReport* list = nullptr;
    Calc* lotCount = nullptr;
    int pageEvents = 0;

    // lots[c] holds the lot sizes of chamber c; SEQ numbers run over all rows.
    ChamberReport(const std::vector<std::vector<int>>& lots, int columns)
    {
        std::vector<QVariantList> chamberRows;
        std::vector<QVariantList> detail;
        int seq = 0;
        for (int c = 0; c < int(lots.size()); ++c) {
            // For {{12, 30}, {5}}, chamber 1 gets lots 100 (SEQ 0 to 11) and 101 (SEQ 12 to 41),
            // and chamber 2 gets lot 200 (SEQ 42 to 46). Lot numbers stay distinct across chambers
            // up to 100 lots in each.
            chamberRows.push_back({c + 1, QStringLiteral("Câmara %1").arg(c + 1)});
            for (int l = 0; l < int(lots[c].size()); ++l)
                for (int i = 0; i < lots[c][l]; ++i)
                    detail.push_back({c + 1, 100 * (c + 1) + l, seq++});
        }
        chambers.setData({QStringLiteral("ID"), QStringLiteral("NAME")}, chamberRows);
        rows.setData({QStringLiteral("ID"), QStringLiteral("LOT"), QStringLiteral("SEQ")}, detail);
        rows.setMaster(&chambers, QStringLiteral("id"), QStringLiteral("ID"));

        report.page.landscape = true;
        Band& header = report.addBand(Band::Kind::PageHeader, QStringLiteral("pageHeader"), mm(20));
        header.add<Label>(QStringLiteral("hdr"), Box{0, 0, mm(50), mm(5)}, QStringLiteral("Cabeçalho"));
        header.beforePrint = [this](Band&) { ++pageEvents; };

        chamberGroup = &report.addGroup(QStringLiteral("chamber"), QStringLiteral("ID"));
        chamberGroup->newPage = true;
        // One chamber can therefore yield several chName placements, one for each page its header
        // is printed on.
        chamberGroup->reprintHeader = true;
        chamberGroup->header().height = mm(10);
        chamberGroup->header().add<DBText>(QStringLiteral("chName"), Box{0, 0, mm(60), mm(4)}, &chambers,
                                           QStringLiteral("NAME"));

        Band& detailBand = report.addBand(Band::Kind::Detail, QStringLiteral("detail"), mm(5));
        list = &detailBand.add<SubReport>(QStringLiteral("list"), Box{0, 0, mm(284.3), mm(5)});
        list->flow = true;
        // The second column starts where the first ends, at 145.325 mm. Any value but 2 leaves the
        // list's default column settings.
        if (columns == 2) {
            list->columnLefts = {0, mm(145.325)};
            list->columnWidth = mm(145.325);
        }
        Report& child = list->report();
        child.pipeline = &rows;
        Band& titles = child.addBand(Band::Kind::ColumnHeader, QStringLiteral("titles"), mm(8));
        titles.add<Label>(QStringLiteral("colTitle"), Box{0, mm(2), mm(20), mm(4)}, QStringLiteral("Seq."));
        lotGroup = &child.addGroup(QStringLiteral("lot"), QStringLiteral("LOT"));
        lotGroup->keepTogether = true;
        Band& footer = lotGroup->footer();
        footer.height = mm(3.175);
        lotCount = &footer.add<Calc>(QStringLiteral("lotCount"), Box{0, 0, mm(10), mm(3)}, Calc::Op::Count);
        // Without this the count would run on from one lot into the next.
        lotCount->resetGroup = lotGroup;
        Band& row = child.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(2.91));
        row.add<DBText>(QStringLiteral("seq"), Box{0, 0, mm(10), mm(2.9)}, &rows, QStringLiteral("SEQ"));
        row.add<DBText>(QStringLiteral("lot"), Box{mm(12), 0, mm(10), mm(2.9)}, &rows, QStringLiteral("LOT"));

        Band& pageFooter = report.addBand(Band::Kind::PageFooter, QStringLiteral("pageFooter"), mm(8));
        pageFooter.add<SystemValue>(QStringLiteral("pageCaption"), Box{mm(250), mm(1), mm(20), mm(4)},
                                    SystemValue::Value::PageCaption);
    }
};

// Where one printed row stands.
struct Placement {
    int page;
    int column;
    double top;
    QString text;
    // Points into the Document's own items, so it is valid only while that document lives and its
    // pages are not changed.
    const Primitive* item;
};

// Every primitive of an element, in reading order: page, column, top.
inline std::vector<Placement> placements(const Document& doc, const QString& element)
{
    std::vector<Placement> out;
    for (int p = 0; p < int(doc.pages.size()); ++p)
        for (const Primitive& item : doc.pages[p].items)
            if (item.element == element)
                out.push_back({p + 1, item.column, item.rect.top(), item.text, &item});
    // Primitives with equal page, column and top keep their order in the page's item list.
    std::stable_sort(out.begin(), out.end(), [](const Placement& a, const Placement& b) {
        return std::tie(a.page, a.column, a.top) < std::tie(b.page, b.column, b.top);
    });
    return out;
}

} // namespace r08::testing
