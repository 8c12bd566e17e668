/*
 * Shows the rows of a caller's SELECT in a modal grid and returns the chosen ones as strings: one
 * row, or those ticked in a SEL column. The caller fills parametrosPesquisa and calls Open, which
 * runs the bare statement, ties its columns to a fixed set of slots and shows the window. A search
 * starts from that base again, then runs it with the condition and the activity filter. After an
 * opening the slots are applied to the grid anew. Two flags, vAtualizandoCheck and m_showing, keep
 * a search the user did not ask for from accepting a row. Parameters last for one request.
 */
#include "search/C_PesquisaGlobal7Report.h"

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
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShowEvent>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace r08::search {

// Starts as null; the constructor does not set it.
TF_PesquisaGlobal7Report* F_PesquisaGlobal7Report = nullptr;

namespace {

// The tick column of a multiple choice, 1 for ticked and 0 for not. The caller's statement has to
// deliver it as its first column, because bindSlots goes by position and result() takes its value
// from the second.
const QString selField = QStringLiteral("SEL");

// Five lines whose positions matter: the caller's statement wrapped as T in 0 to 2, then the
// markers for condition and order in 3 and 4. The search inserts its condition by index, so a line
// added here moves that place.
QStringList baseLines(const QString& sql)
{
    return {QStringLiteral("SELECT T.*  FROM ("), sql, QStringLiteral(") T "), whereMarker(),
            orderByMarker()};
}

} // namespace

// Builds the window once; what depends on a request, such as the columns, the visible panels and
// the lists, is set up in Open. The slots made here are bound to no particular result.
TF_PesquisaGlobal7Report::TF_PesquisaGlobal7Report(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal7Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(526, 380);

    const ToolBar toolBar = createToolBar(this);
    B_OK = toolBar.ok;
    B_Cancela = toolBar.cancel;
    B_Localiza = toolBar.find;

    const SearchBar bar = createSearchBar(this, 57);
    Panel1 = bar.panel;
    ComboBox1 = bar.columns;
    ComboBox2 = bar.operators;
    Word_Search = bar.text;
    RadioMaiuscula = bar.upper;
    RadioMinuscula = bar.lower;
    RadioIdentico = bar.exact;

    pnlAtivo = new QFrame(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    auto* activityRow = new QHBoxLayout(pnlAtivo);
    activityRow->setContentsMargins(0, 2, 0, 0);
    activityRow->addWidget(chkAtivos);
    activityRow->addWidget(chkInativos);
    activityRow->addStretch();
    bar.leftColumn->insertWidget(1, pnlAtivo);

    m_cdsMain = new platform::data::ClientDataSet(this);
    m_cdsMain->setObjectName(QStringLiteral("cdsMain"));
    m_model = new platform::data::ClientDataSetModel(m_cdsMain, this);

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(m_model);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->verticalHeader()->hide();
    setCompactRows(cxGrid1);
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The colours are asked for while painting, so a change of the current row or of the activity
    // filter needs no colours stored for each cell. The grid is handed over as parent because a
    // view does not take ownership of its delegate.
    cxGrid1->setItemDelegate(new ColoredRowDelegate(
        [this](const QModelIndex& index) {
            const CellColors c = cellColors(index);
            return ColoredRowDelegate::Colors{c.text, c.background};
        },
        cxGrid1));
    cxGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Rows sorted by a click on a column's title (the result's own order again
    // at a second click).
    cxGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(cxGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { forms::runHandler([&] { sortByColumn(column); }); });

    lblListaVazia = new QLabel(cxGrid1->viewport());
    lblListaVazia->setObjectName(QStringLiteral("lblListaVazia"));
    lblListaVazia->setAlignment(Qt::AlignCenter);
    lblListaVazia->setWordWrap(true);
    // The label lies over the rows, so without this it would catch the clicks and double-clicks
    // meant for the grid.
    lblListaVazia->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette hintPalette = lblListaVazia->palette();
    hintPalette.setColor(QPalette::WindowText, QColor(90, 90, 90));
    lblListaVazia->setPalette(hintPalette);
    lblListaVazia->hide();

    // Names and members run in parallel: entry i of one belongs to entry i of the other, in the
    // order of columnSlots. A further slot has to be added in all three places, and the bounds of
    // 9 in bindSlots and Open have to follow.
    const QStringList slotNames = {
        QStringLiteral("grdColunSelecionado"),        QStringLiteral("cxGrid1DBTableView1Column2"),
        QStringLiteral("cxGrid1DBTableView1Column3"), QStringLiteral("cxGrid1DBTableView1Column4"),
        QStringLiteral("cxGrid1DBTableView1Column5"), QStringLiteral("cxGrid1DBTableView1Column6"),
        QStringLiteral("cxGrid1DBTableView1Column7"), QStringLiteral("cxGrid1DBTableView1Column8"),
        QStringLiteral("cxGrid1DBTableView1Column9"), QStringLiteral("cxGrid1DBTableView1Column10"),
        QStringLiteral("grdAtivo")};
    GridColumnSlot** slotMembers[] = {&grdColunSelecionado,        &cxGrid1DBTableView1Column2,
                                   &cxGrid1DBTableView1Column3, &cxGrid1DBTableView1Column4,
                                   &cxGrid1DBTableView1Column5, &cxGrid1DBTableView1Column6,
                                   &cxGrid1DBTableView1Column7, &cxGrid1DBTableView1Column8,
                                   &cxGrid1DBTableView1Column9, &cxGrid1DBTableView1Column10,
                                   &grdAtivo};
    for (int i = 0; i < slotNames.size(); ++i)
        *slotMembers[i] = new GridColumnSlot(slotNames.at(i), cxGrid1);
    // The activity is shown by the colour of the row's text, in cellColors, and not by a column of
    // its own.
    grdAtivo->visible = false;

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25 + 6);
    btnSelecionarTodos = selectionButton(pnlMultiplasSelecao, QStringLiteral("btnSelecionarTodos"),
                                                 QStringLiteral("Selecionar Todos"), TickIcon::All);
    btnDesmarcarTodos = selectionButton(pnlMultiplasSelecao, QStringLiteral("btnDesmarcarTodos"),
                                                QStringLiteral("Desmarcar Todos"), TickIcon::None);
    btnInverterSelecao = selectionButton(pnlMultiplasSelecao, QStringLiteral("btnInverterSelecao"),
                                                 QStringLiteral("Inverter Seleção"), TickIcon::Invert);
    auto* selectionRow = new QHBoxLayout(pnlMultiplasSelecao);
    selectionRow->setContentsMargins(2, 2, 2, 2);
    selectionRow->setSpacing(1);
    selectionRow->addWidget(btnSelecionarTodos);
    selectionRow->addWidget(btnDesmarcarTodos);
    selectionRow->addWidget(btnInverterSelecao);
    selectionRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar.frame);
    layout->addWidget(Panel1);
    layout->addWidget(cxGrid1, 1);
    layout->addWidget(pnlMultiplasSelecao);

    // The window's menu carries the keyboard routes: F3, Enter and Esc.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    mnuLocalizar = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    mnuLocalizar->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    mnuOK = PopupMenu1->addAction(QStringLiteral("OK"));
    mnuOK->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    mnuCancela = PopupMenu1->addAction(QStringLiteral("Cancela"));
    mnuCancela->setShortcut(QKeySequence(Qt::Key_Escape));
    // Needed for the shortcuts, which a closed popup menu does not offer to the window.
    addActions({mnuLocalizar, mnuOK, mnuCancela});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    connect(cxGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(cxGrid1->viewport()->mapToGlobal(pos)); });

    // The search box's own menu takes Enter before the window's OK does.
    PopupMenu2 = new QMenu(Word_Search);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    mnuLocalizarTexto = PopupMenu2->addAction(QStringLiteral("Localizar"));
    mnuLocalizarTexto->setShortcut(QKeySequence(Qt::Key_Return));
    mnuLocalizarTexto->setShortcutContext(Qt::WidgetShortcut);
    Word_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Word_Search, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(Word_Search->mapToGlobal(pos)); });
    Word_Search->installEventFilter(this);

    connect(B_OK, &QToolButton::clicked, this, &QDialog::accept);
    connect(mnuOK, &QAction::triggered, this, &QDialog::accept);
    connect(B_Cancela, &QToolButton::clicked, this, &QDialog::reject);
    connect(mnuCancela, &QAction::triggered, this, &QDialog::reject);
    // The outcome is dropped here. The Enter route goes through B_LocalizaClick instead, because
    // it moves the focus by that outcome.
    connect(B_Localiza, &QToolButton::clicked, this, [this] { forms::runHandler([this] { search(); }); });
    connect(mnuLocalizar, &QAction::triggered, this, [this] { forms::runHandler([this] { search(); }); });
    connect(mnuLocalizarTexto, &QAction::triggered, this, &TF_PesquisaGlobal7Report::searchFromTextBox);
    connect(Word_Search, &QLineEdit::textChanged, this,
            [this](const QString& text) { B_Localiza->setEnabled(!text.isEmpty()); });
    // clicked comes from the user alone; the setChecked calls in showEvent do not emit it, so
    // resetting the boxes starts no search of its own.
    connect(chkAtivos, &QCheckBox::clicked, this, &TF_PesquisaGlobal7Report::activityBoxClicked);
    connect(chkInativos, &QCheckBox::clicked, this, &TF_PesquisaGlobal7Report::activityBoxClicked);
    // Anywhere in the grid, also below the last row: the current row counts.
    cxGrid1->viewport()->installEventFilter(this);
    connect(btnSelecionarTodos, &QToolButton::clicked, this, [this] { setTicks(Tick::All); });
    connect(btnDesmarcarTodos, &QToolButton::clicked, this, [this] { setTicks(Tick::None); });
    connect(btnInverterSelecao, &QToolButton::clicked, this, [this] { setTicks(Tick::Invert); });
    followGridCursor(cxGrid1, m_cdsMain);
    // Each of these can change whether there are rows to show, so the hint is worked out afresh
    // after all three.
    for (auto signal : {&platform::data::ClientDataSet::opened, &platform::data::ClientDataSet::closed,
                        &platform::data::ClientDataSet::rowsChanged})
        connect(m_cdsMain, signal, this, &TF_PesquisaGlobal7Report::showEmptyHint);

    setTabOrder(Word_Search, cxGrid1);
    LimpaParametros();
}

