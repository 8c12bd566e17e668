#pragma once

// The producer that lays a report out into pages, private to the engine. Its
// work is split by concern: band layout (BandLayout.cpp), page and column flow
// (PageFlow.cpp), the walk over records and groups (GroupWalk.cpp),
// keep-together (KeepTogether.cpp) and the production itself (Production.cpp).

#include "platform/report/DataPipeline.h"
#include "platform/report/Page.h"
#include "platform/report/Report.h"
#include "platform/report/Task_p.h"
#include "platform/report/TextMetrics.h"

#include <QDateTime>
#include <QVariant>

#include <coroutine>
#include <limits>
#include <utility>
#include <vector>

namespace r08::platform::report::engine {

constexpr double kEps = 1e-6;
constexpr double kInfinite = std::numeric_limits<double>::max() / 4;

inline double toMm(Length l) { return l / 1000.0; }

// A sub-report left out for want of records.
inline bool printsNothing(const SubReport& s)
{
    return s.skipWhenEmpty && s.child->pipeline && s.child->pipeline->recordCount() == 0;
}

// What a band (or a block sub-report) lays out: primitives relative to its
// top-left corner, its height and the heights where it may be split.
struct Placed {
    std::vector<Primitive> items;
    double height = 0;
    std::vector<double> breaks;
    // Spans not to be cut: regions, texts, shapes and blocks.
    std::vector<std::pair<double, double>> whole;
    // From the band: cut between its blocks where it stands; its first block
    // kept with the detail row before it.
    bool canBreak = false;
    bool keepWithLastRow = false;
};

// Where a band was placed whole on a page: its primitives and its height.
struct PlacedAt {
    int page = -1;
    int column = 0;
    size_t itemsBegin = 0;
    size_t itemsEnd = 0;
    double top = 0;
    double bottom = 0;
};

// The counts and sums of a report's Calc elements over the records walked so
// far. They belong to the walk, so a group laid out apart to be measured, or
// taken back to be laid out again, has its own copy to change.
class Totals {
public:
    Totals() = default;
    explicit Totals(const Report& report);

    // Starts again the totals that the group resets.
    void restart(const Group& group);
    // Takes in the current record; a sum without a pipeline of its own reads
    // the report's.
    void add(DataPipeline* reportPipeline);
    // 0 for a Calc of another report.
    double value(const Calc& calc) const;

private:
    std::vector<const Calc*> m_calcs;
    std::vector<double> m_values;
};

// One report being walked: its pipeline position, open groups, columns.
struct Level {
    struct GroupState {
        bool open = false;
        bool headerDone = false;
        QVariant value;
    };
    // Where the kept-together group started, in the pages and in the data.
    struct SavePoint {
        int page = 0;
        size_t items = 0;
        double y = 0;
        int pos = 0;
        int column = 0;
        Totals totals;
        bool atTop = false;
    };

    Level(Report& r, Level* parent)
        : report(r), pipe(r.pipeline), parent(parent), columnFooter(r.band(Band::Kind::ColumnFooter)),
          groups(r.groups.size())
    {
    }

    Report& report;
    DataPipeline* pipe;
    Level* parent;
    Band* columnFooter;
    double x = 0;
    std::vector<double> columnLefts{0.0};
    double columnWidth = 0;
    bool across = false;

    int column = 0;
    double areaTop = 0;
    double contentTop = 0;
    // Per group: where its header would start at the top of this column, below
    // the column header and the reprinted headers of the groups around it.
    std::vector<double> freshTop;
    double maxBottom = 0;
    double rowTop = 0;
    double rowHeight = 0;
    int pos = 0;
    std::vector<GroupState> groups;
    Totals totals;
    int keepGroup = -1;
    SavePoint save;
    // The detail row placed last, which may move on with what follows it.
    PlacedAt lastRow;
    // When set, the walk stops at the end of this group (measuring one group).
    int stopGroup = -1;
    bool reprinting = false;
    bool columnFooterDone = false;

    double columnX() const { return x + columnLefts[across ? 0 : column]; }
    int columns() const { return int(columnLefts.size()); }
};

// A mark of the outline of the pages (Primitive::Kind::Mark) at a place
// relative to its band.
Primitive outlineMark(const QString& element, const QString& caption, int level, double left, double top,
                      int record);

// Thrown when a kept-together group overflows and must start again in a fresh
// column; caught by the walk of its level.
struct KeepOverflow {
    Level* level;
};

class Producer {
public:
    // A producer of pages.
    Producer(Report& report, Document& doc, TextMetrics& metrics);
    // A producer of one block of unlimited height, inside another producer.
    explicit Producer(Producer& outer);

    // The whole report, stopping after every page (Production.cpp).
    Task run();
    // Lays out a sub-report as one block.
    Placed block(SubReport& s, double width);

    // Where the production goes on when the next page is asked for.
    std::coroutine_handle<> suspended;

private:
    // ---- pages and columns (PageFlow.cpp) ----------------------------------
    Page& page() { return m_canvas ? m_canvasPage : m_doc.pages.back(); }
    void startPage();
    Task finishPage();
    Task newPage();
    Task newColumn(Level& l);
    void startColumn(Level& l);
    bool atColumnTop(const Level& l) const { return m_y <= l.contentTop + kEps; }
    double limit() const;
    void printColumnFooter(Level& l);
    void flushRow(Level& l);
    void syncAll();

    // ---- placing (PageFlow.cpp) --------------------------------------------
    void emitItems(const std::vector<Primitive>& items, double dx, double dy, int column, double from = -kInfinite,
                   double to = kInfinite);
    void placeRaw(const Placed& p, double x, int column = 0);
    Task place(const Placed& p, Level& l);
    Task placeSplit(const Placed& p, Level& l);
    Task nextColumn(Level& l, bool keepLastRow);
    Task placeCell(const Placed& p, Level& l);

    // ---- walking a report (GroupWalk.cpp) ----------------------------------
    static void setColumns(Level& l, const SubReport& s, double x);
    Task runLevel(Level& l);
    Task walk(Level& l, Band* detail);
    QVariant groupValue(const Level& l, int k) const;
    Task openGroup(Level& l, int k);
    Task closeGroup(Level& l, int k);
    Task printBand(Band& b, Level& l);
    Task printFlowBand(Band& b, Level& l);

    // ---- keep-together (KeepTogether.cpp) ----------------------------------
    Task walkKeepingTogether(Level& l, Band* detail);
    void savePoint(Level& l, int k);
    void checkKeptGroup(Level& l);
    double measureGroup(Level& l);
    Task rollback(Level& l);

    // ---- one band (BandLayout.cpp) -----------------------------------------
    QString textOf(const TextElement& t, const Level& l) const;
    // How deep the outline nodes of a level's report nest: its place among the
    // reports under way, also those of the producers around this one.
    int outlineLevel(const Level& l) const;
    Placed layoutBand(Band& band, Level& l, double width, const Element* skip = nullptr);

    Document& m_doc;
    TextMetrics& m_metrics;
    Report* m_main;
    QDateTime m_started;
    Producer* m_outer = nullptr;
    bool m_canvas = false;
    int m_pageNo = 0;
    double m_y = 0;
    double m_bottom = 0;
    Level* m_mainLevel = nullptr;
    Page m_canvasPage;
    std::vector<double> m_breaks;
    std::vector<std::pair<double, double>> m_whole;
    std::vector<Level*> m_stack;
    // The band that place() put down last, when placed whole.
    PlacedAt m_placed;
};

} // namespace r08::platform::report::engine
