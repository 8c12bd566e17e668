/*
 * Turns a report version into its window class: 6 and 8 each give a new window with `owner` as
 * parent, and another number throws before a window is created.
 */
#include "reports/ReportWindows.h"

#include "platform/Error.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"

namespace r08::reports {

QDialog* createMapeamentoWindow(int version, platform::data::Connection& connection,
                                search::TF_PesquisaGlobal7Report* pickList, QWidget* owner)
{
    switch (version) {
    case 6: return new TF_RMapeamentoCamaraResfriamentoV6(connection, pickList, owner);
    case 8: return new TF_RMapeamentoCamaraResfriamentoV8(connection, pickList, owner);
    default: throw Error(QStringLiteral("Versão de relatório desconhecida: %1").arg(version));
    }
}

} // namespace r08::reports
