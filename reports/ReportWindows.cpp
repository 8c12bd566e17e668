#include "reports/ReportWindows.h"

#include "platform/Error.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"

namespace r08 {

QDialog* createMapeamentoWindow(int version, QWidget* owner)
{
    switch (version) {
    case 6: return new reports::TF_RMapeamentoCamaraResfriamentoV6(owner);
    case 8: return new reports::TF_RMapeamentoCamaraResfriamentoV8(owner);
    default: throw Error(QStringLiteral("Versão de relatório desconhecida: %1").arg(version));
    }
}

} // namespace r08
