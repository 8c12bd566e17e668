#pragma once

#include "platform/report/Report.h"

#include <memory>

namespace r08::reports {

class ClientDataSetPipeline;
class TF_RMapeamentoCamaraResfriamento;
struct RunFilter;

// The printed layout `ppRel` of report R08 for one request window, with the
// events that run while its pages are produced. The window owns it; the layout
// reads the window's state and data sets while it prints.
class TMapeamentoLayout {
public:
    virtual ~TMapeamentoLayout();

    // The layout of the window's version (6 or 8).
    static std::unique_ptr<TMapeamentoLayout> create(TF_RMapeamentoCamaraResfriamento& form);

    report::Report& ppRel() { return *m_report; }

    // Shows or hides a named element, band or region of the layout (the
    // request window sets the optional parts before a run). Throws r08::Error
    // for a name the layout does not have.
    void setVisible(const QString& elementName, bool visible);

    // The events, as the report calls them while it produces the pages.
    void ppRelBeforePrint();
    virtual void ppHeaderBand2BeforePrint();
    void ppDetailBand6BeforePrint();
    void ppSummaryBand5BeforePrint();

protected:
    explicit TMapeamentoLayout(TF_RMapeamentoCamaraResfriamento& form);

    // Builds the layout; the carcass list is each version's own.
    void build();
    virtual void buildCarcassList(report::SubReport& list) = 0;
    // Events only one version has.
    virtual void addVersionEvents() {}

    // The line, date and filters of the chamber row the page stands on; false
    // when there is no such row.
    bool currentChamberFilter(RunFilter& filter) const;
    // Fills the lots list of the current chamber and sets the footer's
    // emission date (both versions, at every page).
    void openLotsOfCurrentChamber();
    void showEmissionDate();

    TF_RMapeamentoCamaraResfriamento& m_form;
    std::unique_ptr<report::Report> m_report;

    std::unique_ptr<ClientDataSetPipeline> ppBDEPipeline1;  // chambers
    std::unique_ptr<ClientDataSetPipeline> ppBDEPipeline2;  // carcasses
    std::unique_ptr<ClientDataSetPipeline> ppBDEPipeline3;  // qualification legend
    std::unique_ptr<ClientDataSetPipeline> ppBDEPipeline4;  // summary
    std::unique_ptr<ClientDataSetPipeline> ppBDEPipeline5;  // lots of a chamber
    std::unique_ptr<ClientDataSetPipeline> ppBDEPipeline6;  // anomaly legend
    std::unique_ptr<ClientDataSetPipeline> ppResumoConformePara;

private:
    // The row colours change at every carcass row.
    report::Shape* m_ppShape45 = nullptr;
    report::DBText* m_ppDBText4 = nullptr;
    // The logo is read once per window, also when reading it failed.
    int m_imageTag = 0;
};

} // namespace r08::reports
