/*
 * Lays out the printed R08 report as a tree of bands, regions and sub-reports, and runs the events
 * that refresh parts of it while pages are produced. create() picks a subclass and calls build(),
 * which adds the parts common to the versions and asks the subclass for the carcass list. Data
 * reaches the fields through pipelines over the run's data sets, and some of those sets are opened
 * only in the events, just before the band that prints them. Events and build() find elements by
 * name, so a name changed in one place must be changed at its lookups too.
 */
#include "reports/U_RMapeamentoCamaraResfriamento_Layout.h"

#include "platform/Error.h"
#include "reports/ClientDataSetPipeline.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Layout_p.h"
#include "session/U_Global_Routines.h"

namespace r08::reports {

namespace layout {

Font font(double pointSize, bool bold)
{
    Font f;
    f.pointSize = pointSize;
    f.bold = bold;
    return f;
}

// Draws one boxed heading per column. Element names are made from the column's key, so "Lote"
// gives ppShapeTituloLote and ppLabelTituloLote; keys must differ within a table or two elements
// would share a name.
void addGridTitles(Band& band, std::initializer_list<GridColumn> columns, double titleBoxHeight)
{
    for (const GridColumn& c : columns) {
        const QString key = QString::fromLatin1(c.key);
        rect(band, QStringLiteral("ppShapeTitulo") + key, box(c.titleBoxLeft, 0, c.titleBoxWidth, titleBoxHeight));
        label(band, QStringLiteral("ppLabelTitulo") + key, box(c.titleLeft, c.titleTop, c.titleWidth, 3.175),
              QString::fromUtf8(c.title), 7, c.titleBold, c.titleAlign);
    }
}

// Draws the cells under addGridTitles() from the same column table, taking the frames' and fields'
// height from the band. The band's height must therefore be set before this call.
void addGridRow(Band& band, std::initializer_list<GridColumn> columns, DataPipeline* pipeline)
{
    // Band heights are held in thousandths of a millimetre while box() takes millimetres, so a
    // band set to mm(2.910) gives 2.91 here.
    const double height = band.height / 1000.0;
    for (const GridColumn& c : columns) {
        // The frame follows the band's height because another cell of the row may stretch it; a
        // fixed frame would end above the bottom of a taller row.
        const QString key = QString::fromLatin1(c.key);
        rect(band, QStringLiteral("ppShapeDados") + key, box(c.rowBoxLeft, 0, c.rowBoxWidth, height))
            .followBandHeight = true;
        field(band, QStringLiteral("ppDBText") + key, box(c.fieldLeft, 0, c.fieldWidth, height), pipeline,
              QString::fromLatin1(c.field), 7, false, c.fieldAlign)
            .minPointSize = kSmallestCodeSize;
    }
}

// Adds the STATUS cell in a region of its own, so frame and text can be hidden together. build()
// looks up ppShape45 and ppDBText4 by name to recolour them for each row, so both names have to
// stay as they are.
void addConformeParaCell(Band& row, Box regionBox, Box cell, Box text, DataPipeline* pipeline)
{
    auto& region = row.add<Region>(QStringLiteral("ppRegionDadosConformePara"), regionBox);
    region.stretch = true;
    rect(region, QStringLiteral("ppShape45"), cell).followBandHeight = true;
    auto& status = field(region, QStringLiteral("ppDBText4"), text, pipeline, QStringLiteral("STATUS"), 7, false,
                         HAlign::Center);
    status.wrap = Wrap::Words;
    status.stretch = true;
}

// Groups the carcass list by SEQ_LOTE and closes each lot with a row holding its count. The frame
// width is passed in because the width of the table depends on the caller's columns.
Group& addLotGroup(Report& list, DataPipeline* pipeline, double frameWidth)
{
    auto& lot = list.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("SEQ_LOTE"), pipeline);
    lot.keepTogether = true;
    lot.outline = QStringLiteral("Lote %1");
    lot.headerBand->name = QStringLiteral("ppGroupHeaderBand1");
    Band& footer = lot.footer();
    footer.name = QStringLiteral("ppGroupFooterBand1");
    footer.height = mm(3.175);
    // Hiding the totals leaves the row empty at its height.
    auto& totals = footer.add<Region>(QStringLiteral("ppRegionTotalPorLote"), box(0, 0, frameWidth, 3.175));
    rect(totals, QStringLiteral("ppShape5"), box(0, 0, frameWidth, 3.175));
    label(totals, QStringLiteral("ppLabel5"), box(1.323, 0, 8.467, 3.175), QStringLiteral("TOTAL:"), 7);
    auto& count = totals.add<Calc>(QStringLiteral("ppDBCalc1"), box(11.113, 0, 7.144, 3.175),
                                           Calc::Op::Count);
    count.font = font(7);
    count.align = HAlign::Right;
    // The part before the semicolon groups thousands and still prints a 0 for zero; the part after
    // it does the same with a minus sign.
    count.displayFormat = QStringLiteral("#,0;-#,0");
    // The count starts again with each lot; without this it would run on through the list. The
    // address is that of the group held by the report, so lot has to remain a reference and not
    // become a local copy.
    count.resetGroup = &lot;
    return lot;
}

} // namespace layout

