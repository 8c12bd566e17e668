/*
 * Supplies what version 6 adds to the shared layout: the form of its carcass list and a page
 * header event that reads the carcasses again. The base build() calls buildCarcassList() once, and
 * a single column table there feeds both headings and cells. While printing, the event reloads the
 * lots and then the carcasses for the chamber row on which the run's data set stands.
 */
#include "reports/ClientDataSetPipeline.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Layout_p.h"

namespace r08::reports {

using namespace layout;

// Two newspaper columns, titles at the top of each column.
void MapeamentoLayoutV6::buildCarcassList(SubReport& list)
{
    // The table is 139.701 mm wide, so 5.624 mm of each column stays free as a gap.
    list.columnLefts = {0, mm(145.325)};
    list.columnWidth = mm(145.325);
    Report& r = list.report();
    auto* carcasses = m_carcasses.get();

    Band& titles = r.addBand(Band::Kind::ColumnHeader, QStringLiteral("ppColumnHeaderBand1"), mm(8.202));
    const auto columns = {
        GridColumn{"Lote", 0.000, 6.085, "Lote", 0.529, 2.646, 4.763, HAlign::Right, false, 0.000, 6.085, "SEQ_LOTE",
                   0.529, 4.763, HAlign::Right},
        GridColumn{"Seq", 5.821, 8.202, "Seq.", 6.615, 2.646, 6.615, HAlign::Right, false, 5.821, 8.202,
                   "SEQUENCIA_ABATE", 6.615, 6.615, HAlign::Right},
        GridColumn{"Banda", 13.758, 8.202, "Banda", 14.288, 2.646, 7.144, HAlign::Right, false, 13.758, 8.202, "BANDA",
                   14.553, 6.615, HAlign::Right},
        GridColumn{"Habilitacao", 21.696, 12.700, "Habilitação", 22.224, 2.646, 11.644, HAlign::Center, false, 21.696,
                   12.697, "CLASSIFICACAO", 24.530, 7.558, HAlign::Left},
        GridColumn{"Sisbov", 34.128, 21.698, "SISBOV", 40.215, 2.646, 9.260, HAlign::Center, true, 34.128, 21.433,
                   "NUMERO_DIA", 34.658, 20.639, HAlign::Center},
        GridColumn{"Motivo", 55.562, 14.809, "Motivo Des-", 56.353, 1.058, 13.497, HAlign::Center, false, 55.297,
                   15.084, "ANOMALIAS", 56.353, 13.228, HAlign::Center},
    };
    addGridTitles(titles, columns, 8.202);
    // Second line of the "Motivo" heading: the first line sits at 1.058 instead of 2.646 to make
    // room for this one at 4.233.
    label(titles, QStringLiteral("ppLabelTituloMotivo2"), box(56.089, 4.233, 13.760, 3.175),
          QStringLiteral("classificação"), 7, false, HAlign::Center);
    rect(titles, QStringLiteral("ppShape33"), box(70.106, 0, 69.583, 8.202));
    label(titles, QStringLiteral("ppLabel17"), box(94.449, 2.646, 17.727, 3.175), QStringLiteral("Conforme Para"), 7,
          false, HAlign::Center);
    auto& title = titles.add<Region>(QStringLiteral("ppRegionConformePara"), box(70.106, 0, 69.583, 8.202));
    label(title, QStringLiteral("ppLabel33"), box(94.449, 2.646, 17.727, 3.175), QStringLiteral("Conforme Para"), 7,
          false, HAlign::Center);

    // The width takes the total row to the right edge of the last cell, 70.115 + 69.584 = 139.699.
    addLotGroup(r, carcasses, 139.701);

    Band& row = r.addBand(Band::Kind::Detail, QStringLiteral("ppDetailBand6"), mm(2.910));
    // STATUS wraps and can grow, so the row must stretch with it.
    row.stretch = true;
    addGridRow(row, columns, carcasses);
    addConformeParaCell(row, box(70.115, 0, 69.584, 2.910), box(70.115, 0, 69.584, 2.910),
                        box(70.644, 0, 68.529, 2.910), carcasses);
}

// Also re-reads the carcass list; the list goes on after the last row printed.
void MapeamentoLayoutV6::ppHeaderBand2BeforePrint()
{
    // The base event is not called, so a step added there has to be repeated here.
    openLotsOfCurrentChamber();
    RunFilter filter;
    // Without a chamber row the carcass list stays as it was, but the emission date is still set.
    if (currentChamberFilter(filter)) {
        // The chamber is bound only while the run has not yet given the
        // carcass query its chamber list.
        auto* v6 = dynamic_cast<MapeamentoRunV6*>(&m_run);
        const QVariant idCamara = v6 && v6->vCamara
            ? m_run.dataSets().cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA")).value()
            : QVariant();
        m_run.dataSets().reopenCarcassDetail(filter, idCamara);
    }
    showEmissionDate();
}

} // namespace r08::reports
