// Writes a sample report that uses most of the engine (chamber pages with a
// lots grid, two newspaper columns kept by lot, coloured rows, a summary with
// legends and a signature block anchored below them) to look at.
#include "platform/report/MemoryPipeline.h"
#include "platform/report/PdfExport.h"

#include <QApplication>
#include <QPainter>

#include <cstdio>

using namespace r08::platform::report;

namespace {

// Adds a text to the band. Position and size are given in mm and converted here, so callers pass
// plain numbers and not the result of mm(). The reference returned is the element inside the band,
// which lets a caller go on setting it.
Label& label(Band& b, const QString& name, double l, double t, double w, double h, const QString& text,
             double pt = 8, bool bold = false, HAlign align = HAlign::Left)
{
    auto& x = b.add<Label>(name, Box{mm(l), mm(t), mm(w), mm(h)}, text);
    x.font.pointSize = pt;
    x.font.bold = bold;
    x.align = align;
    return x;
}

// Adds a rectangle, also in mm, white with a black outline unless told otherwise. QColor() as an
// argument is Qt's invalid colour, not black or white; callers pass it where a shape is to have no
// colour of its own for the fill or the outline.
Shape& shape(Band& b, const QString& name, double l, double t, double w, double h, QColor fill = Qt::white,
             QColor outline = Qt::black)
{
    auto& s = b.add<Shape>(name, Box{mm(l), mm(t), mm(w), mm(h)});
    s.fill = fill;
    s.outline = outline;
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    // Pages are drawn off screen: no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("sample_report.pdf");

    // The second chamber has an empty MATURACAO and a null closing date, so the sample also shows
    // how blank fields come out.
    MemoryPipeline chambers({"ID", "NUMERO", "CAMARA", "MATURACAO", "FECHAMENTO"},
                            {{1, 1, "Câmara 01 - Resfriamento", "MATURAÇÃO", QDateTime(QDate(2026, 3, 7), QTime(18, 40))},
                             {2, 2, "Câmara 02 - Resfriamento", "", QVariant()}});
    std::vector<QVariantList> rows;
    std::vector<QVariantList> lots;
    // Rows per lot for the two chambers. A zero ends the list of a chamber, so the first has 11
    // lots with 296 rows and the second 2 lots with 21; the totals typed into the summary rows
    // below are these sums and have to change with them.
    const int lotSizes[2][11] = {{24, 31, 18, 40, 22, 35, 27, 19, 33, 21, 26}, {12, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    // Counts on across both chambers: the second one starts at 297.
    int seq = 1;
    for (int c = 0; c < 2; ++c) {
        for (int l = 0; l < 11 && lotSizes[c][l]; ++l) {
            lots.push_back({c + 1, l + 1});
            // The remainders spread the special cases over the rows: multiples of 9 get an
            // anomaly, multiples of 13 a status too long for one line, multiples of 17 the
            // GRAXARIA mark. Row 17 is BR105000119 and marked; row 117 has both the anomaly and
            // the long status.
            for (int i = 0; i < lotSizes[c][l]; ++i, ++seq)
                rows.push_back({c + 1, l + 1, seq, i % 2 ? "A" : "B", "EX", QString("BR%1").arg(105000000 + seq * 7),
                                seq % 9 ? "" : "12,35",
                                seq % 13 ? "UE CHILE CHINA" : "UE CHILE CHINA HONG KONG RÚSSIA ARÁBIA SAUDITA EGITO IRÃ",
                                seq % 17 == 0 ? 1 : 0});
        }
    }
    MemoryPipeline carcasses({"ID", "LOTE", "SEQ", "BANDA", "CLASS", "ANIMAL", "ANOM", "STATUS", "GRAXARIA"}, rows);
    // Carcasses and lots are both tied to the chambers by ID, so a sub-report shows the rows of
    // the chamber being printed.
    carcasses.setMaster(&chambers, "ID", "ID");
    MemoryPipeline lotList({"ID", "LOTE"}, lots);
    lotList.setMaster(&chambers, "ID", "ID");
    MemoryPipeline summaryRows({"CAMARA", "HAB", "STATUS", "ANOM", "TOTAL"},
                               {{"Câmara 01", "EX", "UE,CHILE,CHINA,HONG KONG,RÚSSIA,ARÁBIA SAUDITA", "12,35", 296},
                                {"Câmara 02", "EX", "UE,CHILE", "", 21}});
    MemoryPipeline legend1({"DESCRICAO"}, {{"EX - Exportação"}, {"ME - Mercado interno"}});
    MemoryPipeline legend2({"DESCRICAO"}, {{"UE - União Europeia"}, {"CHILE - Chile"}, {"CHINA - China"}});
    MemoryPipeline legend3({"DESCRICAO"}, {{"12 - Contusão"}, {"35 - Abscesso"}});

    Report report("ppRel", &chambers);
    report.page.landscape = true;

    Band& header = report.addBand(Band::Kind::PageHeader, "ppHeaderBand2", mm(42.333));
    shape(header, "ppShape9", 0, 15.610, 284.3, 26.723);
    shape(header, "ppShape10", 275.432, 35.454, 8.731, 6.615, Qt::lightGray, QColor());
    label(header, "ppLabel11", 179.917, 8.731, 104.511, 5.821, "Mapeamento de Câmaras de Resfriamento", 14, true);
    auto& logo = header.add<Image>("ppImage2", Box{mm(0.529), 0, mm(40.746), mm(15.346)});
    // The image is stretched to its box. The distortion is slight, as 160 x 60 has a ratio of 2.67
    // and the box one of 2.66.
    logo.keepAspect = false;
    // Painted here in one colour, so the sample needs no image file.
    logo.image = QImage(160, 60, QImage::Format_RGB32);
    logo.image.fill(QColor(30, 90, 160));
    label(header, "ppLabel13", 2.381, 17.198, 24.342, 3.44, "Linha Produção:", 8, true, HAlign::Right);
    label(header, "ppLabel22", 275.961, 36.513, 7.112, 4.657, "R08", 11, true, HAlign::Right);

    // A change of NUMERO starts a new chamber on a new page, and the header is printed again on
    // the pages a chamber continues on.
    Group& chamber = report.addGroup("ppGroup2", "NUMERO");
    chamber.newPage = true;
    chamber.reprintHeader = true;
    Band& ch = chamber.header();
    ch.height = mm(17.463);
    // The lots grid can need more room than the 17.463 mm designed, so the band may grow, and the
    // frame ppShape14 has to follow its height to go on enclosing it.
    ch.stretch = true;
    shape(ch, "ppShape11", 0.265, 0, 249.503, 5.556, Qt::lightGray, QColor());
    shape(ch, "ppShape14", 0, 0, 284.3, 17.463, QColor()).followBandHeight = true;
    shape(ch, "ppShape15", 248.973, 0, 35.454, 5.556, Qt::black, QColor());
    label(ch, "ppLabel24", 3.44, 1.058, 11.377, 3.44, "Câmara:", 8, true, HAlign::Right);
    auto& name = ch.add<DBText>("ppDBText20", Box{mm(15.61), mm(1.058), mm(88.106), mm(3.44)}, &chambers, "CAMARA");
    name.font.bold = true;
    auto& mat = ch.add<DBText>("ppDBText19", Box{mm(250.296), mm(1.058), mm(32.279), mm(3.429)}, &chambers, "MATURACAO");
    mat.font.bold = true;
    mat.color = Qt::white;
    mat.align = HAlign::Center;
    label(ch, "ppLabel26", 2.117, 6.35, 26.194, 3.44, "Data Fechamento:", 8, true, HAlign::Right);
    auto& closed = ch.add<DBText>("ppDBText22", Box{mm(29.898), mm(6.35), mm(74.348), mm(3.44)}, &chambers, "FECHAMENTO");
    closed.displayFormat = "dd/mm/yyyy hh:nn";
    closed.font.bold = true;
    label(ch, "ppLabel19", 111.919, 10.319, 33.867, 3.44, "Identificação dos Lotes:", 8, true);
    auto& lotsSub = ch.add<SubReport>("ppSubReport1", Box{mm(146.315), mm(10.054), mm(48.683), mm(3.969)});
    // The grid is filled across its eight columns before it goes to the next line. The 11 lots of
    // the first chamber take two lines, which end at 10.054 + 2 x 3.969 = 17.992 mm and make the
    // header band grow; the 2 lots of the second fit in one.
    lotsSub.fill = SubReport::Fill::Across;
    // The columns start about 5.03 mm apart, the same as their width, so the numbers stand side by
    // side; the last ends at about 44.1 mm, inside the sub-report.
    for (double left : {3.810, 8.842, 13.874, 18.905, 23.937, 28.969, 34.001, 39.032})
        lotsSub.columnLefts.push_back(mm(left));
    lotsSub.columnWidth = mm(5.033);
    lotsSub.report().pipeline = &lotList;
    auto& lotCell = lotsSub.report()
                        .addBand(Band::Kind::Detail, "ppDetailBand1", mm(3.969))
                        .add<DBText>("ppDBText3", Box{mm(0.794), mm(0.265), mm(3.175), mm(3.429)}, &lotList, "LOTE");
    lotCell.font.pointSize = 7;
    lotCell.align = HAlign::Right;
    lotCell.blankWhenZero = true;

    Band& detail = report.addBand(Band::Kind::Detail, "ppDetailBand3", mm(5.027));
    auto& list = detail.add<SubReport>("ppSubReport4", Box{0, 0, mm(284.3), mm(5.027)});
    // The carcass list runs on through two columns. A row is 139.689 mm wide and the second column
    // starts at 145.325 mm, which leaves about 5.6 mm between them.
    list.flow = true;
    list.columnLefts = {0, mm(145.325)};
    list.columnWidth = mm(145.325);
    Report& child = list.report();
    child.pipeline = &carcasses;
    Band& titles = child.addBand(Band::Kind::ColumnHeader, "ppColumnHeaderBand1", mm(8.202));
    // One entry makes a title, a frame and a data cell, so the three stay aligned. Neighbouring
    // frames overlap by about 0.265 mm (the first ends at 6.085, the second starts at 5.821), so
    // their borders fall together instead of forming a double line.
    const struct {
        const char* title;
        const char* field;
        double left, width;
    } cols[] = {{"Lote", "LOTE", 0, 6.085},         {"Seq.", "SEQ", 5.821, 8.202},
                {"Banda", "BANDA", 13.758, 8.202},  {"Habilitação", "CLASS", 21.696, 12.7},
                {"SISBOV", "ANIMAL", 34.128, 21.698}, {"Motivo", "ANOM", 55.562, 14.809},
                {"Conforme Para", "STATUS", 70.106, 69.583}};
    Band& row = child.addBand(Band::Kind::Detail, "ppDetailBand6", mm(2.91));
    // The row grows with a long status, and the frames of all its cells follow the band height, so
    // they stay equally tall.
    row.stretch = true;
    for (const auto& c : cols) {
        shape(titles, QString("title_%1").arg(c.field), c.left, 0, c.width, 8.202);
        label(titles, QString("titleText_%1").arg(c.field), c.left + 0.5, 2.646, c.width - 1, 3, c.title, 7,
              QString(c.title) == "SISBOV", HAlign::Center);
        auto& box = shape(row, QString("box_%1").arg(c.field), c.left, 0, c.width, 2.91);
        box.followBandHeight = true;
        // The frame and the text of the STATUS column get fixed names, because the beforePrint
        // handler below finds them by name. A change here has to be made there too.
        box.name = QString(c.field) == "STATUS" ? "ppShape45" : box.name;
        auto& t = row.add<DBText>(QString(c.field) == "STATUS" ? "ppDBText4" : QString("cell_%1").arg(c.field),
                                  Box{mm(c.left + 0.5), 0, mm(c.width - 1), mm(2.9)}, &carcasses, c.field);
        t.font.pointSize = 7;
        t.align = HAlign::Center;
        // This is the one column whose text may wrap; it is what makes a row higher than 2.91 mm.
        if (QString(c.field) == "STATUS") {
            t.wrap = Wrap::Words;
            t.stretch = true;
        }
    }
    // Colours the status cell before a row is printed: white on red for a marked row, black on
    // white for others. Both cases are set explicitly because the same two elements serve all
    // rows; without the second, row 18 would keep the red of row 17. The handler holds references
    // to the report and the carcasses, so both must live until the export is done.
    row.beforePrint = [&](Band& band) {
        const bool plant = carcasses.value("GRAXARIA").toInt() == 1;
        report.findAs<Shape>("ppShape45")->fill = plant ? Qt::red : Qt::white;
        report.findAs<DBText>("ppDBText4")->color = plant ? Qt::white : Qt::black;
    };
    // Lots are kept in one piece where possible and closed by a footer with their number of rows.
    Group& lot = child.addGroup("ppGroup1", "LOTE");
    lot.keepTogether = true;
    Band& lotFooter = lot.footer();
    lotFooter.height = mm(3.175);
    auto& totals = lotFooter.add<Region>("ppRegionTotalPorLote", Box{0, 0, mm(139.701), mm(3.175)});
    totals.add<Shape>("ppShape5", Box{0, 0, mm(139.701), mm(3.175)});
    totals.add<Label>("ppLabel5", Box{mm(1.323), 0, mm(8.467), mm(3)}, "TOTAL:").font.pointSize = 7;
    auto& count = totals.add<Calc>("ppDBCalc1", Box{mm(11.113), 0, mm(7.144), mm(3)}, Calc::Op::Count);
    // Starts the count again for each lot: the first footer shows 24 and the second 31, not 55.
    count.resetGroup = &lot;
    count.displayFormat = "#,0;-#,0";
    count.align = HAlign::Right;
    count.font.pointSize = 7;

    Band& summary = report.addBand(Band::Kind::Summary, "ppSummaryBand4", mm(11.377));
    // The summary begins on a page of its own. It must be able to grow, since the table and the
    // legends inside it depend on the number of rows.
    summary.newPage = true;
    summary.stretch = true;
    auto& table = summary.add<SubReport>("ppSubReport5", Box{0, mm(3.175), mm(284.3), mm(5.027)});
    Report& t5 = table.report();
    t5.pipeline = &summaryRows;
    Band& tTitle = t5.addBand(Band::Kind::Title, "ppTitleBand1", mm(8.467));
    shape(tTitle, "tt1", 0.265, 0, 55.033, 8.467, Qt::lightGray);
    label(tTitle, "tt1t", 2.646, 2.646, 14.023, 3.4, "Câmara", 8, true);
    shape(tTitle, "tt2", 55.032, 0, 23.02, 8.467, Qt::lightGray);
    label(tTitle, "tt2t", 59.002, 2.646, 15.081, 3.4, "Habilitação", 8, true, HAlign::Center);
    shape(tTitle, "tt3", 77.57, 0, 69.491, 8.467, Qt::lightGray);
    label(tTitle, "tt3t", 80.698, 2.66, 60, 3.4, "Conforme Para", 8, true, HAlign::Center);
    shape(tTitle, "tt4", 188.384, 0, 12.172, 8.467, Qt::lightGray);
    label(tTitle, "tt4t", 191.294, 2.646, 6.615, 3.4, "Total", 8, true, HAlign::Right);
    Band& tRow = t5.addBand(Band::Kind::Detail, "ppDetailBand7", mm(4.498));
    tRow.stretch = true;
    tRow.add<DBText>("ppDBText32", Box{mm(2.646), mm(0.529), mm(50), mm(3.4)}, &summaryRows, "CAMARA");
    tRow.add<DBText>("ppDBText2", Box{mm(56.092), mm(0.529), mm(20.6), mm(3.4)}, &summaryRows, "HAB");
    auto& memo = tRow.add<DBText>("ppDbmStatus", Box{mm(80.698), mm(0.529), mm(67.733), mm(3.4)}, &summaryRows, "STATUS");
    // The entries are separated by commas with hardly a space among them, so the text may break at
    // any character; breaking at words would leave long pieces. The cell then stretches, and the
    // row with it.
    memo.wrap = Wrap::AnyCharacter;
    memo.stretch = true;
    tRow.add<DBText>("ppDBText33", Box{mm(189.177), mm(0.529), mm(10.319), mm(3.4)}, &summaryRows, "TOTAL").align =
        HAlign::Right;
    // Upright rules between the columns, boxes without width whose height follows the band, so
    // they reach the bottom of a row that has grown. The position is part of the name, which keeps
    // the names apart.
    for (double x : {55.033, 77.788, 147.374, 188.649, 200.555})
        tRow.add<Line>(QString("rule%1").arg(x), Box{mm(x), 0, 0, mm(4.498)}, Line::Position::Left).followBandHeight = true;
    // Closes the table with its total and also carries the legends and the signatures, so these
    // come after the last table row.
    Band& s5 = t5.addBand(Band::Kind::Summary, "ppSummaryBand5", mm(68.527));
    s5.stretch = true;
    shape(s5, "ppShape39", 188.384, 0, 12.171, 5.556);
    label(s5, "ppLabel45", 2.646, 1.058, 6.615, 3.44, "Total", 8, true, HAlign::Right);
    // Adds up TOTAL over the summary rows: 296 + 21 = 317.
    auto& sum = s5.add<Calc>("ppDBCalc4", Box{mm(189.177), mm(0.529), mm(10.583), mm(3.175)}, Calc::Op::Sum,
                             &summaryRows, "TOTAL");
    sum.align = HAlign::Right;
    // Links each legend to the one before it; the first has none and keeps its designed place.
    SubReport* previous = nullptr;
    const struct {
        const char* name;
        const char* title;
        MemoryPipeline* data;
        double top;
    } legends[] = {{"ppSubReport6", "Legenda Habilitações", &legend1, 8.996},
                   {"ppSubReport3", "Legenda Conforme Para", &legend2, 16.681},
                   {"ppSubReport2", "Legenda Anomalias", &legend3, 23.824}};
    for (const auto& lg : legends) {
        auto& sub = s5.add<SubReport>(lg.name, Box{0, mm(lg.top), mm(284.3), mm(5.027)});
        // The designed tops are closer than the legends are high. The first takes 6.35 + 2 x 3.969
        // + 0.794 = 15.082 mm from 8.996 on and ends at 24.078, past the 16.681 of the second,
        // which therefore has to be shifted down. The order of the table above is the order of
        // this chain.
        sub.shiftRelativeTo = previous;
        previous = &sub;
        Report& r = sub.report();
        r.pipeline = lg.data;
        // The names of the inner elements start with the name of the sub-report, so the three
        // legends do not use the same name twice.
        Band& title = r.addBand(Band::Kind::Title, QString(lg.name) + "Title", mm(6.35));
        shape(title, QString(lg.name) + "Box", 0.265, 1.058, 107.156, 5.292, Qt::lightGray);
        label(title, QString(lg.name) + "Caption", 2.117, 1.852, 100, 4, lg.title, 9, true);
        Band& line = r.addBand(Band::Kind::Detail, QString(lg.name) + "Row", mm(3.969));
        line.add<DBText>(QString(lg.name) + "Text", Box{mm(2.117), mm(0.265), mm(103.188), mm(3.4)}, lg.data,
                         "DESCRICAO");
        // The left and right edges are drawn row by row and the bottom edge in the summary band,
        // so the frame closes correctly for any number of entries.
        line.add<Line>(QString(lg.name) + "L", Box{mm(0.265), 0, 0, mm(3.969)}, Line::Position::Left);
        line.add<Line>(QString(lg.name) + "R", Box{mm(107.156), 0, 0, mm(3.969)}, Line::Position::Left);
        r.addBand(Band::Kind::Summary, QString(lg.name) + "End", mm(0.794))
            .add<Line>(QString(lg.name) + "B", Box{mm(0.265), 0, mm(107.156), 0});
    }
    auto& sign = s5.add<Region>("ppRegionAssinatura", Box{0, mm(36.778), mm(273.844), mm(22.49)});
    // The legends above vary in height, so the signature block is tied to the bottom and not to a
    // fixed distance from the top.
    sign.anchorBottom = true;
    sign.add<Line>("sign1", Box{mm(8.658), mm(48.418), mm(81.756), 0});
    sign.add<Line>("sign2", Box{mm(185.483), mm(48.409), mm(81.756), 0});
    sign.add<Label>("signCaption1", Box{mm(32.206), mm(50.008), mm(34.629), mm(3.4)}, "Inspetor da Rastreabilidade")
        .align = HAlign::Center;
    sign.add<Label>("signCaption2", Box{mm(206.906), mm(50.007), mm(38.364), mm(3.4)}, "Supervisor da Rastreabilidade")
        .align = HAlign::Center;

    Band& footer = report.addBand(Band::Kind::PageFooter, "ppFooterBand2", mm(7.938));
    footer.add<Line>("ppLine21", Box{0, 0, mm(284.3), 0});
    label(footer, "ppLabel34", 2.117, 0.794, 33.073, 3.4, "TRAVOLIN Software");
    label(footer, "ppLabel40", 183.891, 0.794, 11.769, 3.4, "Emissão:");
    footer.add<SystemValue>("ppSystemVariable2", Box{mm(196.326), mm(0.794), mm(25.95), mm(3.4)},
                            SystemValue::Value::PrintDateTime);
    // The box takes its width from the page caption, whose length depends on the page numbers.
    footer.add<SystemValue>("ppSystemVariable4", Box{mm(271.998), mm(0.794), mm(11.176), mm(3.4)},
                            SystemValue::Value::PageCaption)
        .autoSize = true;

    // Up to here the report was only described. The export lays it out, reads the pipelines and
    // calls the row handler, so everything it refers to has to be alive at this point.
    exportPdf(report, file);
    std::printf("%s\n", qPrintable(file));
    return 0;
}