using namespace layout;

namespace {

const QColor kSilver(192, 192, 192);

// Returns the line by reference so that callers can set followBandHeight in the same statement.
Line& rule(Band& band, const QString& name, Box where, Line::Position position)
{
    auto& l = band.add<Line>(name, where, position);
    l.widthPt = 0.75;
    return l;
}

// A legend of codes: a titled box listing DESCRICAO, closed by a rule.
SubReport& addLegend(Band& band, const char* name, double top, const char* childName,
                     DataPipeline* pipeline, const QString& title, const char* titleBand,
                     double titleBandHeight, double boxTop, double titleTop, const char* detailBand,
                     const char* summaryBand)
{
    // The sub-report's name also ends the names of the elements inside it, which keeps the legends
    // apart: ppSubReport6 yields ppShapeTituloppSubReport6.
    const QString n = QString::fromLatin1(name);
    auto& sub = band.add<SubReport>(n, box(0, top, 284.300, 5.027));
    // Title box and closing rule belong to the child report, so a legend without rows leaves out
    // these as well and not just its lines.
    sub.skipWhenEmpty = true;
    sub.outline = title;
    Report& child = sub.report();
    child.name = QString::fromLatin1(childName);
    child.pipeline = pipeline;

    Band& titles = child.addBand(Band::Kind::Title, QString::fromLatin1(titleBand), mm(titleBandHeight));
    rect(titles, QStringLiteral("ppShapeTitulo") + n, box(0.265, boxTop, 107.156, 5.292), kSilver);
    label(titles, QStringLiteral("ppLabelTitulo") + n, box(2.117, titleTop, 103.188, 3.969), title, 9, true);

    Band& row = child.addBand(Band::Kind::Detail, QString::fromLatin1(detailBand), mm(3.969));
    field(row, QStringLiteral("ppDBTextDescricao") + n, box(2.117, 0.265, 103.188, 3.440), pipeline,
          QStringLiteral("DESCRICAO"), 8);
    // Both sides are left-edge lines in boxes of zero width, so the box's left value alone sets
    // where they stand: 0.265 and 107.156.
    rule(row, QStringLiteral("ppLineEsquerda") + n, box(0.265, 0, 0, 3.969), Line::Position::Left)
        .followBandHeight = true;
    rule(row, QStringLiteral("ppLineDireita") + n, box(107.156, 0, 0, 3.969), Line::Position::Left)
        .followBandHeight = true;

    Band& end = child.addBand(Band::Kind::Summary, QString::fromLatin1(summaryBand), mm(0.794));
    rule(end, QStringLiteral("ppLineFim") + n, box(0.265, 0, 107.156, 0.794), Line::Position::Top);
    return sub;
}

} // namespace

// Only wires the pipelines to the run's data sets; the bands come later from build(). The run is
// kept by reference and has to outlive the layout.
MapeamentoLayout::MapeamentoLayout(MapeamentoRun& run)
    : m_run(run)
    , m_report(std::make_unique<Report>(QStringLiteral("ppRel")))
{
    MapeamentoDataSets& ds = run.dataSets();
    m_chambers = std::make_unique<ClientDataSetPipeline>(ds.cds_Relatorio);
    m_carcasses = std::make_unique<ClientDataSetPipeline>(ds.cds_classificado);
    m_qualificationLegend = std::make_unique<ClientDataSetPipeline>(ds.cds_Legenda);
    m_summary = std::make_unique<ClientDataSetPipeline>(ds.cds_Resumo);
    m_lotsOfChamber = std::make_unique<ClientDataSetPipeline>(ds.cds_lotes);
    m_anomalyLegend = std::make_unique<ClientDataSetPipeline>(ds.cds_LegendaAnomalias);
    m_conformingLegend = std::make_unique<ClientDataSetPipeline>(ds.cds_ConformePara);
}

// Defined here because the header only forward-declares ClientDataSetPipeline, and destroying the
// unique_ptr members needs the complete type.
MapeamentoLayout::~MapeamentoLayout() = default;

// Version 8 gets its own layout and every other number falls to the version 6 layout, so a new
// version needs its own branch here.
std::unique_ptr<MapeamentoLayout> MapeamentoLayout::create(MapeamentoRun& run)
{
    std::unique_ptr<MapeamentoLayout> layout;
    if (run.version() == 8)
        layout = std::make_unique<MapeamentoLayoutV8>(run);
    else
        layout = std::make_unique<MapeamentoLayoutV6>(run);
    // Called after construction and not from the base constructor, because build() calls
    // buildCarcassList(), which is pure virtual until the subclass object exists.
    layout->build();
    return layout;
}

