/*
 * Shows the result of a caller's SELECT in a modal grid and returns one column of the row the user
 * accepts. Open wraps the statement in lines with two markers; searching and ordering later edit
 * those lines and run them again through reopen, so that each keeps what the other has set. The
 * query lives as long as one Open call, and the handlers that edit it test for it first. The
 * search value is kept beside the query, because the parameter is filled again whenever a searched
 * list is reordered.
 */
#include "search/C_PesquisaGlobal7.h"

#include "forms/MessageBox.h"
#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/ClientDataSetModel.h"
#include "platform/data/Query.h"
#include "search/GridSupport.h"
#include "search/SearchSupport.h"
#include "session/U_Global_Library.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace r08::search {

// Starts as null; the constructor does not set it.
TF_PesquisaGlobal7* F_PesquisaGlobal7 = nullptr;

namespace {

// The case is ignored, so rowid is recognised as well.
bool isRowId(const QString& name)
{
    return name.toUpper() == QLatin1String("ROWID");
}

} // namespace

// Builds the widgets first and connects them afterwards. The data set, the model and the grid are
// children of the window and are deleted by Qt, while the query belongs to a unique_ptr and has
// its own shorter life.
TF_PesquisaGlobal7::TF_PesquisaGlobal7(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(506, 360);

    const ToolBar toolBar = createToolBar(this);
    B_OK = toolBar.ok;
    B_Cancela = toolBar.cancel;
    B_Localiza = toolBar.find;

    const SearchBar bar = createSearchBar(this, 54);
    Panel1 = bar.panel;
    ComboBox1 = bar.columns;
    ComboBox2 = bar.operators;
    Word_Search = bar.text;
    RadioMaiuscula = bar.upper;
    RadioMinuscula = bar.lower;
    RadioIdentico = bar.exact;

    m_cdsMain = new platform::data::ClientDataSet(this);
    m_cdsMain->setObjectName(QStringLiteral("cdsMain"));
    m_model = new platform::data::ClientDataSetModel(m_cdsMain, this);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    setCompactRows(DBGrid1);
    QHeaderView* titles = DBGrid1->horizontalHeader();
    titles->setSectionsClickable(true);
    titles->setHighlightSections(true);
    titles->setSectionResizeMode(QHeaderView::Interactive);
    titles->setMouseTracking(true); // hot tracking of the titles
    QFont bold = titles->font();
    bold.setBold(true);
    titles->setFont(bold);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar.frame);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuLocalizar = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    mnuLocalizar->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    mnuOK = PopupMenu1->addAction(QStringLiteral("OK"));
    mnuOK->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    mnuCancela = PopupMenu1->addAction(QStringLiteral("Cancela"));
    mnuCancela->setShortcut(QKeySequence(Qt::Key_Escape));
    // A popup menu that is closed does not offer its shortcuts to the window. Adding the actions
    // to the window itself is what makes F3, Enter and Esc work at any time.
    addActions({mnuLocalizar, mnuOK, mnuCancela});
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    PopupMenu2 = new QMenu(Word_Search);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    mnuLocalizarTexto = PopupMenu2->addAction(QStringLiteral("Localizar"));
    mnuLocalizarTexto->setShortcut(QKeySequence(Qt::Key_Return));
    // The widget context keeps this Enter from competing with the one of mnuOK. The key itself
    // reaches the action through eventFilter, which triggers it.
    mnuLocalizarTexto->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
    Word_Search->installEventFilter(this);

    connect(B_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(mnuOK, &QAction::triggered, this, &QDialog::accept);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(mnuCancela, &QAction::triggered, this, &QDialog::reject);
    connect(B_Localiza, &QToolButton::clicked, this, &TF_PesquisaGlobal7::B_LocalizaClick);
    connect(mnuLocalizar, &QAction::triggered, this, &TF_PesquisaGlobal7::B_LocalizaClick);
    connect(mnuLocalizarTexto, &QAction::triggered, this, &TF_PesquisaGlobal7::searchFromTextBox);
    // The button is off while the box is empty. F3 and Enter do not depend on it, so a search with
    // an empty text can still be run.
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    // A double-click accepts also below the last row, where the grid reports no cell.
    DBGrid1->viewport()->installEventFilter(this);
    connect(titles, &QHeaderView::sectionClicked, this, &TF_PesquisaGlobal7::orderByColumn);
    // Open reads the choice from the data set's current row, so the grid's current row has to be
    // carried over to it.
    followGridCursor(DBGrid1, m_cdsMain);

    setTabOrder(Word_Search, DBGrid1);
}

