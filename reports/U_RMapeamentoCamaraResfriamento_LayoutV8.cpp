/*
 * Builds the version 8 carcass list and opens the summary data while the report prints. One column
 * table drives both the titles in the lot header and the fields in the detail row, so a change to
 * it moves both together. The summary waits for its band's event, which reads the filter of the
 * run prepared last.
 */
#include "reports/ClientDataSetPipeline.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Layout_p.h"

namespace r08::reports {

using namespace layout;

// One wide column; the titles head every lot and every page a lot continues on.
void MapeamentoLayoutV8::buildCarcassList(SubReport& list)
{
    list.columnWidth = mm(290.650);
    Report& r = list.report();
    auto* carcasses = m_carcasses.get();

    // Measures are in millimetres and neighbouring boxes overlap slightly so that their outlines
    // meet: Lote ends at 7.669 where Seq starts at 7.581, and Motivo ends at 174.095 where the
    // hand-placed last column starts at 173.920.
    const auto columns = {
        GridColumn{"Lote", 0.000, 7.669, "Lote", 1.233, 2.646, 4.763, HAlign::Center, false, 0.000, 7.669, "SEQ_LOTE",
                   1.233, 5.115, HAlign::Center},
        GridColumn{"Seq", 7.581, 8.819, "Seq.", 9.436, 2.646, 4.851, HAlign::Center, false, 7.585, 8.643,
                   "SEQUENCIA_ABATE", 8.551, 6.615, HAlign::Center},
        GridColumn{"Banda", 16.046, 9.610, "Banda", 17.281, 2.646, 6.879, HAlign::Center, false, 16.046, 9.525,
                   "BANDA", 17.721, 6.615, HAlign::Center},
        GridColumn{"Habilitacao", 25.392, 14.460, "Habilitação", 26.805, 2.646, 11.644, HAlign::Center, false, 25.400,
                   14.464, "CLASSIFICACAO", 26.642, 11.254, HAlign::Center},
        GridColumn{"Sisbov", 39.767, 32.454, "SISBOV", 51.505, 2.646, 9.260, HAlign::Center, true, 39.764, 32.456,
                   "NUMERO_DIA", 42.586, 25.738, HAlign::Center},
        GridColumn{"Motivo", 71.966, 102.129, "Motivo Desclassificação", 116.860, 2.560, 25.135, HAlign::Center, false,
                   71.966, 102.129, "ANOMALIAS", 74.521, 97.543, HAlign::Center},
    };

    Group& lot = addLotGroup(r, carcasses, 284.516);
    lot.reprintHeader = true;
    Band& titles = lot.header();
    titles.height = mm(9.260);
    addGridTitles(titles, columns, 9.260);
    // MapeamentoRunV8::conformeParaElements() hides this box and its label by these names, so a
    // rename must be made in both places.
    rect(titles, QStringLiteral("ppShape33"), box(173.920, 0, 110.595, 9.260));
    label(titles, QStringLiteral("ppLabel17"), box(218.551, 2.731, 17.727, 3.175), QStringLiteral("Conforme Para"), 7,
          false, HAlign::Center);

    Band& row = r.addBand(Band::Kind::Detail, QStringLiteral("ppDetailBand6"), mm(3.175));
    row.stretch = true;
    addGridRow(row, columns, carcasses);
    addConformeParaCell(row, box(173.920, 0, 106.715, 3.175), box(173.920, 0, 110.596, 3.175),
                        box(175.955, 0, 108.479, 3.175), carcasses);
}

void MapeamentoLayoutV8::addVersionEvents()
{
    // The lambda keeps a plain pointer to this layout, which must therefore outlive the printing
    // of the report.
    m_report->findBand(QStringLiteral("ppSummaryBand4"))->beforePrint = [this](Band&) { ppSummaryBand4BeforePrint(); };
}

// The summary is read at the summary band, with the run's choices.
void MapeamentoLayoutV8::ppSummaryBand4BeforePrint()
{
    m_run.dataSets().openResumo(m_run.filter(), QString());
}

} // namespace r08::reports
