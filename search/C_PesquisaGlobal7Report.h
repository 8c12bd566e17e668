#pragma once

#include "search/C_PesquisaGlobal7.h"

#include <QColor>
#include <QDialog>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QRadioButton;
class QTableView;
class QToolButton;

namespace r08::platform::data {
class ClientDataSet;
class ClientDataSetModel;
class Query;
} // namespace r08::platform::data

namespace r08::search {

// What a caller asks of the pick list. Reset to these defaults after every call.
struct TParametrosPesquisa {
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
    // Starts with an empty search box instead of the search of the previous use.
    bool limparPesquisa = false;
    // Why the list may be empty, shown in the grid when the request gives no
    // rows at all (a search that leaves none says so itself).
    QString mensagemListaVazia;
};

// One of the grid's predefined columns, bound to a result column by position.
class GridColumnSlot : public QObject {
    Q_OBJECT
public:
    GridColumnSlot(const QString& name, QObject* parent) : QObject(parent) { setObjectName(name); }
    int resultColumn = -1; // 0-based column of the result, -1 when unbound
    bool visible = true;
};

// Multi-choice pick-list window through which the request windows choose codes.
class TF_PesquisaGlobal7Report : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7Report(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal7Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Runs the request modally. The texts of the chosen rows, or nothing on cancel.
    std::optional<QStringList> Open();

    // The search condition for an operator and a value on the chosen column in
    // the chosen case mode; the value is bound as the parameter it names.
    QString Predicado(const QString& operador, const QString& valor);
    // Puts the statement back to its base lines and opens the rows.
    void MontaSqlBase();
    void LimpaParametros();

    // Runs the search as the Localizar button does. False when the user action
    // must stop there (a message, two or more rows, the window accepted).
    bool B_LocalizaClick();

    // Colours of a grid cell: text and background (invalid: the grid's own).
    struct CellColors {
        QColor text;
        QColor background;
    };
    CellColors cellColors(const QModelIndex& index) const;

    // Toolbar
    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    // Search bar
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    // Grid and its column slots
    QTableView* cxGrid1 = nullptr;
    GridColumnSlot* grdColunSelecionado = nullptr;
    GridColumnSlot* cxGrid1DBTableView1Column2 = nullptr;
    GridColumnSlot* cxGrid1DBTableView1Column3 = nullptr;
    GridColumnSlot* cxGrid1DBTableView1Column4 = nullptr;
    GridColumnSlot* cxGrid1DBTableView1Column5 = nullptr;
    GridColumnSlot* cxGrid1DBTableView1Column6 = nullptr;
    GridColumnSlot* cxGrid1DBTableView1Column7 = nullptr;
    GridColumnSlot* cxGrid1DBTableView1Column8 = nullptr;
    GridColumnSlot* cxGrid1DBTableView1Column9 = nullptr;
    GridColumnSlot* cxGrid1DBTableView1Column10 = nullptr;
    GridColumnSlot* grdAtivo = nullptr;
    // Selection bar
    QFrame* pnlMultiplasSelecao = nullptr;
    QToolButton* btnSelecionarTodos = nullptr;
    QToolButton* btnDesmarcarTodos = nullptr;
    QToolButton* btnInverterSelecao = nullptr;
    // Menus
    QMenu* PopupMenu1 = nullptr;
    QAction* mnuLocalizar = nullptr;
    QAction* mnuOK = nullptr;
    QAction* mnuCancela = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* mnuLocalizarTexto = nullptr;

    // True while a search started by an activity box runs.
    bool vAtualizandoCheck = false;

    // Shown over the grid while it has no rows: why.
    QLabel* lblListaVazia = nullptr;

    platform::data::ClientDataSet* cdsMain() const { return m_cdsMain; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class SearchOutcome { Continue, Stop };
    SearchOutcome search();
    void searchFromTextBox();
    void activityBoxClicked();
    void gridDoubleClicked();
    enum class Tick { All, None, Invert };
    void setTicks(Tick tick);
    void bindSlots();
    void applySlots();
    void sizeColumns(int shownNames);
    void fillGridWidth();
    void sortByColumn(int column);
    void showEmptyHint();
    void refreshGrid();
    QStringList result() const;
    QList<GridColumnSlot*> columnSlots() const;
    int activityColumn() const;
    bool activityFilterInUse() const;
    bool rowIsActive(int row) const;

    std::unique_ptr<platform::data::Query> m_query;
    platform::data::ClientDataSet* m_cdsMain = nullptr;
    platform::data::ClientDataSetModel* m_model = nullptr;
    bool m_showing = false;
    bool m_columnsToContent = false;
    int m_shownNames = 0;
    // Rows of the request before any search, -1 while unknown.
    int m_baseRows = -1;
    QString m_sortField;
    QString m_conditionValue;
    bool m_conditionNull = false;
};

extern TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report;

} // namespace r08::search