// The query is destroyed as a member, before Qt deletes the window's children. Taking the provider
// off first keeps the data set from pointing at a query that is gone.
TF_PesquisaGlobal7::~TF_PesquisaGlobal7()
{
    m_cdsMain->setProvider(nullptr);
}

// Empty outside an Open call, as there is no query then.
QStringList TF_PesquisaGlobal7::statement() const
{
    return m_query ? m_query->sql() : QStringList();
}

void TF_PesquisaGlobal7::afterOpen()
{
    // Every opening resets the grid's columns: the ROWID column goes away again.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const int field = m_model->fieldOfColumn(c);
        // A column without a field has a negative index and stays visible. ROWID is hidden and not
        // removed, so the field numbers of the result do not change.
        DBGrid1->setColumnHidden(c, field >= 0 && isRowId(m_cdsMain->fieldNames().value(field)));
    }
    DBGrid1->resizeColumnsToContents();
    moveGridToCursor(DBGrid1, m_cdsMain);
}

// Replaces the statement and opens it again. An ordering passes false for bindSearchValue, yet the
// value is bound when m_hasSearch tells that an earlier search left its condition in the lines;
// without that, ordering a searched list would run with its parameter unfilled. If opening throws,
// the data set is left closed and the grid is not set up.
void TF_PesquisaGlobal7::reopen(const QStringList& lines, bool bindSearchValue)
{
    {
        // The failed statement stays; the next search or ordering edits it again.
        const OnFailure closeGrid([this] { m_cdsMain->close(); });
        WaitCursor wait;
        m_cdsMain->close();
        m_query->setSql(lines);
        // Looked up after setSql, so that the parameter is the one of the new statement. A list
        // that was not searched yet may have none.
        if (platform::data::Param* value = m_query->params().findParam(searchParamName())) {
            if (bindSearchValue || m_hasSearch) {
                if (m_searchNull)
                    value->clear(platform::data::DataType::String);
                else
                    value->setString(m_searchValue);
            }
        }
        m_cdsMain->open();
    }
    afterOpen();
}

// Carries one request from start to end. exec blocks until the window closes, so searches and
// orderings happen inside this call, while the query exists.
QVariant TF_PesquisaGlobal7::Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString& OrderField)
{
    const auto release = [this] {
        m_cdsMain->close();
        m_cdsMain->setProvider(nullptr);
        m_query.reset();
    };
    QVariant chosen;
    // Runs on each way out, also when something throws. The result is already held in chosen by
    // then, so closing the data set does not touch it.
    const ScopeExit released(release);
    m_cdsMain->close();
    // Keeps the search value of the previous request from being bound into this one.
    m_hasSearch = false;
    m_query = std::make_unique<platform::data::Query>(session::mainConnection());
    m_cdsMain->setProvider(m_query.get());
    m_model->setColumns({}); // titles come from this request's result

    // The caller's statement becomes a derived table, so a condition or an order can name its
    // result columns without the statement being taken apart. An initial order goes in right after
    // the last marker.
    QStringList lines = {QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"), whereMarker(),
                         orderByMarker()};
    if (!OrderField.isEmpty())
        lines << QStringLiteral("ORDER BY ") + quoteIdentifier(OrderField.trimmed());
    reopen(lines, false);

    // Can be tested only after opening, when the columns are known. With four columns, 1 to 4 pass
    // and 0 or 5 throws.
    if (ResultField < 1 || ResultField > m_cdsMain->fieldCount())
        throw Error(QStringLiteral("A coluna de resultado %1 não existe na pesquisa.").arg(ResultField));

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        mnuLocalizar->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(m_cdsMain->fieldNames());
        // A preselection past the end of its list falls back to the first item.
        ComboBox1->setCurrentIndex(DefaultField >= 1 && DefaultField <= ComboBox1->count() ? DefaultField - 1
                                                                                           : 0);
        // Goes backwards, so a removal does not shift the items still to be looked at. It follows
        // the preselection, whose number counts ROWID too: with ROWID, CODE and NAME, a
        // DefaultField of 3 selects NAME, which stays selected when ROWID goes.
        for (int i = ComboBox1->count() - 1; i >= 0; --i)
            if (isRowId(ComboBox1->itemText(i)))
                ComboBox1->removeItem(i);
        ComboBox2->setCurrentIndex(
            DefaultOperator >= 1 && DefaultOperator <= ComboBox2->count() ? DefaultOperator - 1 : 0);
        m_focusSearchBox = true;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        mnuLocalizar->setEnabled(false);
        m_focusSearchBox = false;
    }

    // Accepting is not enough for a result: a failed search leaves the data set closed and one
    // without matches leaves it empty, and both return null. Column 2 for the caller is index 1
    // here.
    if (exec() == QDialog::Accepted && m_cdsMain->isOpen() && !m_cdsMain->isEmpty())
        chosen = m_cdsMain->currentValue(ResultField - 1);
    return chosen;
}