// The query goes as a member before Qt deletes the data set, so the data set must let go of it
// first.
TF_PesquisaGlobal7Report::~TF_PesquisaGlobal7Report()
{
    m_cdsMain->setProvider(nullptr);
}

// Assigning a fresh object puts all fields back to their defaults, including fields added later.
void TF_PesquisaGlobal7Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa{};
}

// The position is the slot's number: 0 is the tick column, 1 to 9 take the result's columns in
// order, and 10 is the activity column. bindSlots and Open index this list directly.
QList<GridColumnSlot*> TF_PesquisaGlobal7Report::columnSlots() const
{
    return {grdColunSelecionado,        cxGrid1DBTableView1Column2, cxGrid1DBTableView1Column3,
            cxGrid1DBTableView1Column4, cxGrid1DBTableView1Column5, cxGrid1DBTableView1Column6,
            cxGrid1DBTableView1Column7, cxGrid1DBTableView1Column8, cxGrid1DBTableView1Column9,
            cxGrid1DBTableView1Column10, grdAtivo};
}

// Runs the caller's statement without any condition and counts its rows. The count goes back to -1
// first, so a run that fails leaves no count of an earlier one. The query must exist, which holds
// during Open.
void TF_PesquisaGlobal7Report::MontaSqlBase()
{
    m_cdsMain->close();
    m_baseRows = -1;
    m_query->setSql(baseLines(parametrosPesquisa.Sql));
    m_cdsMain->open();
    m_baseRows = m_cdsMain->recordCount();
    refreshGrid();
}

