// Times the production of a two-column report of 10,000 rows (layout and PDF)
// against drawing the same primitives straight onto a QPdfWriter.
#include "platform/report/Engine.h"
#include "platform/report/MemoryPipeline.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/Renderer.h"
#include "platform/report/TextMetrics.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QRandomGenerator>

#include <cstdio>

using namespace r08::platform::report;

namespace {

// Returns a figure of /proc/self/status in kB, or -1 if the file or the field is not there. The
// key is passed with its colon: "VmRSS:" on the line "VmRSS:   51200 kB" gives 51200.
long rssKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The test report together with its data. The report and its sub-report keep pointers to the two
// pipelines, which are declared first so that they exist before the report is built and are
// destroyed after it. For the same reason the object has to stay at its address.
struct Bench {
    MemoryPipeline main;
    MemoryPipeline rows;
    Report report{QStringLiteral("bench"), &main};

    // Builds one master row and the given number of detail rows, then a landscape page whose
    // single detail band holds a two-column list of them, grouped by lot.
    explicit Bench(int count)
    {
        main.setData({QStringLiteral("ID"), QStringLiteral("NAME")}, {{1, QStringLiteral("Câmara 01")}});
        std::vector<QVariantList> data;
        // A fixed seed gives the same lots on every run, so figures from different runs can be
        // compared.
        QRandomGenerator random(42);
        int lot = 0, left = 0;
        // A lot gets between 20 and 60 rows, since the upper bound of bounded is excluded. Its
        // rows stand next to one another, which the group on LOT relies on: if the first draw is
        // 25, rows 0 to 24 are lot 1 and row 25 opens lot 2. The last lot is cut off where the
        // count ends.
        for (int i = 0; i < count; ++i) {
            if (left == 0) {
                ++lot;
                left = random.bounded(20, 61);
            }
            --left;
            // The values follow the order of the names given to setData below. Row 22 gets SEQ
            // 1022, BANDA B, CLASS EX1, ANIMAL BR100000814 and, because 22 divides by 11, the ANOM
            // "12,35"; where the number does not divide, ANOM is empty.
            data.push_back({1, lot, 1000 + i, i % 2 ? QStringLiteral("A") : QStringLiteral("B"),
                            QStringLiteral("EX%1").arg(i % 7), QStringLiteral("BR%1").arg(100000000 + i * 37),
                            i % 11 ? QString() : QStringLiteral("12,35"), QStringLiteral("UE CHILE")});
        }
        rows.setData({QStringLiteral("ID"), QStringLiteral("LOT"), QStringLiteral("SEQ"), QStringLiteral("BANDA"),
                      QStringLiteral("CLASS"), QStringLiteral("ANIMAL"), QStringLiteral("ANOM"),
                      QStringLiteral("STATUS")},
                     data);
        // The rows carry ID 1, like the one master row, so the whole list belongs to that chamber.
        rows.setMaster(&main, QStringLiteral("ID"), QStringLiteral("ID"));

        report.page.landscape = true;
        Band& header = report.addBand(Band::Kind::PageHeader, QStringLiteral("header"), mm(20));
        auto& title = header.add<Label>(QStringLiteral("title"), Box{mm(180), mm(8), mm(104), mm(6)},
                                        QStringLiteral("Mapeamento de Câmaras de Resfriamento"));
        title.font.pointSize = 14;
        title.font.bold = true;
        Band& detail = report.addBand(Band::Kind::Detail, QStringLiteral("detail"), mm(5));
        auto& sub = detail.add<SubReport>(QStringLiteral("list"), Box{0, 0, mm(284.3), mm(5)});
        // The list flows through two columns: the first ends at 139 mm and the second starts at
        // 145.325 mm, leaving a gap of 6.325 mm.
        sub.flow = true;
        sub.columnLefts = {0, mm(145.325)};
        sub.columnWidth = mm(139);
        Report& child = sub.report();
        child.pipeline = &rows;
        Group& g = child.addGroup(QStringLiteral("lot"), QStringLiteral("LOT"));
        // A lot that does not fit in what is left of a column has to move on as a whole, so the
        // layout must know its height beforehand. The largest, 60 rows of 2.91 mm under a 5 mm
        // header, needs 179.6 mm.
        g.keepTogether = true;
        g.reprintHeader = true;
        g.header().height = mm(5);
        auto& lotTitle = g.header().add<DBText>(QStringLiteral("lotTitle"), Box{0, mm(1), mm(30), mm(3.5)}, &rows,
                                                QStringLiteral("LOT"));
        lotTitle.font.bold = true;
        Band& row = child.addBand(Band::Kind::Detail, QStringLiteral("row"), mm(2.91));
        // Positions in mm within one column. The cells touch without gaps, and the last ends at 70
        // + 69 = 139, the column width, so a change to one width shifts those after it.
        const struct {
            const char* field;
            double left, width;
            HAlign align;
        } cells[] = {{"LOT", 0, 6, HAlign::Right},      {"SEQ", 6, 8, HAlign::Right},
                     {"BANDA", 14, 8, HAlign::Right},   {"CLASS", 22, 12, HAlign::Left},
                     {"ANIMAL", 34, 21, HAlign::Center}, {"ANOM", 55, 15, HAlign::Center},
                     {"STATUS", 70, 69, HAlign::Center}};
        for (const auto& c : cells) {
            auto& t = row.add<DBText>(QStringLiteral("cell_%1").arg(c.field), Box{mm(c.left), 0, mm(c.width), mm(2.9)},
                                      &rows, QString::fromLatin1(c.field));
            t.font.pointSize = 7;
            t.align = c.align;
        }
    }
};

// Draws the primitives with plain QPainter calls: no layout, no page model.
struct Bare {
    // One text ready to draw: its page counted from 0, its rectangle in mm, its font as an index
    // into the font list and its alignment as Qt flags.
    struct Item {
        int page;
        QRectF rect;
        QString text;
        int font;
        int flags;
    };
    std::vector<Item> items;
    std::vector<Font> fonts;
    QSizeF pageSize;
    int pages = 0;

