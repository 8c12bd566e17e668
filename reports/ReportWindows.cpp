#include "reports/ReportWindows.h"

#include "platform/Error.h"

namespace r08 {

QDialog* createMapeamentoWindow(int version, QWidget* owner)
{
    if (version != 6 && version != 8)
        throw Error(QStringLiteral("Versão de relatório desconhecida: %1").arg(version));
    auto* window = new QDialog(owner);
    window->setObjectName(version == 6 ? QStringLiteral("F_RMapeamentoCamaraResfriamentoV6")
                                       : QStringLiteral("F_RMapeamentoCamaraResfriamentoV8"));
    window->setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    window->resize(508, 435);
    return window;
}

} // namespace r08
