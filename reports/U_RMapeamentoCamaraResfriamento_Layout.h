#pragma once

#include "platform/report/Report.h"

#include <memory>

namespace r08::reports {

class ClientDataSetPipeline;
class MapeamentoRun;
struct RunFilter;

// The printed layout `ppRel` of report R08 for one run, with the events that
// run while its pages are produced. The run owns it; the layout reads the run's
// state and data sets while it prints.
class MapeamentoLayout {
public:
    virtual ~MapeamentoLayout();

    // The layout of the run's version (6 or 8).
    static std::unique_ptr<MapeamentoLayout> create(MapeamentoRun& run);

    platform::report::Report& ppRel() { return *m_report; }

    // Shows or hides a named element, band or region of the layout (the run
    // sets the optional parts before the pages are produced). Throws r08::Error
    // for a name the layout does not have.
    void setVisible(const QString& elementName, bool visible);

    // The events, as the report calls them while it produces the pages.
    void ppRelBeforePrint();
    virtual void ppHeaderBand2BeforePrint();
    void ppDetailBand6BeforePrint();
    void ppSummaryBand5BeforePrint();

protected:
    explicit MapeamentoLayout(MapeamentoRun& run);

    // Builds the layout; the carcass list is each version's own.
    void build();
    virtual void buildCarcassList(platform::report::SubReport& list) = 0;
    // Events only one version has.
    virtual void addVersionEvents() {}

    // The line, date and filters of the chamber row the page stands on; false
    // when there is no such row.
    bool currentChamberFilter(RunFilter& filter) const;
    // Fills the lots list of the current chamber and sets the footer's
    // emission date (both versions, at every page).
    void openLotsOfCurrentChamber();
    void showEmissionDate();

    MapeamentoRun& m_run;
    std::unique_ptr<platform::report::Report> m_report;

    // The report's pipelines, one per client data set it reads.
    std::unique_ptr<ClientDataSetPipeline> m_chambers;            // cds_Relatorio
    std::unique_ptr<ClientDataSetPipeline> m_carcasses;           // cds_classificado
    std::unique_ptr<ClientDataSetPipeline> m_qualificationLegend; // cds_Legenda
    std::unique_ptr<ClientDataSetPipeline> m_summary;             // cds_Resumo
    std::unique_ptr<ClientDataSetPipeline> m_lotsOfChamber;       // cds_lotes
    std::unique_ptr<ClientDataSetPipeline> m_anomalyLegend;       // cds_LegendaAnomalias
    std::unique_ptr<ClientDataSetPipeline> m_conformingLegend;    // cds_ConformePara

private:
    // The row colours change at every carcass row.
    platform::report::Shape* m_rowStatusBox = nullptr;   // ppShape45
    platform::report::DBText* m_rowStatusText = nullptr; // ppDBText4
    // The logo is read once per run object, also when reading it failed.
    int m_imageTag = 0;
};

} // namespace r08::reports
