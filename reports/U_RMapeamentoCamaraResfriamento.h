#pragma once

#include "forms/C_Print_Form7.h"
#include "reports/U_RMapeamentoCamaraResfriamento_DataSets.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Layout.h"

#include <QComboBox>
#include <QDateEdit>

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace r08::reports {

// The production line list: a drop-down over the lines data set whose key is
// ID_LINHA_PRODUCAO; it tells when its list closes.
class TLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override;
signals:
    void closeUp();
};

// A date box that may also hold no date (shown blank).
class TDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    bool hasDate() const;
    QDate dateOrNull() const; // null QDate when empty
    void clearDate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// The request window of report R08, shared by versions 6 and 8: line, date,
// destination, lot and chamber lists, two display options; preview or print.
class TF_RMapeamentoCamaraResfriamento : public forms::TCF_Print_Form7 {
    Q_OBJECT
public:
    ~TF_RMapeamentoCamaraResfriamento() override;

    virtual int version() const = 0;

    QLabel* Label1 = nullptr;
    TLookupComboBox* DBLookupComboBoxLinha = nullptr;
    QLabel* Label2 = nullptr;
    TDateEdit* cxDateEditDataAbate = nullptr;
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

    // Form state the layout reads.
    bool ImprimiDataEmissao = false;
    qint32 considerar_carcaca_A_AB = 0;
    qint16 filtrarProcedencia = 0;
    qint16 filtrarLote = 0;
    QString listaProcedenciaFiltro;
    QString listaLoteFiltro;

    TMapeamentoDataSets& dataSets() const { return *m_dataSets; }
    TMapeamentoLayout& layout() const { return *m_layout; }
    report::Report& ppRel() const;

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

    // The run up to the report: stages the filters, opens the data and sets the
    // optional parts of the layout. False when there is nothing to report (the
    // user has been told).
    bool prepareRun();
    // The same run with a PDF file as the device: false when there is nothing
    // to report; the file is written whole or not at all.
    bool runToPdf(const QString& fileName);

    // The line box's key (ID_LINHA_PRODUCAO), 0 when the list is empty.
    double lineKey() const;
    // The filter of a run, read from the window's controls and fields.
    RunFilter runFilter() const;

    // The lines of a memo that count: those not blank after trimming.
    static QStringList countedLines(const QPlainTextEdit* memo);
    // A memo line as an integer; fails with the platform's message.
    static qint32 lineToInteger(const QString& line);

protected:
    TF_RMapeamentoCamaraResfriamento(std::unique_ptr<TMapeamentoDataSets> dataSets, QWidget* owner);

    // Steps each version takes its own way.
    virtual void windowShown() {}
    virtual void runStarted() {}
    virtual void carcassDetailOpened() {}
    virtual void openSummaryForRun() {}
    // The layout's regions that follow "Exibir Conforme Para".
    virtual QStringList conformeParaElements() const = 0;

    // Builds the layout of the version; called by each version's constructor.
    void createLayout();

    void StageDestinationFilter();
    void StageLotFilter();
    QString ChamberFilterList() const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool stageAndOpen();
    void pick(QPlainTextEdit* memo, const QString& sql);
    void stageMemo(QPlainTextEdit* memo, int key);
    void readCompanyParameters(bool bandModeToo);
    QVariant currentLineCompany() const;
    void moveLinesCursorToSelection();
    QString searchDateLiteral(const QString& dateText) const;

    std::unique_ptr<TMapeamentoDataSets> m_dataSets;
    std::unique_ptr<TMapeamentoLayout> m_layout;
    bool m_shown = false;
};

class TF_RMapeamentoCamaraResfriamentoV6 : public TF_RMapeamentoCamaraResfriamento {
    Q_OBJECT
public:
    explicit TF_RMapeamentoCamaraResfriamentoV6(QWidget* owner = nullptr);
    int version() const override { return 6; }

    // True from the start of a run until the carcass detail has its chamber list.
    bool vCamara = false;

protected:
    QStringList conformeParaElements() const override;
    void windowShown() override;
    void runStarted() override;
    void carcassDetailOpened() override;
    void openSummaryForRun() override;
};

class TF_RMapeamentoCamaraResfriamentoV8 : public TF_RMapeamentoCamaraResfriamento {
    Q_OBJECT
public:
    explicit TF_RMapeamentoCamaraResfriamentoV8(QWidget* owner = nullptr);
    int version() const override { return 8; }

protected:
    QStringList conformeParaElements() const override;
};

} // namespace r08::reports