// The text tells why the grid is empty. A base count other than 0 means that the condition left
// nothing over; a count of 0 means that the statement itself has no rows, and then the caller's
// own message comes before the general one.
void TF_PesquisaGlobal7Report::showEmptyHint()
{
    if (!m_cdsMain->isOpen() || !m_cdsMain->isEmpty()) {
        lblListaVazia->hide();
        return;
    }
    if (m_baseRows != 0)
        lblListaVazia->setText(QStringLiteral("Nenhum registro atende à pesquisa."));
    else if (!parametrosPesquisa.mensagemListaVazia.isEmpty())
        lblListaVazia->setText(parametrosPesquisa.mensagemListaVazia);
    else
        lblListaVazia->setText(QStringLiteral("Não há registros para mostrar."));
    // No layout manages the label, so it gets the viewport's rectangle less 12 pixels on each
    // side. eventFilter sets the same rectangle when the viewport changes its size.
    lblListaVazia->setGeometry(cxGrid1->viewport()->rect().adjusted(12, 12, -12, -12));
    lblListaVazia->show();
}

// A first click on a title sorts by its field, a second click on the same title drops the sorting,
// and a click on another title changes to that one. The order is set on the data set, so the
// statement is neither edited nor run again.
void TF_PesquisaGlobal7Report::sortByColumn(int column)
{
    const int field = m_model->fieldOfColumn(column);
    // The tick column does not sort, and neither does a column without a field.
    if (field < 0 || !m_cdsMain->isOpen() || column == grdColunSelecionado->resultColumn)
        return;
    const QString name = m_cdsMain->fieldNames().at(field);
    m_sortField = m_sortField == name ? QString() : name;
    m_cdsMain->setIndexFieldNames(m_sortField);
    QHeaderView* header = cxGrid1->horizontalHeader();
    header->setSortIndicatorShown(!m_sortField.isEmpty());
    header->setSortIndicator(column, Qt::AscendingOrder);
    moveGridToCursor(cxGrid1, m_cdsMain);
}

