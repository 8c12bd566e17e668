#pragma once

#include <QDialog>

namespace r08::search {
class TF_PesquisaGlobal7Report;
}

namespace r08::platform::data {
class Connection;
}

namespace r08::reports {

// The report request window of R08 in the given version (6 or 8), owned by
// `owner`, reading through `connection` and picking codes through `pickList`.
// Throws r08::Error for an unknown version.
QDialog* createMapeamentoWindow(int version, platform::data::Connection& connection,
                                search::TF_PesquisaGlobal7Report* pickList, QWidget* owner);

} // namespace r08::reports
