#pragma once

#include <QDialog>

namespace r08 {

class TF_PesquisaGlobal7Report;

namespace data {
class Connection;
}

// The report request window of R08 in the given version (6 or 8), owned by
// `owner`, reading through `connection` and picking codes through `search`.
// Throws r08::Error for an unknown version.
QDialog* createMapeamentoWindow(int version, data::Connection& connection, TF_PesquisaGlobal7Report* search,
                                QWidget* owner);

} // namespace r08