// The order of the steps counts: applySlots decides which columns are hidden, and sizeColumns then
// skips those. In Open this runs twice, first from MontaSqlBase with all slots unbound, then again
// once the slots and m_shownNames are set.
void TF_PesquisaGlobal7Report::refreshGrid()
{
    // A fresh result resets the grid's columns: bindings, titles and widths go back on.
    applySlots();
    if (grdColunSelecionado->visible && grdColunSelecionado->resultColumn >= 0)
        m_model->setHeaderData(grdColunSelecionado->resultColumn, Qt::Horizontal, QString());
    sizeColumns(m_shownNames);
    moveGridToCursor(cxGrid1, m_cdsMain);
}

// Returns the text of the condition and leaves its value in two members, because the parameter can
// be filled only once the statement that holds it is set. The column is the one selected in
// ComboBox1.
QString TF_PesquisaGlobal7Report::Predicado(const QString& operador, const QString& valor)
{
    const Condition c = buildCondition(
        ComboBox1->currentText(), operador, valor,
        caseModeOf(RadioMinuscula, RadioIdentico));
    m_conditionValue = c.value;
    m_conditionNull = c.nullValue;
    return c.text;
}

// Gives a negative index when no field is named, when nothing is open, or when the result lacks
// the field. Callers test for it.
int TF_PesquisaGlobal7Report::activityColumn() const
{
    if (parametrosPesquisa.nomeCampoAtivo.isEmpty() || !m_cdsMain->isOpen())
        return -1;
    return m_cdsMain->fieldIndex(parametrosPesquisa.nomeCampoAtivo);
}

// isHidden and not isVisible: the latter is also false while the window itself is not shown,
// whereas this tells just what Open decided about the panel.
bool TF_PesquisaGlobal7Report::activityFilterInUse() const
{
    return !pnlAtivo->isHidden();
}

bool TF_PesquisaGlobal7Report::rowIsActive(int row) const
{
    const int column = activityColumn();
    if (column < 0 || row < 0 || row >= m_cdsMain->recordCount())
        return false;
    // Compared as text, so a number 1 and a text "1" both count as active; a null or another value
    // does not.
    return m_cdsMain->value(row, column).toString() == QLatin1String("1");
}

// The current row comes first, white on dark blue, so its activity does not show. Other rows are
// black, or red when the filter is in use and the row is not active. The empty QColor carries no
// background colour.
TF_PesquisaGlobal7Report::CellColors TF_PesquisaGlobal7Report::cellColors(const QModelIndex& index) const
{
    if (index.row() == cxGrid1->currentIndex().row())
        return {Qt::white, QColor(10, 36, 106)};
    const bool black = !activityFilterInUse() || rowIsActive(index.row());
    return {black ? QColor(Qt::black) : QColor(Qt::red), QColor()};
}