// Adds every band to m_report, so it may run only once per object; a second call would add them
// all again under the same names.
void MapeamentoLayout::build()
{
    Report& r = *m_report;
    r.pipeline = m_chambers.get();
    r.page.paperWidth = mm(210);
    r.page.paperHeight = mm(297);
    r.page.landscape = true;
    // Landscape makes the 297 mm side the width. Less two margins of 6.35 mm this leaves 284.3 mm,
    // the width of the full-width boxes below; a changed margin means changing those too.
    r.page.marginLeft = r.page.marginTop = r.page.marginRight = r.page.marginBottom = mm(6.35);
    r.page.documentName = QStringLiteral("Report");
    // The handlers capture this, so they are valid only as long as this object lives; it owns the
    // report that calls them.
    r.beforePrint = [this](Report&) { ppRelBeforePrint(); };
    auto* chambers = m_chambers.get();

    // Page header: logo, title, report code and the run's filters.
    Band& header = r.addBand(Band::Kind::PageHeader, QStringLiteral("ppHeaderBand2"), mm(42.333));
    header.beforePrint = [this](Band&) { ppHeaderBand2BeforePrint(); };
    // The frame starts under the logo at 15.610 and is 26.723 high, so it ends at 42.333, exactly
    // the band's height.
    rect(header, QStringLiteral("ppShape9"), box(0, 15.610, 284.300, 26.723));
    rect(header, QStringLiteral("ppShape10"), box(275.432, 35.454, 8.731, 6.615), kSilver, QColor());
    label(header, QStringLiteral("ppLabel11"), box(179.917, 8.731, 104.511, 5.821),
          QStringLiteral("Mapeamento de Câmaras de Resfriamento"), 14, true);
    // No picture is set here; ppRelBeforePrint() loads it. With keepAspect off the picture fills
    // the whole box and is distorted if its proportions differ from 40.746 by 15.346.
    auto& logo = header.add<Image>(QStringLiteral("ppImage2"), box(0.529, 0, 40.746, 15.346));
    logo.stretch = true;
    logo.keepAspect = false;
    logo.center = true;
    label(header, QStringLiteral("ppLabel13"), box(2.381, 17.198, 24.342, 3.440), QStringLiteral("Linha Produção:"), 8,
          true, HAlign::Right);
    label(header, QStringLiteral("ppLabel14"), box(3.440, 20.902, 23.283, 3.440), QStringLiteral("Data do Abate:"), 8,
          true, HAlign::Right);
    field(header, QStringLiteral("ppDBText5"), box(27.516, 17.198, 108.479, 3.175), chambers,
          QStringLiteral("DESCRICAO_LINHA"), 8);
    field(header, QStringLiteral("ppDBText8"), box(27.516, 20.902, 42.069, 3.175), chambers,
          QStringLiteral("DATA_ABATE"), 8);
    field(header, QStringLiteral("ppDBText18"), box(166.423, 38.100, 106.892, 3.175), chambers,
          QStringLiteral("SIF"), 8, false, HAlign::Right);
    label(header, QStringLiteral("ppLabel22"), box(275.961, 36.513, 7.112, 4.657), QStringLiteral("R08"), 11, true,
          HAlign::Right);
    label(header, QStringLiteral("ppLabel3"), box(14.023, 32.015, 12.700, 3.387), QStringLiteral("Câmara:"), 8, true,
          HAlign::Right);
    // Despite its prefix this is a data field and not a label: its text comes from the chamber
    // row, while pplblProcedencia and pplblLote are filled from the run.
    field(header, QStringLiteral("pplblCamara"), box(27.517, 32.015, 159.015, 3.175), chambers,
          QStringLiteral("DESCRICAOFILTROCAMARA"), 8);
    label(header, QStringLiteral("ppLabel4"), box(5.821, 24.606, 20.902, 3.387), QStringLiteral("Habilitação:"), 8,
          true, HAlign::Right);
    // The caption is empty until ppRelBeforePrint() sets the run's filter text; autoSize is on
    // because the length of that text is not known here.
    label(header, QStringLiteral("pplblProcedencia"), box(27.517, 24.606, 49.213, 3.175), QString(), 8).autoSize = true;
    label(header, QStringLiteral("ppLabel6"), box(5.821, 28.310, 20.902, 3.387), QStringLiteral("Lote:"), 8, true,
          HAlign::Right);
    label(header, QStringLiteral("pplblLote"), box(27.517, 28.310, 158.750, 3.175), QString(), 8).autoSize = true;

    // Chamber header, on a page of its own and again on every page it continues.
    Group& chamber = r.addGroup(QStringLiteral("ppGroup2"), QStringLiteral("NUMERO_CAMARA"), chambers);
    // The page header event loads the lots of the chamber row current at that moment. Starting
    // each chamber on a new page keeps that list matched to the chamber named in this header.
    chamber.newPage = true;
    chamber.reprintHeader = true;
    chamber.outline = QStringLiteral("%1");
    // The outline shows CAMARA, while the group itself breaks on NUMERO_CAMARA.
    chamber.outlineField = QStringLiteral("CAMARA");
    chamber.footerBand->name = QStringLiteral("ppGroupFooterBand2");
    chamber.footerBand->visible = false;
    Band& ch = chamber.header();
    ch.name = QStringLiteral("ppGroupHeaderBand2");
    ch.height = mm(17.463);
    // One row of lots ends at 10.054 + 3.969 = 14.023 mm, but a second ends at 17.992, below the
    // band's 17.463. More than eight lots therefore need the band to grow, and the frame ppShape14
    // follows it.
    ch.stretch = true;
    rect(ch, QStringLiteral("ppShape11"), box(0.265, 0, 249.503, 5.556), kSilver, QColor());
    // The empty fill colour keeps the frame open, so the silver bar added before it stays visible.
    rect(ch, QStringLiteral("ppShape14"), box(0, 0, 284.300, 17.463), QColor()).followBandHeight = true;
    // Black ground for the white DESC_MATURACAO text; changing one colour without the other can
    // make the text vanish.
    rect(ch, QStringLiteral("ppShape15"), box(248.973, 0, 35.454, 5.556), Qt::black, QColor());
    label(ch, QStringLiteral("ppLabel24"), box(3.440, 1.058, 11.377, 3.440), QStringLiteral("Câmara:"), 8, true,
          HAlign::Right);
    label(ch, QStringLiteral("ppLabel26"), box(2.117, 6.350, 26.194, 3.440), QStringLiteral("Data Fechamento:"), 8,
          true, HAlign::Right);
    field(ch, QStringLiteral("ppDBText19"), box(250.296, 1.058, 32.279, 3.429), chambers,
          QStringLiteral("DESC_MATURACAO"), 8, true, HAlign::Center)
        .color = Qt::white;
    field(ch, QStringLiteral("ppDBText20"), box(15.610, 1.058, 88.106, 3.440), chambers, QStringLiteral("CAMARA"), 8,
          true);
    field(ch, QStringLiteral("ppDBText22"), box(29.898, 6.350, 74.348, 3.440), chambers,
          QStringLiteral("DATA_FECHAMENTO_CAMARA"), 8, true)
        .displayFormat = QStringLiteral("dd/mm/yyyy hh:nn");
    // Left blank here: ppRelBeforePrint() chooses between the wording for half carcasses and the
    // one for whole carcasses.
    label(ch, QStringLiteral("ppLabel18"), box(111.919, 6.350, 52.123, 3.704), QString(), 8, true);
    // This total is read from the carcass data set, not from the chamber row that feeds the other
    // fields of this header, so it depends on the row on which the carcass list stands.
    field(ch, QStringLiteral("ppDBText17"), box(161.132, 6.350, 14.288, 3.429), m_carcasses.get(),
          QStringLiteral("TOTAL_CAMARA"), 8, false, HAlign::Right)
        .blankWhenZero = true;
    label(ch, QStringLiteral("ppLabel19"), box(111.919, 10.319, 33.867, 3.440),
          QStringLiteral("Identificação dos Lotes:"), 8, true);
    auto& lots = ch.add<SubReport>(QStringLiteral("ppSubReport1"), box(146.315, 10.054, 48.683, 3.969));
    lots.fill = SubReport::Fill::Across;
    // Eight cells about 5.03 mm apart, filled from left to right; a ninth lot opens a second row.
    // The last cell ends at 39.032 + 5.033 = 44.065, inside the sub-report's 48.683.
    for (double left : {3.810, 8.842, 13.874, 18.905, 23.937, 28.969, 34.001, 39.032})
        lots.columnLefts.push_back(mm(left));
    lots.columnWidth = mm(5.033);
    lots.report().name = QStringLiteral("ppChildReport1");
    lots.report().pipeline = m_lotsOfChamber.get();
    Band& lotCell = lots.report().addBand(Band::Kind::Detail, QStringLiteral("ppDetailBand1"), mm(3.969));
    // Its box reaches the cell's left edge, right edge kept: four digits fit.
    auto& lotNumber = field(lotCell, QStringLiteral("ppDBText3"), box(0, 0.265, 3.969, 3.429),
                            m_lotsOfChamber.get(), QStringLiteral("LOTE"), 7, false, HAlign::Right);
    lotNumber.blankWhenZero = true;
    lotNumber.minPointSize = kSmallestCodeSize;

    // The carcass list of each chamber row.
    Band& detail = r.addBand(Band::Kind::Detail, QStringLiteral("ppDetailBand3"), mm(5.027));
    detail.stretch = true;
    auto& carcasses = detail.add<SubReport>(QStringLiteral("ppSubReport4"), box(0, 0, 284.300, 5.027));
    carcasses.flow = true;
    // A chamber without carcass rows prints no titles over an empty list.
    carcasses.skipWhenEmpty = true;
    carcasses.report().name = QStringLiteral("ppChildReport4");
    carcasses.report().pipeline = m_carcasses.get();
    // Whatever the version, the list must contain a band ppDetailBand6, a shape ppShape45 and a
    // data text ppDBText4: the next lines look them up by name and rely on finding them.
    buildCarcassList(carcasses);
    carcasses.report().findBand(QStringLiteral("ppDetailBand6"))->beforePrint = [this](Band&) {
        ppDetailBand6BeforePrint();
    };
    // Kept as pointers so that the event does not search by name for each carcass. The report owns
    // both elements.
    m_rowStatusBox = carcasses.report().findAs<Shape>(QStringLiteral("ppShape45"));
    m_rowStatusText = carcasses.report().findAs<DBText>(QStringLiteral("ppDBText4"));

    // Summary: the table per chamber and qualification, totals, legends, signatures.
    Band& summary = r.addBand(Band::Kind::Summary, QStringLiteral("ppSummaryBand4"), mm(11.377));
    summary.stretch = true;
    summary.newPage = true;
    auto& table = summary.add<SubReport>(QStringLiteral("ppSubReport5"), box(0, 3.175, 284.300, 5.027));
    table.flow = true;
    table.outline = QStringLiteral("Resumo");
    Report& t = table.report();
    t.name = QStringLiteral("ppChildReport5");
    t.pipeline = m_summary.get();
    auto* resumo = m_summary.get();

    Band& titles = t.addBand(Band::Kind::Title, QStringLiteral("ppTitleBand1"), mm(8.467));
    // One heading of the table: boxLeft and boxWidth place the silver box, left and width the text
    // in it. Box edges go with the column rules of the row below: "Motivo" ends at 147.109 +
    // 41.540 = 188.649, where the fourth rule stands.
    struct Title {
        const char* key;
        double boxLeft, boxWidth;
        const char* text;
        double left, width;
        HAlign align;
    };
    const auto title = [&](const Title& c) {
        // Keys are plain ASCII, but the captions contain accented letters and are converted from
        // UTF-8 below.
        const QString key = QString::fromLatin1(c.key);
        rect(titles, QStringLiteral("ppShapeResumo") + key, box(c.boxLeft, 0, c.boxWidth, 8.467), kSilver);
        label(titles, QStringLiteral("ppLabelResumo") + key, box(c.left, 2.646, c.width, 3.440),
              QString::fromUtf8(c.text), 8, true, c.align);
    };
    title({"Camara", 0.265, 55.033, "Câmara", 2.646, 14.023, HAlign::Left});
    title({"Habilitacao", 55.032, 23.020, "Habilitação", 59.002, 15.081, HAlign::Center});
    // A region of its own, so one setVisible() call hides the box and its label together.
    auto& titleConforme = titles.add<Region>(QStringLiteral("ppRegionResumoConformePara"), box(77.570, 0, 69.491, 8.467));
    rect(titleConforme, QStringLiteral("ppShape3"), box(77.570, 0, 69.491, 8.467), kSilver);
    label(titleConforme, QStringLiteral("ppLabel1"), box(80.698, 2.660, 21.431, 3.440), QStringLiteral("Conforme Para"),
          8, true, HAlign::Center);
    title({"Motivo", 147.109, 41.540, "Motivo Desclassificação", 148.961, 36.513, HAlign::Center});
    title({"Total", 188.384, 12.172, "Total", 191.294, 6.615, HAlign::Right});
    title({"Desclassificados", 200.290, 35.719, "Desclassificadas Abate", 201.877, 33.073, HAlign::Left});
    title({"Classificados", 235.744, 38.100, "Habilitadas p/ Exportação", 237.067, 35.454, HAlign::Left});

    Band& row = t.addBand(Band::Kind::Detail, QStringLiteral("ppDetailBand7"), mm(4.498));
    row.stretch = true;
    field(row, QStringLiteral("ppDBText32"), box(2.646, 0.529, 50.006, 3.175), resumo, QStringLiteral("CAMARA"), 8);
    field(row, QStringLiteral("ppDBText2"), box(56.092, 0.529, 20.638, 3.175), resumo,
          QStringLiteral("classificacao_rastreabilidade"), 8);
    // The rules at 77.788 and 147.374 belong to the row and not to this region, so hiding the
    // region leaves the column's sides in print.
    auto& statusRegion = row.add<Region>(QStringLiteral("ppRegionResumoDadosConformePara"),
                                         box(80.698, 0.529, 67.733, 3.175));
    statusRegion.stretch = true;
    // Lines break before the column's rule at 147.374 mm, not across it.
    auto& status = field(statusRegion, QStringLiteral("ppDbmStatus"), box(80.698, 0.529, 66.146, 3.175), resumo,
                         QStringLiteral("STATUS"), 8);
    // The field ends at 80.698 + 66.146 = 146.844, short of that rule. Breaking at any character
    // keeps even a long text without blanks inside it.
    status.wrap = Wrap::AnyCharacter;
    status.stretch = true;
    auto& anomalies = field(row, QStringLiteral("ppDbmAnomalias"), box(149.490, 0.529, 37.571, 3.175), resumo,
                            QStringLiteral("ANOMALIAS"), 8);
    anomalies.wrap = Wrap::AnyCharacter;
    anomalies.stretch = true;
    field(row, QStringLiteral("ppDBText33"), box(189.177, 0.529, 10.319, 3.175), resumo, QStringLiteral("TOTAL_CAMARA"),
          8, false, HAlign::Right);
    field(row, QStringLiteral("ppDBText34"), box(202.936, 0.529, 32.015, 3.175), resumo,
          QStringLiteral("DESCLASSIFICADOS"), 8, false, HAlign::Right);
    field(row, QStringLiteral("ppDBText35"), box(239.978, 0.529, 32.544, 3.175), resumo, QStringLiteral("CLASSIFICADOS"),
          8, false, HAlign::Right);
    int n = 0;
    // The counter names the rules ppLineResumo1 to ppLineResumo7 from left to right. They follow
    // the band because STATUS and ANOMALIAS can both make the row taller.
    for (double x : {55.033, 77.788, 147.374, 188.649, 200.555, 235.744, 273.580})
        rule(row, QStringLiteral("ppLineResumo%1").arg(++n), box(x, 0, 0, 4.498), Line::Position::Left)
            .followBandHeight = true;

    // This height is only the starting value: ppSummaryBand5BeforePrint() sets it again from
    // whether the signatures are shown. The same 68.527 stands there, and both must be changed
    // together.
    Band& totals = t.addBand(Band::Kind::Summary, QStringLiteral("ppSummaryBand5"), mm(68.527));
    totals.stretch = true;
    // The totals row stays with the table's last row; each legend and the
    // signatures move on only when they do not fit the page.
    totals.canBreak = true;
    totals.keepWithLastRow = true;
    totals.beforePrint = [this](Band&) { ppSummaryBand5BeforePrint(); };
    rect(totals, QStringLiteral("ppShape38"), box(0.265, 0, 55.033, 5.556));
    rect(totals, QStringLiteral("ppShape1"), box(55.033, 0, 23.019, 5.556));
    // Without the "Conforme Para" column its cell stays blank, and the row closed.
    rect(totals, QStringLiteral("ppShapeTotalVazioConformePara"), box(77.788, 0, 69.396, 5.556));
    auto& totalConforme = totals.add<Region>(QStringLiteral("ppRegionResumoTotalConformePara"),
                                             box(77.788, 0, 69.396, 5.556));
    rect(totalConforme, QStringLiteral("ppShape4"), box(77.788, 0, 69.396, 5.556));
    rect(totals, QStringLiteral("ppShape13"), box(147.109, 0, 41.540, 5.556));
    rect(totals, QStringLiteral("ppShape39"), box(188.384, 0, 12.171, 5.556));
    rect(totals, QStringLiteral("ppShape40"), box(200.290, 0, 35.719, 5.556));
    rect(totals, QStringLiteral("ppShape41"), box(235.744, 0, 38.100, 5.556));
    label(totals, QStringLiteral("ppLabel45"), box(2.646, 1.058, 6.615, 3.440), QStringLiteral("Total"), 8, true,
          HAlign::Right);
    // Unlike the count per lot, these sums have no resetGroup, so they run over all rows of the
    // table.
    const auto sum = [&](const char* name, double left, double width, const char* fieldName) {
        auto& c = totals.add<Calc>(QString::fromLatin1(name), box(left, 0.529, width, 3.175), Calc::Op::Sum, resumo,
                                   QString::fromLatin1(fieldName));
        c.font = font(8);
        c.align = HAlign::Right;
    };
    sum("ppDBCalc4", 189.177, 10.583, "TOTAL_CAMARA");
    // The right edge matches the column above: 203.200 + 31.750 = 234.950 here, and 202.936 +
    // 32.015 = 234.951 in the row, so the digits line up.
    sum("ppDBCalc5", 203.200, 31.750, "DESCLASSIFICADOS");
    sum("ppDBCalc6", 239.713, 32.808, "CLASSIFICADOS");

    SubReport& habilitacoes =
        addLegend(totals, "ppSubReport6", 8.996, "ppChildReport6", m_qualificationLegend.get(),
                  QStringLiteral("Legenda Habilitações"), "ppTitleBand4", 6.350, 1.058, 1.852, "ppDetailBand8",
                  "ppSummaryBand1");
    // The title box sits lower than in the other two legends, 3.178 mm from the top of its band
    // instead of 1.058, hence the taller title band.
    SubReport& conforme =
        addLegend(totals, "ppSubReport3", 16.681, "ppChildReport3", m_conformingLegend.get(),
                  QStringLiteral("Legenda Conforme Para"), "ppTitleBand3", 8.731, 3.178, 3.972, "ppDetailBand4",
                  "ppSummaryBand3");
    SubReport& anomalias =
        addLegend(totals, "ppSubReport2", 23.824, "ppChildReport2", m_anomalyLegend.get(),
                  QStringLiteral("Legenda Anomalias"), "ppTitleBand2", 6.350, 1.058, 1.852, "ppDetailBand2",
                  "ppSummaryBand2");
    // The tops given above are only 7.685 mm apart for the first two legends, while one with a
    // single row already takes 6.350 + 3.969 + 0.794 = 11.113. Each legend is therefore placed
    // relative to the one before it, and the chain must follow their order on the page.
    conforme.shiftRelativeTo = &habilitacoes;
    anomalias.shiftRelativeTo = &conforme;

    auto& signatures = totals.add<Region>(QStringLiteral("ppRegionAssinatura"), box(0, 36.778, 273.844, 22.490));
    // Tied to the bottom of the band, so the block moves down when growing legends stretch the
    // band.
    signatures.anchorBottom = true;
    // Positions inside a region count from the band and not from the region: the lines at about
    // 48.4 lie within the block, which runs from 36.778 to 59.268.
    const auto signLine = [&](const char* name, double left, double top) {
        auto& l = signatures.add<Line>(QString::fromLatin1(name), box(left, top, 81.756, 0), Line::Position::Top);
        l.widthPt = 0.75;
    };
    signLine("ppLineInspetor", 8.658, 48.418);
    signLine("ppLineSupervisor", 185.483, 48.409);
    label(signatures, QStringLiteral("ppLabelInspetor"), box(32.206, 50.008, 34.629, 3.440),
          QStringLiteral("Inspetor da Rastreabilidade"), 8, false, HAlign::Center);
    label(signatures, QStringLiteral("ppLabelSupervisor"), box(206.906, 50.007, 38.364, 3.440),
          QStringLiteral("Supervisor da Rastreabilidade"), 8, false, HAlign::Center);

    // Page footer.
    Band& footer = r.addBand(Band::Kind::PageFooter, QStringLiteral("ppFooterBand2"), mm(7.938));
    rule(footer, QStringLiteral("ppLine21"), box(0, 0, 284.300, 0), Line::Position::Top);
    label(footer, QStringLiteral("ppLabel34"), box(2.117, 0.794, 33.073, 3.440), QStringLiteral("TRAVOLIN Software"), 8);
    label(footer, QStringLiteral("ppLabel37"), box(61.389, 0.794, 10.541, 3.440), QStringLiteral("Usuário:"), 8, false,
          HAlign::Right);
    field(footer, QStringLiteral("ppDBText31"), box(73.561, 0.794, 47.890, 3.440), chambers, QStringLiteral("USUARIO"),
          8);
    // showEmissionDate() finds this caption and the date beside it by name and shows or hides them
    // as a pair.
    label(footer, QStringLiteral("ppLabel40"), box(183.891, 0.794, 11.769, 3.440), QStringLiteral("Emissão:"), 8);
    auto& emitted = footer.add<SystemValue>(QStringLiteral("ppSystemVariable2"), box(196.326, 0.794, 25.950, 3.440),
                                            SystemValue::Value::PrintDateTime);
    emitted.font = font(8);
    auto& pageCaption = footer.add<SystemValue>(QStringLiteral("ppSystemVariable4"),
                                                box(271.998, 0.794, 11.176, 3.440), SystemValue::Value::PageCaption);
    pageCaption.font = font(8);
    pageCaption.autoSize = true;

    // Comes last, so that a version's override finds the whole layout already in place.
    addVersionEvents();
}

