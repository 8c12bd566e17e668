#pragma once

#include "platform/report/Report.h"

#include <memory>

namespace r08::reports {

class TF_RMapeamentoCamaraResfriamento;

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

protected:
    explicit TMapeamentoLayout(TF_RMapeamentoCamaraResfriamento& form);

    TF_RMapeamentoCamaraResfriamento& m_form;
    std::unique_ptr<report::Report> m_report;
};

} // namespace r08::reports