// Runs the base statement and then the filtered one. Stop tells the caller to leave the focus
// alone; Continue means that no rows were found or that a click on an activity box is being
// handled. Failures are thrown on to the caller's runHandler.
TF_PesquisaGlobal7Report::SearchOutcome TF_PesquisaGlobal7Report::search()
{
    // With both boxes off no situation is chosen, so the user is told and the rows shown so far
    // stay.
    if (activityFilterInUse() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        forms::showMessage(forms::MessageKind::Information,
                           QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                           QMessageBox::Ok);
        return SearchOutcome::Stop;
    }

    {
        // The window stays usable: an empty grid, and the next search starts from the base.
        const OnFailure closeGrid([this] { m_cdsMain->close(); });
        WaitCursor wait;
        // Has to come first: activityColumn below needs an open result to find the field, and the
        // hint for an empty list needs the base's row count.
        MontaSqlBase();

        QStringList lines = baseLines(parametrosPesquisa.Sql);
        const QString condition = Predicado(ComboBox2->currentText(), Word_Search->text());
        // Index 4 is the place after the condition's marker; the marker for the order moves from 4
        // to 5. An activity test added below lands at 6 and still belongs to this WHERE, so no
        // ORDER BY may stand between them.
        lines.insert(4, QStringLiteral("WHERE ") + condition);
        if (activityFilterInUse()) {
            const int column = activityColumn();
            // A quoted name must match in case, so the result's own spelling is used where the
            // field is found, and the caller's name otherwise.
            const QString name = quoteIdentifier(
                column >= 0 ? m_cdsMain->fieldNames().at(column) : parametrosPesquisa.nomeCampoAtivo);
            // One box alone restricts to 1 or to 0. Both boxes together add an empty line, which
            // restricts nothing; both off was turned away above.
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                lines << QStringLiteral("AND %1 = 1").arg(name);
            else if (!chkAtivos->isChecked() && chkInativos->isChecked())
                lines << QStringLiteral("AND %1 = 0").arg(name);
            else
                lines << QString();
        }

        m_cdsMain->close();
        m_query->setSql(lines);
        // Fetched after setSql, since the parameter belongs to the statement just set. A null
        // search value is sent as a null of type String.
        platform::data::Param& value = m_query->paramByName(searchParamName());
        if (m_conditionNull)
            value.clear(platform::data::DataType::String);
        else
            value.setString(m_conditionValue);
        m_cdsMain->open();
    }
    refreshGrid();

    // A click on an activity box just refreshes the list. Without the flag, a filter that leaves
    // one row would accept it and close the window under the user.
    if (!m_cdsMain->isEmpty() && !vAtualizandoCheck) {
        if (m_cdsMain->recordCount() >= 2) {
            m_cdsMain->first();
            moveGridToCursor(cxGrid1, m_cdsMain);
            return SearchOutcome::Stop;
        }
        // A single row found is taken as the choice, except in the first search that showEvent
        // starts: a list of one row would otherwise close before it could be seen.
        if (!m_showing)
            accept();
        return SearchOutcome::Stop;
    }
    return SearchOutcome::Continue;
}

// goOn stays false when the search throws, so a failure is treated as a stop.
bool TF_PesquisaGlobal7Report::B_LocalizaClick()
{
    bool goOn = false;
    forms::runHandler([&] { goOn = search() == SearchOutcome::Continue; });
    return goOn;
}

void TF_PesquisaGlobal7Report::searchFromTextBox()
{
    // No box click is under way on this route, so true means that no rows were found. After a
    // failure or with rows in the list the focus does not move from here.
    if (B_LocalizaClick() && isVisible())
        cxGrid1->setFocus();
}

void TF_PesquisaGlobal7Report::activityBoxClicked()
{
    // Holds the flag for the length of this call, so search() skips the part that chooses a row.
    FlagGuard updating(vAtualizandoCheck);
    B_LocalizaClick();
}

