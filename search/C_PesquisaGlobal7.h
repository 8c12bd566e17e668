#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QRadioButton;
class QTableView;
class QToolButton;

namespace r08::platform::data {
class ClientDataSet;
class ClientDataSetModel;
class Query;
} // namespace r08::platform::data

namespace r08::search {

// How a search window offers its rows: a plain list, or with the search bar.
enum pgStyle : std::uint8_t { pgSingle = 0, pgWordSearch = 1 };

// Single-choice lookup window of the module.
class TF_PesquisaGlobal7 : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal7(QWidget* owner = nullptr);
    ~TF_PesquisaGlobal7() override;

    // Runs SQL in the window and returns column ResultField (1-based) of the
    // chosen row, keeping its type; null on cancel or when the list is empty.
    // DefaultField and DefaultOperator (1-based) preselect the search column
    // and operator; OrderField, when given, orders the rows at first.
    QVariant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString& OrderField);

    // Runs the search as the Localizar button does. False when the user action
    // must stop there (two or more rows, the window accepted, a failure).
    bool B_LocalizaClick();
    // Orders the rows by a result column, keeping the current search.
    void orderByColumn(int column);

    QToolButton* B_OK = nullptr;
    QToolButton* B_Cancela = nullptr;
    QToolButton* B_Localiza = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* mnuLocalizar = nullptr;
    QAction* mnuOK = nullptr;
    QAction* mnuCancela = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QAction* mnuLocalizarTexto = nullptr;

    platform::data::ClientDataSet* cdsMain() const { return m_cdsMain; }
    // The statement lines as last set (for the search and ordering edits).
    QStringList statement() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class SearchOutcome { Continue, Stop };
    SearchOutcome search();
    void searchFromTextBox();
    void reopen(const QStringList& lines, bool bindSearchValue);
    void afterOpen();

    std::unique_ptr<platform::data::Query> m_query;
    platform::data::ClientDataSet* m_cdsMain = nullptr;
    platform::data::ClientDataSetModel* m_model = nullptr;
    bool m_focusSearchBox = false;
    QString m_searchValue;
    bool m_searchNull = false;
    bool m_hasSearch = false;
};

extern TF_PesquisaGlobal7* F_PesquisaGlobal7;

} // namespace r08::search