// Elements are searched before bands, so if both had the same name the element would be the one
// changed. An unknown name throws instead of being ignored, which would leave the part printing as
// before.
void MapeamentoLayout::setVisible(const QString& elementName, bool visible)
{
    if (auto* element = m_report->find(elementName)) {
        element->visible = visible;
        return;
    }
    if (auto* band = m_report->findBand(elementName)) {
        band->visible = visible;
        return;
    }
    throw Error(QStringLiteral("O relatório não tem o elemento %1.").arg(elementName));
}

void MapeamentoLayout::ppRelBeforePrint()
{
    m_run.sheets().productionStarted();
    auto* logo = m_report->findAs<Image>(QStringLiteral("ppImage2"));
    // A hidden logo is not read and leaves the tag at 0, so a later printing that shows it still
    // loads it. The tag is tested rather than the picture, because an empty picture would
    // otherwise be requested again each time.
    if (logo->visible && m_imageTag == 0) {
        logo->image = m_run.companyLogo();
        m_imageTag = 1;
    }
    m_report->findAs<Label>(QStringLiteral("pplblProcedencia"))->caption = m_run.listaProcedenciaFiltro;
    m_report->findAs<Label>(QStringLiteral("pplblLote"))->caption = m_run.listaLoteFiltro;
    // Only the wording changes here; the number printed beside it is whatever TOTAL_CAMARA holds.
    m_report->findAs<Label>(QStringLiteral("ppLabel18"))->caption =
        m_run.considerar_carcaca_A_AB != 0 ? QStringLiteral("Total de Meias Carcaças na Câmara:")
                                            : QStringLiteral("Total de Carcaças na Câmara:");
}

