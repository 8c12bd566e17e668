#include "reports/U_RMapeamentoCamaraResfriamento_Layout.h"

#include "platform/Error.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"

namespace r08::reports {

TMapeamentoLayout::TMapeamentoLayout(TF_RMapeamentoCamaraResfriamento& form)
    : m_form(form)
    , m_report(std::make_unique<report::Report>(QStringLiteral("ppRel")))
{
}

TMapeamentoLayout::~TMapeamentoLayout() = default;

std::unique_ptr<TMapeamentoLayout> TMapeamentoLayout::create(TF_RMapeamentoCamaraResfriamento& form)
{
    return std::unique_ptr<TMapeamentoLayout>(new TMapeamentoLayout(form));
}

void TMapeamentoLayout::setVisible(const QString& elementName, bool visible)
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

} // namespace r08::reports