// In a multiple choice the double-click ticks the current row before accepting, and rows ticked
// earlier are returned with it. In a single choice the current row is the answer. On an empty list
// nothing happens and the window stays open.
void TF_PesquisaGlobal7Report::gridDoubleClicked()
{
    if (!m_cdsMain->isOpen() || m_cdsMain->isEmpty())
        return;
    forms::runHandler([this] {
        if (parametrosPesquisa.utilizaMultiplasSelecao) {
            m_cdsMain->setFieldValue(selField, 1);
            // Posted before accept(), because result() reads the ticks back from the data set.
            m_cdsMain->post();
        }
        accept();
    });
}

// Field values are written to the current row, so the cursor has to visit all rows, and each
// change is posted before the cursor moves on. Inverting turns 0 into 1 and anything else into 0.
void TF_PesquisaGlobal7Report::setTicks(Tick tick)
{
    if (!m_cdsMain->isOpen() || m_cdsMain->isEmpty())
        return;
    forms::runHandler([&] {
        // The loop ends behind the last row, so the place is noted here and restored afterwards;
        // the user stays on the row they were on.
        const int current = m_cdsMain->recNo();
        const platform::data::Field sel = m_cdsMain->fieldByName(selField);
        for (m_cdsMain->first(); !m_cdsMain->eof(); m_cdsMain->next()) {
            int value = 1;
            if (tick == Tick::None)
                value = 0;
            else if (tick == Tick::Invert)
                value = sel.asInteger() != 0 ? 0 : 1;
            m_cdsMain->setFieldValue(sel.index(), value);
            m_cdsMain->post();
        }
        m_cdsMain->setRecNo(current);
        moveGridToCursor(cxGrid1, m_cdsMain);
    });
}

// Ties columns to slots by position. In a multiple choice column k goes to slot k - 1, so the
// first column meets the tick slot; in a single choice it goes to slot k and slot 0 stays unbound.
// Three columns thus take slots 0, 1, 2 or 1, 2, 3. Columns that would fall past slot 9 get none
// of these slots.
void TF_PesquisaGlobal7Report::bindSlots()
{
    const bool multi = parametrosPesquisa.utilizaMultiplasSelecao;
    const QList<GridColumnSlot*> all = columnSlots();
    // Cleared first, so that a result with fewer columns than the last one leaves no slot pointing
    // at a column that is gone.
    for (GridColumnSlot* s : all)
        s->resultColumn = -1;
    const int count = m_cdsMain->fieldCount();
    for (int k = 1; k <= count; ++k) {
        const int slot = multi ? k - 1 : k;
        if (slot >= 0 && slot <= 9)
            all.at(slot)->resultColumn = k - 1;
    }
    grdAtivo->resultColumn = activityColumn();
}

// A column is shown when at least one visible slot points to it, and hidden otherwise. An unbound
// slot holds -1 and so matches no column.
void TF_PesquisaGlobal7Report::applySlots()
{
    QHeaderView* header = cxGrid1->horizontalHeader();
    const int count = m_model->columnCount();
    for (int c = 0; c < count; ++c) {
        bool shown = false;
        for (GridColumnSlot* s : columnSlots())
            if (s->resultColumn == c && s->visible)
                shown = true;
        cxGrid1->setColumnHidden(c, !shown);
    }
    if (grdColunSelecionado->resultColumn >= 0 && grdColunSelecionado->visible) {
        // Fixed keeps the user from dragging the width of the tick column.
        header->setSectionResizeMode(grdColunSelecionado->resultColumn, QHeaderView::Fixed);
        header->resizeSection(grdColunSelecionado->resultColumn, 41);
    }
}

// Every column as wide as its content (a title, a code, a producer's name);
// with three columns or fewer the last one also takes what is left of the
// grid's width.
void TF_PesquisaGlobal7Report::sizeColumns(int shownNames)
{
    QHeaderView* header = cxGrid1->horizontalHeader();
    // The number comes from Open and still counts the tick column in a multiple choice. Above
    // three, the content widths stand and fillGridWidth does nothing.
    m_columnsToContent = shownNames > 3;
    header->setStretchLastSection(false);
    const int check = grdColunSelecionado->visible ? grdColunSelecionado->resultColumn : -1;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // The tick column keeps the fixed width that applySlots gave it.
        if (c == check || cxGrid1->isColumnHidden(c))
            continue;
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        cxGrid1->resizeColumnToContents(c);
    }
    // Slot 1 holds the first data column in both kinds of choice. It gets at least 50 pixels: a
    // content width of 32 is raised, one of 80 stays.
    const int first = cxGrid1DBTableView1Column2->resultColumn;
    if (first >= 0 && header->sectionSize(first) < 50)
        header->resizeSection(first, 50);
    fillGridWidth();
}