void TF_PesquisaGlobal7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window returns; the
    // focus then stays where it was.
    if (event->spontaneous())
        return;
    if (m_focusSearchBox) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

// Runs the search and decides by the number of rows: none gives Continue, a single row is accepted
// at once, and with two or more the cursor goes to the first and the user chooses.
TF_PesquisaGlobal7::SearchOutcome TF_PesquisaGlobal7::search()
{
    const Condition c = buildCondition(
        ComboBox1->currentText(), ComboBox2->currentText(), Word_Search->text(),
        caseModeOf(RadioMinuscula, RadioIdentico));
    // Set before reopen, which binds from these members, and kept for later orderings.
    m_searchValue = c.value;
    m_searchNull = c.nullValue;
    m_hasSearch = true;
    reopen(replaceWhere(m_query->sql(), QStringLiteral("WHERE ") + c.text), true);

    if (m_cdsMain->isEmpty())
        return SearchOutcome::Continue;
    if (m_cdsMain->recordCount() >= 2) {
        m_cdsMain->first();
        moveGridToCursor(DBGrid1, m_cdsMain);
        return SearchOutcome::Stop;
    }
    accept();
    return SearchOutcome::Stop;
}

// Without a query there is nothing to search. When the search throws, goOn is never assigned and
// stays false, so a failure counts as a stop.
bool TF_PesquisaGlobal7::B_LocalizaClick()
{
    if (!m_query)
        return false;
    bool goOn = false;
    forms::runHandler([&] { goOn = search() == SearchOutcome::Continue; });
    return goOn;
}

void TF_PesquisaGlobal7::searchFromTextBox()
{
    // True means that the search ran and found no rows; in the other cases the focus is left
    // alone.
    if (B_LocalizaClick() && isVisible())
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal7::orderByColumn(int column)
{
    if (!m_query)
        return;
    const int field = m_model->fieldOfColumn(column);
    // A column without a field gives an empty name here, since value() accepts an index outside
    // the list, and the click is then ignored.
    const QString name = m_cdsMain->fieldNames().value(field);
    if (name.isEmpty())
        return;
    forms::runHandler([&] {
        reopen(replaceOrderBy(m_query->sql(), QStringLiteral("ORDER BY ") + quoteIdentifier(name)),
               false);
    });
}

bool TF_PesquisaGlobal7::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // Accepts whatever the grid holds; Open returns null if there is no row.
        accept();
        return true;
    }
    if (watched == Word_Search && isEnterKey(event)) {
        // Qt offers a key as ShortcutOverride before it looks for shortcuts. Once accepted, the
        // key comes back as a KeyPress, which starts the search below.
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // keeps the window's OK from taking the key
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            mnuLocalizarTexto->trigger();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace r08::search