// Line and slaughter date come from the chamber row, the two filter flags from the run. When it
// returns false the filter has not been touched, so callers must not use it.
bool MapeamentoLayout::currentChamberFilter(RunFilter& filter) const
{
    const platform::data::ClientDataSet& chambers = m_run.dataSets().cds_Relatorio;
    if (!chambers.isOpen() || chambers.isEmpty())
        return false;
    filter.lineId = chambers.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat();
    filter.slaughterDate = chambers.fieldByName(QStringLiteral("DATA_ABATE")).asDate();
    filter.filtrarProcedencia = m_run.filtrarProcedencia;
    filter.filtrarLote = m_run.filtrarLote;
    return true;
}

// Without a chamber row the lots data set stays as it was. The chamber's id is passed separately
// because currentChamberFilter() does not put it in the filter.
void MapeamentoLayout::openLotsOfCurrentChamber()
{
    RunFilter filter;
    if (!currentChamberFilter(filter))
        return;
    const platform::data::ClientDataSet& chambers = m_run.dataSets().cds_Relatorio;
    m_run.dataSets().openLotes(chambers.fieldByName(QStringLiteral("ID_CAMARA")).asFloat(), filter);
}

void MapeamentoLayout::showEmissionDate()
{
    m_report->find(QStringLiteral("ppLabel40"))->visible = m_run.ImprimiDataEmissao;
    m_report->find(QStringLiteral("ppSystemVariable2"))->visible = m_run.ImprimiDataEmissao;
}