// Gives the spare width to the last visible column: in a viewport of 500 with columns of 120 and
// 200, the last grows by 180 to 380. It widens but does not shrink, so after the grid gets
// narrower the columns keep their widths.
void TF_PesquisaGlobal7Report::fillGridWidth()
{
    if (m_columnsToContent || !m_model)
        return;
    int used = 0;
    int last = -1;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!cxGrid1->isColumnHidden(c)) {
            used += cxGrid1->columnWidth(c);
            last = c;
        }
    const int spare = cxGrid1->viewport()->width() - used;
    // The tick column is not stretched, even when it is the last one visible.
    if (last >= 0 && last != grdColunSelecionado->resultColumn && spare > 0)
        cxGrid1->setColumnWidth(last, cxGrid1->columnWidth(last) + spare);
}

// Carries one request through: panels, base statement, slots, lists, then the modal window. No
// value means that the user cancelled, while an accepted window gives a list, which may be empty.
// Showing the window starts a first search, so the base statement runs again then.
std::optional<QStringList> TF_PesquisaGlobal7Report::Open()
{
    std::optional<QStringList> chosen;
    // The request's statement goes with the request, whatever happens; a
    // failure also forgets the request's parameters.
    const ScopeExit released([this] {
        m_cdsMain->close();
        m_cdsMain->setProvider(nullptr);
        m_query.reset();
    });
    // Declared after released and therefore run before it when something throws.
    const OnFailure forgotten([this] { LimpaParametros(); });
    // A reference, so the activity name filled in below is seen by the other methods as well.
    TParametrosPesquisa& p = parametrosPesquisa;
    const bool multi = p.utilizaMultiplasSelecao;
    pnlMultiplasSelecao->setVisible(multi);
    grdColunSelecionado->visible = multi;

    // When the caller names no activity field, ATIVO is taken if the statement's text contains
    // that word in any case. The panel's visibility follows from the name, and activityFilterInUse
    // reads that visibility.
    if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(QLatin1String("ATIVO")))
        p.nomeCampoAtivo = QStringLiteral("ATIVO");
    pnlAtivo->setVisible(!p.nomeCampoAtivo.isEmpty());

    // MontaSqlBase refreshes the grid before the slots are bound, and would otherwise apply the
    // last request's columns to this result.
    for (GridColumnSlot* s : columnSlots())
        s->resultColumn = -1;
    m_shownNames = 0;
    if (p.limparPesquisa)
        Word_Search->clear();
    // The new result may lack the field the last list was sorted by, so the sorting is dropped
    // before opening.
    m_sortField.clear();
    m_cdsMain->setIndexFieldNames(QString());
    cxGrid1->horizontalHeader()->setSortIndicatorShown(false);
    m_query = std::make_unique<platform::data::Query>(session::mainConnection());
    m_cdsMain->setProvider(m_query.get());
    m_model->setCheckField(QString());
    m_model->setColumns({}); // titles come from this request's result
    {
        WaitCursor wait;
        MontaSqlBase();
    }
    // Set after opening, when the field can be found and its name taken as the result spells it.
    if (multi && m_cdsMain->fieldIndex(selField) >= 0)
        m_model->setCheckField(m_cdsMain->fieldNames().at(m_cdsMain->fieldIndex(selField)));

    B_Localiza->setVisible(true);
    Panel1->setVisible(true);
    mnuLocalizar->setEnabled(true);

    const QStringList names = m_cdsMain->fieldNames();
    ComboBox1->clear();
    ComboBox1->addItems(names);
    bindSlots();

    const int activity = activityColumn();
    // The list still matches the result's columns here, so the column's number is also the item's.
    // That ends with this removal, which is why SEL is looked up by its text further down.
    if (activity >= 0)
        ComboBox1->removeItem(activity);
    const int n = ComboBox1->count();
    // In a multiple choice n still counts SEL, hence the n - 1. With SEL, CODE, NAME and ATIVO, n
    // is 3 once the activity column is out: slots 1 and 2 are shown, and slot 3, bound to ATIVO,
    // is not. This relies on the activity column being the last of the result.
    for (int slot = 1; slot <= 9; ++slot)
        columnSlots().at(slot)->visible = multi ? slot <= n - 1 : slot <= n;
    m_shownNames = n;
    refreshGrid();

    if (multi) {
        const int sel = ComboBox1->findText(names.value(m_cdsMain->fieldIndex(selField)));
        if (m_cdsMain->fieldIndex(selField) >= 0 && sel >= 0)
            ComboBox1->removeItem(sel);
    }

    // A preselection past the end of its list falls back to the first item.
    const int field = p.DefaultField.toInt() - 1;
    // The number counts the list as it stands now, without SEL and the activity column: with CODE
    // and NAME left, "2" selects NAME. A text that is no number converts to 0 and also ends at the
    // first item.
    ComboBox1->setCurrentIndex(field >= 0 && field < ComboBox1->count() ? field : 0);
    const int op = p.DefaultOperator.toInt() - 1;
    ComboBox2->setCurrentIndex(op >= 0 && op < ComboBox2->count() ? op : 0);

    if (exec() == QDialog::Accepted) {
        // Read before the parameters are cleared, as result() depends on the kind of choice. After
        // a cancel, done() has cleared them already.
        chosen = result();
        LimpaParametros();
    }
    return chosen;
}

