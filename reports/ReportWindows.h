#pragma once

#include <QDialog>

namespace r08 {

// The report request window of R08 in the given version (6 or 8), owned by
// `owner`. Throws r08::Error for an unknown version.
QDialog* createMapeamentoWindow(int version, QWidget* owner);

} // namespace r08