    // Takes the texts out of a finished document, so the positions are already worked out and
    // write has nothing left to lay out. The fonts are copied in the same order, which keeps the
    // font index of an item valid.
    explicit Bare(const Document& doc) : fonts(doc.fonts), pageSize(doc.pageSize), pages(int(doc.pages.size()))
    {
        // Collects the items in ascending page order; write only moves forward through the pages
        // and depends on it.
        for (int p = 0; p < pages; ++p)
            for (const Primitive& i : doc.pages[p].items)
                if (i.kind == Primitive::Kind::Text)
                    items.push_back({p, i.rect, i.text, i.font,
                                     i.align == HAlign::Right    ? int(Qt::AlignRight)
                                     : i.align == HAlign::Center ? int(Qt::AlignHCenter)
                                                                 : int(Qt::AlignLeft)});
    }

    void write(const QString& file) const
    {
        QPdfWriter writer(file);
        writer.setResolution(1200);
        QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF());
        // Full page mode without margins puts the origin at the corner of the sheet, where the
        // page positions start.
        layout.setMode(QPageLayout::FullPageMode);
        writer.setPageLayout(layout);
        // Declared after the writer and so destroyed before it, which ends the painting. The PDF
        // is finished by the time this method returns, and the caller's clock includes that.
        QPainter painter(&writer);
        // Converted once per font and not once per item; the index stays the same as in the font
        // list.
        std::vector<QFont> qfonts;
        for (const Font& f : fonts)
            qfonts.push_back(referenceFont(f));
        // At 1200 dots per inch a millimetre is about 47.24 device units. Dividing by k makes one
        // painter unit one reference pixel, and the rectangles below are multiplied by k, so the
        // two cancel out and a text lands at its place in mm.
        const double k = kRefPixelsPerMm;
        painter.scale(writer.resolution() / 25.4 / k, writer.resolution() / 25.4 / k);
        int page = 0;
        for (const Item& i : items) {
            // A loop, not a single step, so that a page without texts between two others still
            // comes out blank. The writer starts with its first page open, hence no newPage for
            // page 0.
            while (page < i.page) {
                writer.newPage();
                ++page;
            }
            painter.setFont(qfonts[i.font]);
            painter.drawText(QRectF(i.rect.left() * k, i.rect.top() * k, i.rect.width() * k, i.rect.height() * k),
                             i.flags | Qt::AlignTop | Qt::TextDontClip, i.text);
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Pages are drawn off screen: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The first argument is the number of rows, the second the directory for the two PDF files.
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    const QString dir = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    const QString engineFile = dir + QStringLiteral("/bench_report_engine.pdf");
    const QString bareFile = dir + QStringLiteral("/bench_report_bare.pdf");

    // Built once and reused in the three rounds; its cost is in none of the times, and the memory
    // figure taken next already contains the rows.
    Bench bench(count);
    const long rssBefore = rssKb("VmRSS:");
    double bestEngine = 1e9, bestLayout = 1e9, bestBare = 1e9;
    size_t pages = 0, items = 0;
    long rssAfter = 0;
    long rssLayout = 0;
    // The best of three rounds counts, which keeps a disturbance in one of them out of the result.
    // The clock runs on from the layout through the PDF, so the layout is a part of the whole: 80
    // ms of 200 ms leaves 120 ms for writing.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        Document doc;
        produce(bench.report, doc);
        const double layout = t.nsecsElapsed() / 1e6;
        // Read in the first round only, because memory freed by a round may stay with the process
        // and would blur later readings.
        if (round == 0)
            rssLayout = rssKb("VmRSS:");
        writePdf(doc, engineFile);
        const double engine = t.nsecsElapsed() / 1e6;
        rssAfter = std::max(rssAfter, rssKb("VmRSS:"));
        pages = doc.pages.size();
        // Counted afresh in each round; otherwise the three rounds would add up.
        items = 0;
        for (const Page& p : doc.pages)
            items += p.items.size();
        bestEngine = std::min(bestEngine, engine);
        bestLayout = std::min(bestLayout, layout);

        // Copying the texts happens before the second clock starts, so the bare figure is for
        // drawing and writing alone.
        const Bare bare(doc);
        QElapsedTimer b;
        b.start();
        bare.write(bareFile);
        bestBare = std::min(bestBare, b.nsecsElapsed() / 1e6);
    }
    std::printf("rows %d, pages %zu, primitives %zu\n", count, pages, items);
    std::printf("whole production (layout + PDF): %.1f ms (layout %.1f ms)\n", bestEngine, bestLayout);
    std::printf("bare drawing onto QPdfWriter:    %.1f ms\n", bestBare);
    // Above 1 the engine is slower than the bare drawing: 300 ms against 150 ms prints 2.00.
    std::printf("ratio: %.2f\n", bestEngine / bestBare);
    std::printf("resident memory: %ld kB before, %ld kB with the pages laid out (first run), %ld kB at most with the PDF written\n",
                rssBefore, rssLayout, rssAfter);
    std::printf("page model: %zu primitives of %zu bytes plus their texts\n", items, sizeof(Primitive));
    std::printf("PDF: %s\n", qPrintable(engineFile));

    // Line breaking stays linear in the text's length, however long its words.
    QString word;
    word.reserve(1000000);
    // A million digits without a space, so even the mode that breaks at words has to break inside
    // one.
    for (int i = 0; i < 1000000; ++i)
        word += QChar(u'0' + (i * 7) % 10);
    Font font;
    font.pointSize = 7;
    for (const Wrap mode : {Wrap::Words, Wrap::AnyCharacter}) {
        double best = 1e9;
        qsizetype lines = 0;
        for (int round = 0; round < 3; ++round) {
            // A new object for each round, so that no round profits from what an earlier one
            // measured.
            TextMetrics metrics;
            QElapsedTimer t;
            t.start();
            lines = metrics.wrap(metrics.fontIndex(font), word, 13.228, mode).size();
            best = std::min(best, t.nsecsElapsed() / 1e6);
        }
        std::printf("a 1,000,000-character word broken %s into %lld lines of 13.2 mm: %.1f ms\n",
                    mode == Wrap::Words ? "at words" : "anywhere", qlonglong(lines), best);
    }
    return 0;
}