// A single choice gives one string from column 0, empty when there is no row. A multiple choice
// gives a list from column 1, as column 0 holds the tick, and that list may be empty.
QStringList TF_PesquisaGlobal7Report::result() const
{
    if (!m_cdsMain->isOpen())
        return parametrosPesquisa.utilizaMultiplasSelecao ? QStringList() : QStringList{QString()};
    if (!parametrosPesquisa.utilizaMultiplasSelecao) {
        if (m_cdsMain->isEmpty() || m_cdsMain->fieldCount() == 0)
            return {QString()};
        return {m_cdsMain->field(0).asString()};
    }
    if (m_cdsMain->fieldCount() < 2)
        return {};
    // With one row in the list that row is the answer, ticked or not.
    if (m_cdsMain->recordCount() == 1) {
        m_cdsMain->first();
        return {m_cdsMain->field(1).asString()};
    }
    QStringList list;
    const platform::data::Field sel = m_cdsMain->fieldByName(selField);
    // Moves the data set's cursor to the end even though the method is const; the values are
    // copied into the list on the way.
    for (m_cdsMain->first(); !m_cdsMain->eof(); m_cdsMain->next())
        if (sel.asInteger() == 1)
            list << m_cdsMain->field(1).asString();
    return list;
}

// Cancelling by button, by Esc or by closing the window ends here, so the parameters are dropped
// in one place. Accepted ones must last until Open has read the result.
void TF_PesquisaGlobal7Report::done(int result)
{
    if (result != QDialog::Accepted)
        LimpaParametros();
    QDialog::done(result);
}

// Puts the filter back to active rows and runs a first search, so the list already opens filtered.
// A show that comes from the window system, as after minimising, leaves the user's search as it
// was.
void TF_PesquisaGlobal7Report::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    vAtualizandoCheck = false;
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    Word_Search->setFocus();
    Word_Search->selectAll();
    // Stays set until this method returns and so covers the whole first search.
    FlagGuard showing(m_showing);
    B_LocalizaClick();
}

// Double-clicks in the grid and Enter in the search box are consumed here. A resize is only noted
// and goes on to the base class, as the viewport still has to handle it.
bool TF_PesquisaGlobal7Report::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == cxGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        gridDoubleClicked();
        return true;
    }
    if (watched == cxGrid1->viewport() && event->type() == QEvent::Resize) {
        fillGridWidth();
        lblListaVazia->setGeometry(cxGrid1->viewport()->rect().adjusted(12, 12, -12, -12));
    }
    if (watched == Word_Search && isEnterKey(event)) {
        // Accepting the override makes Qt deliver the key as a KeyPress, which then triggers the
        // search below.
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
