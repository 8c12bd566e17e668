#pragma once

#include <QDialog>

namespace r08 {

// Single-choice lookup window of the module.
class TF_PesquisaGlobal7 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget* owner = nullptr);
};

extern TF_PesquisaGlobal7* F_PesquisaGlobal7;

} // namespace r08
