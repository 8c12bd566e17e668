#pragma once

#include <QDialog>

namespace r08 {

// Multi-choice pick-list window through which the request windows choose codes.
class TF_PesquisaGlobal7Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7Report(QWidget* owner = nullptr);
};

extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

} // namespace r08
