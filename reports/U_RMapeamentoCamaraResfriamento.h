#pragma once

#include "forms/C_Print_Form7.h"
#include "forms/DateEdit.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"

#include <QComboBox>

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace r08::search {
class TF_PesquisaGlobal7Report;
}

namespace r08::reports {

// The production line list: a drop-down over the lines data set whose key is
// ID_LINHA_PRODUCAO; it tells when its list closes.
class LookupComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override;
signals:
    void closeUp();
};

// The request window of report R08, shared by versions 6 and 8: line, date,
// destination, lot and chamber lists, two display options; preview or print.
// The report itself is the window's run; the window turns its controls into
// the run's request.
class MapeamentoWindow : public forms::TCF_Print_Form7 {
    Q_OBJECT
public:
    ~MapeamentoWindow() override;

    int version() const { return m_run->version(); }

    QLabel* Label1 = nullptr;
    LookupComboBox* DBLookupComboBoxLinha = nullptr;
    QLabel* Label2 = nullptr;
    forms::DateEdit* cxDateEditDataAbate = nullptr;
    QLabel* lblDestino = nullptr;
    QPlainTextEdit* edtDestinos = nullptr;
    QToolButton* b_pesquisaDestino = nullptr;
    QLabel* lblDestinos = nullptr;
    QLabel* lblLote = nullptr;
    QPlainTextEdit* edtLote = nullptr;
    QToolButton* btnLote = nullptr;
    QLabel* txtLote = nullptr;
    QLabel* lblCamara = nullptr;
    QPlainTextEdit* edtCamara = nullptr;
    QToolButton* btnCamara = nullptr;
    QLabel* txtCamara = nullptr;
    QCheckBox* chkExibirConformePara = nullptr;
    QCheckBox* chkExibirAssinatura = nullptr;

    // The run: the data sets, the layout and the state the layout reads.
    MapeamentoRun& run() const { return *m_run; }
    MapeamentoDataSets& dataSets() const { return m_run->dataSets(); }
    platform::report::Report& ppRel() const { return m_run->report(); }

    // Handlers, bound by name as the design binds them.
    void FormShow(QObject* sender);
    void DBLookupComboBoxLinhaCloseUp(QObject* sender);
    void b_pesquisaDestinoClick(QObject* sender);
    void btnLoteClick(QObject* sender);
    void btnCamaraClick(QObject* sender);
    void edtDestinosKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    void edtLoteKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    void edtCamaraKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);
    void edtDestinosExit(QObject* sender);
    void edtLoteExit(QObject* sender);
    void edtCamaraExit(QObject* sender);
    // The run, for both toolbar buttons; the sender tells preview from print.
    void B_VisualizaClick(QObject* sender) override;

    // What the controls ask of a run.
    MapeamentoRequest request() const;
    // The run up to the report, from the controls. False when there is nothing
    // to report (the user has been told).
    bool prepareRun();

    // The line box's key (ID_LINHA_PRODUCAO), 0 when the list is empty.
    double lineKey() const;

    // The lines of a memo that count: those not blank after trimming.
    static QStringList countedLines(const QPlainTextEdit* memo);

    // The user's last choices (line, date, options), kept per database user
    // and version in the user's settings: written at every run and when the
    // window closes, read when it shows. A date older than a week is not taken
    // (today stands); a line is taken only among the current company's lines.
    // The destination, lot and chamber lists always open empty.
    void rememberChoices() const;
    void restoreChoices();

    // Today for the window's date rules (the date it opens with, the age of a
    // remembered date, the date box's): the machine's date unless given.
    void setToday(std::function<QDate()> today);
    QDate today() const;

    // Where they are kept, within the user's settings.
    QString choicesGroup() const;

protected:
    // The window of a version's run; picks go through `pickList`, the module's
    // multi-choice pick-list window.
    MapeamentoWindow(std::unique_ptr<MapeamentoRun> run, search::TF_PesquisaGlobal7Report* pickList,
                                     QWidget* owner);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Closed without a run: the choices made are kept all the same.
    void hideEvent(QHideEvent* event) override;

private:
    void pick(QPlainTextEdit* memo, int key, const QString& sql, const QString& emptyListHint);
    void moveLinesCursorToSelection();

    std::unique_ptr<MapeamentoRun> m_run;
    search::TF_PesquisaGlobal7Report* m_pickList;
    bool m_shown = false;
};

class TF_RMapeamentoCamaraResfriamentoV6 : public MapeamentoWindow {
    Q_OBJECT
public:
    TF_RMapeamentoCamaraResfriamentoV6(platform::data::Connection& connection, search::TF_PesquisaGlobal7Report* pickList,
                                       QWidget* owner = nullptr);
};

class TF_RMapeamentoCamaraResfriamentoV8 : public MapeamentoWindow {
    Q_OBJECT
public:
    TF_RMapeamentoCamaraResfriamentoV8(platform::data::Connection& connection, search::TF_PesquisaGlobal7Report* pickList,
                                       QWidget* owner = nullptr);
};

} // namespace r08::reports
