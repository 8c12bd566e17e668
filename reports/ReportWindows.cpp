#include "reports/ReportWindows.h"

#include "platform/Error.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"

namespace r08 {

QDialog* createMapeamentoWindow(int version, data::Connection& connection, TF_PesquisaGlobal7Report* search,
                                QWidget* owner)
{
    switch (version) {
    case 6: return new reports::TF_RMapeamentoCamaraResfriamentoV6(connection, search, owner);
    case 8: return new reports::TF_RMapeamentoCamaraResfriamentoV8(connection, search, owner);
    default: throw Error(QStringLiteral("Versão de relatório desconhecida: %1").arg(version));
    }
}

} // namespace r08