// Runs before the chamber header of the same page prints, which is when that header's list of lots
// has to be loaded.
void MapeamentoLayout::ppHeaderBand2BeforePrint()
{
    openLotsOfCurrentChamber();
    showEmissionDate();
}

void MapeamentoLayout::ppDetailBand6BeforePrint()
{
    const platform::data::ClientDataSet& carcasses = m_run.dataSets().cds_classificado;
    // A data set without this column gives a negative index and is treated like a null, so its
    // rows print black on white.
    const int column = carcasses.fieldIndex(QStringLiteral("GRAXARIA"));
    const QVariant graxaria = column < 0 ? QVariant() : carcasses.currentValue(column);
    // A null counts as 0; rendering-plant rows print white on red.
    const bool renderingPlant = !graxaria.isNull() && graxaria.toDouble() == 1.0;
    // Both colours are set on every row, since the same two elements serve the whole list;
    // otherwise the row after a red one would stay red.
    m_rowStatusBox->fill = renderingPlant ? QColor(Qt::red) : QColor(Qt::white);
    m_rowStatusText->color = renderingPlant ? QColor(Qt::white) : QColor(Qt::black);
    m_run.sheets().carcassRowPrinted();
}

void MapeamentoLayout::ppSummaryBand5BeforePrint()
{
    // Without the signature block the band ends with the legends: the space
    // kept for the block would otherwise go on a page of its own when the
    // legends fill the page.
    Band* band = m_report->findBand(QStringLiteral("ppSummaryBand5"));
    const bool signatures = m_report->find(QStringLiteral("ppRegionAssinatura"))->visible;
    // The short form ends at the bottom of the last legend's designed box, 23.824 + 5.027 = 28.851
    // mm, and the band stretches from there. Both cases assign the height, so nothing remains from
    // an earlier printing.
    band->height = signatures ? mm(68.527) : m_report->find(QStringLiteral("ppSubReport2"))->box.bottom();
    m_run.sheets().summaryPrinted();
    // The legends in this band read the data sets opened here, so this must happen before the band
    // prints them. Keep the order: the keys are filled first, then the legends are opened.
    m_run.dataSets().FillLegendKeys();
    m_run.dataSets().openLegends();
}

} // namespace r08::reports
