/*
 * Collects what the user wants in the cooling chamber mapping and drives its preview or printing.
 * MapeamentoWindow owns the controls, while the MapeamentoRun it holds does the reading; the V6
 * and V8 classes here only supply their own run and object name. The first show starts the run,
 * fills the line list and restores saved choices, and the run must have started before its lines
 * are read. From then on the combo box index and the run's current line move together. A toolbar
 * click checks the date, prepares the run from a snapshot of the controls, and passes the report a
 * scope that can prepare it again.
 */
#include "reports/U_RMapeamentoCamaraResfriamento.h"

#include "forms/BusyCursor.h"
#include "forms/MessageBox.h"
#include "forms/U_Preview7.h"
#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/data/Connection.h"
#include "platform/report/PrintJob.h"
#include "search/C_PesquisaGlobal7Report.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QToolButton>

namespace r08::reports {

namespace {

// Shown beside a code list that is blank, meaning no filter. "Lote" is masculine in Portuguese, so
// it needs its own form.
const QString kAll = QStringLiteral("<Todas>");
const QString kAllLots = QStringLiteral("<Todos>");
constexpr int kKeyF3 = Qt::Key_F3;

// Captions in front of the controls: they size themselves to their text and
// keep their right edge just before the control they name.
constexpr int kCaptionRight = 111;

QLabel* caption(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Sized before the move, which needs the width: a caption 80 pixels wide lands at x = 31 and
    // ends at 111, 4 pixels before the controls at 115.
    l->adjustSize();
    l->move(kCaptionRight - l->width(), top);
    return l;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    l->adjustSize();
    return l;
}

QLabel* statusLabel(QWidget* parent, const char* name, int left, int top)
{
    QLabel* l = label(parent, name, kAll, left, top);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSize(8);
    f.setBold(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    l->setPalette(p);
    // The width is fixed because the text later switches between a marker and nothing without a
    // new adjustSize. The height is asked for after the bold font is set, so that it fits that
    // font.
    l->resize(260, l->sizeHint().height());
    return l;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, int left, int top)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QString::fromLatin1(name));
    m->setGeometry(left, top, 81, 72);
    m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // One code per line: wrapping would make a long code look like two. Tab moves on to the next
    // control instead of putting a tab character into a code.
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setTabChangesFocus(true);
    return m;
}

QToolButton* searchButton(QWidget* parent, const char* name, int left, int top, int height)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(left, top, 23, height);
    b->setAutoRaise(true);
    // Without focus of its own, a click leaves the focus where it was, and the button stays out of
    // the tab order.
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(QStringLiteral("Pesquisar (F3)"));
    return b;
}

} // namespace

// The queued call has the box as its context object, so it is dropped if the box is destroyed
// before the event loop gets to it.
void LookupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // Qt closes the list before it applies the item chosen in it: tell once
    // the choice stands. Qt also calls this when the box merely hides (its
    // window closing), which is no close-up.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (isVisible())
                emit closeUp();
        },
        Qt::QueuedConnection);
}

// Takes ownership of the run. The pick list stays the caller's and may be null, which pick()
// checks before using it.
MapeamentoWindow::MapeamentoWindow(std::unique_ptr<MapeamentoRun> run,
                                                                   search::TF_PesquisaGlobal7Report* pickList, QWidget* owner)
    : forms::TCF_Print_Form7(owner)
    , m_run(std::move(run))
    , m_pickList(pickList)
{
    setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    setClientSize(508, 435);

    Label1 = caption(this, "Label1", QStringLiteral("Linha Produção"), 77);
    DBLookupComboBoxLinha = new LookupComboBox(this);
    DBLookupComboBoxLinha->setObjectName(QStringLiteral("DBLookupComboBoxLinha"));
    DBLookupComboBoxLinha->setGeometry(115, 74, 353, 21);
    Label2 = caption(this, "Label2", QStringLiteral("Data do Abate"), 104);
    cxDateEditDataAbate = new forms::DateEdit(this);
    cxDateEditDataAbate->setObjectName(QStringLiteral("cxDateEditDataAbate"));
    cxDateEditDataAbate->setGeometry(115, 100, 105, 21);

    lblDestino = caption(this, "lblDestino", QStringLiteral("Habilitação"), 126);
    edtDestinos = memo(this, "edtDestinos", 115, 126);
    b_pesquisaDestino = searchButton(this, "b_pesquisaDestino", 198, 126, 22);
    lblDestinos = statusLabel(this, "lblDestinos", 223, 129);

    lblLote = caption(this, "lblLote", QStringLiteral("Lote"), 204);
    edtLote = memo(this, "edtLote", 115, 203);
    btnLote = searchButton(this, "btnLote", 198, 203, 23);
    txtLote = statusLabel(this, "txtLote", 223, 206);

    lblCamara = caption(this, "lblCamara", QStringLiteral("Câmara"), 281);
    edtCamara = memo(this, "edtCamara", 115, 280);
    btnCamara = searchButton(this, "btnCamara", 199, 280, 23);
    txtCamara = statusLabel(this, "txtCamara", 223, 283);

    chkExibirConformePara = new QCheckBox(QStringLiteral("Exibir Conforme Para"), this);
    chkExibirConformePara->setObjectName(QStringLiteral("chkExibirConformePara"));
    chkExibirConformePara->setGeometry(115, 366, 141, 17);
    // The same defaults, this one on and signatures off, are the fallbacks restoreChoices uses
    // when a setting is missing.
    chkExibirConformePara->setChecked(true);
    chkExibirAssinatura = new QCheckBox(QStringLiteral("Exibir Assinaturas"), this);
    chkExibirAssinatura->setObjectName(QStringLiteral("chkExibirAssinatura"));
    chkExibirAssinatura->setGeometry(115, 391, 121, 17);

    QWidget::setTabOrder(DBLookupComboBoxLinha, cxDateEditDataAbate);
    QWidget::setTabOrder(cxDateEditDataAbate, edtDestinos);
    QWidget::setTabOrder(edtDestinos, edtLote);
    QWidget::setTabOrder(edtLote, edtCamara);
    QWidget::setTabOrder(edtCamara, chkExibirConformePara);
    QWidget::setTabOrder(chkExibirConformePara, chkExibirAssinatura);

    // Both toolbar actions run the one handler; the sender tells them apart.
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject* sender) { B_VisualizaClick(sender); };

    // Wraps a slot so that it runs through forms::runHandler, as the event handlers below do for
    // their own calls.
    const auto handler = [](std::function<void()> f) { return [f] { forms::runHandler(f); }; };
    connect(DBLookupComboBoxLinha, &LookupComboBox::closeUp, this,
            handler([this] { DBLookupComboBoxLinhaCloseUp(DBLookupComboBoxLinha); }));
    // Fires on a change made by keyboard or by code too, not just through the list, so the run's
    // line follows the box either way. FormShow and restoreChoices block it while they set the box
    // themselves.
    connect(DBLookupComboBoxLinha, &QComboBox::currentIndexChanged, this, [this] { moveLinesCursorToSelection(); });
    connect(b_pesquisaDestino, &QToolButton::clicked, this,
            handler([this] { b_pesquisaDestinoClick(b_pesquisaDestino); }));
    connect(btnLote, &QToolButton::clicked, this, handler([this] { btnLoteClick(btnLote); }));
    connect(btnCamara, &QToolButton::clicked, this, handler([this] { btnCamaraClick(btnCamara); }));
    for (QPlainTextEdit* m : {edtDestinos, edtLote, edtCamara})
        m->installEventFilter(this);
}

// m_run is destroyed right after this body, but the child controls only later, by QWidget's
// destructor. A signal sent in between would reach a run that no longer exists.
MapeamentoWindow::~MapeamentoWindow()
{
    // The controls outlive this part of the window: nothing of theirs may reach
    // the data sets while the window comes down.
    for (QObject* child : children())
        child->disconnect(this);
}

// Gives the three memos their key and exit handling without subclassing them. Other objects and
// events go straight to the base class.
bool MapeamentoWindow::eventFilter(QObject* watched, QEvent* event)
{
    const bool isMemo = watched == edtDestinos || watched == edtLote || watched == edtCamara;
    if (isMemo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        forms::runHandler([&] {
            if (watched == edtDestinos)
                edtDestinosKeyDown(watched, key->key(), key->modifiers());
            else if (watched == edtLote)
                edtLoteKeyDown(watched, key->key(), key->modifiers());
            else
                edtCamaraKeyDown(watched, key->key(), key->modifiers());
            // Set only after the key handler has returned. F3 is then swallowed, while other keys
            // go on to the memo so that typing works.
            handled = key->key() == kKeyF3;
        });
        if (handled)
            return true;
    } else if (isMemo && event->type() == QEvent::FocusOut) {
        // The event is not consumed: the memo still needs it to end its own focus state.
        forms::runHandler([&] {
            if (watched == edtDestinos)
                edtDestinosExit(watched);
            else if (watched == edtLote)
                edtLoteExit(watched);
            else
                edtCamaraExit(watched);
        });
    }
    return forms::TCF_Print_Form7::eventFilter(watched, event);
}

void MapeamentoWindow::showEvent(QShowEvent* event)
{
    forms::TCF_Print_Form7::showEvent(event);
    // The flag is set before FormShow runs, so the window is filled once. Hiding and showing it
    // again keeps what the user has entered.
    if (!m_shown) {
        m_shown = true;
        forms::runHandler([this] { FormShow(this); });
    }
}

void MapeamentoWindow::hideEvent(QHideEvent* event)
{
    forms::TCF_Print_Form7::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimising. Only a hide made by the
    // program, closing included, saves the choices.
    if (!event->spontaneous())
        rememberChoices();
}

void MapeamentoWindow::FormShow(QObject*)
{
    const forms::BusyCursor busy;
    cxDateEditDataAbate->setDate(today());
    // Has to come before lines() is read below.
    m_run->start();
    {
        // Adding the first item to an empty box selects it, so without the block the run would be
        // told of a selection while the list is half filled.
        const QSignalBlocker block(DBLookupComboBoxLinha);
        DBLookupComboBoxLinha->clear();
        const platform::data::ClientDataSet& lines = m_run->lines();
        const int id = lines.fieldIndex(QStringLiteral("ID_LINHA_PRODUCAO"));
        const int description = lines.fieldIndex(QStringLiteral("DESCRICAO"));
        // Items go in row by row, so an index in the box equals a row of the lines data set.
        // selectLineRow, isCurrentCompanyLine and startOnLine are all given the one as the other,
        // so sorting or skipping items here would break them.
        for (int row = 0; row < lines.recordCount(); ++row)
            DBLookupComboBoxLinha->addItem(platform::data::valueText(lines.value(row, description)),
                                           lines.value(row, id));
        DBLookupComboBoxLinha->setCurrentIndex(lines.isEmpty() ? -1 : 0);
    }
    restoreChoices();
}

QString MapeamentoWindow::choicesGroup() const
{
    // One user's choices are not another's: the database user names them.
    QString user = m_run->connection().userName().trimmed().toUpper();
    // QSettings treats a slash as a group separator, so a raw name could open a nested group. On
    // version 8, "dev/x" gives "Mapeamento/V8/DEV_X", and an empty name gives "Mapeamento/V8/_".
    user.replace(u'/', u'_').replace(u'\\', u'_');
    return QStringLiteral("Mapeamento/V%1/%2").arg(version()).arg(user.isEmpty() ? QStringLiteral("_") : user);
}

namespace {

// The user's own settings of the module (the platform's settings store).
QSettings userSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("R08"), QStringLiteral("r08"));
}

} // namespace

// Called when the window hides and again just before a production, so the choices are kept even if
// that production finds nothing or fails.
void MapeamentoWindow::rememberChoices() const
{
    // Before the window was filled there is nothing chosen to keep.
    if (!m_shown || !m_run->lines().isOpen())
        return;
    QSettings settings = userSettings();
    settings.beginGroup(choicesGroup());
    // A line of another company (one chosen across companies) is not kept:
    // it is not the line to open on after SetEmpresa.
    const int row = DBLookupComboBoxLinha->currentIndex();
    if (m_run->isCurrentCompanyLine(row))
        settings.setValue(QStringLiteral("Linha"), lineKey());
    else
        settings.remove(QStringLiteral("Linha"));
    // An invalid date is written as empty text, which restoreChoices reads back as invalid and
    // ignores.
    settings.setValue(QStringLiteral("DataAbate"), cxDateEditDataAbate->date().toString(Qt::ISODate));
    // The filters are never kept: a list restored without the user noticing
    // would print an official mapping of part of the day.
    for (const char* key : {"Destinos", "Lotes", "Camaras"})
        settings.remove(QString::fromLatin1(key));
    settings.setValue(QStringLiteral("ExibirConformePara"), chkExibirConformePara->isChecked());
    settings.setValue(QStringLiteral("ExibirAssinaturas"), chkExibirAssinatura->isChecked());
}

void MapeamentoWindow::restoreChoices()
{
    QSettings settings = userSettings();
    settings.beginGroup(choicesGroup());
    // Nothing saved under this group yet: the defaults set by the constructor and FormShow stand.
    if (settings.childKeys().isEmpty())
        return;
    // The key is looked up again because rows may have moved since it was saved. Row 0 needs no
    // action, as FormShow has just selected it.
    const QVariant line = settings.value(QStringLiteral("Linha"));
    // Only a line of the current company: after SetEmpresa the window opens on
    // the new company's first line, not on a line of the one before.
    if (const int row = line.isValid() ? m_run->lineRow(line.toDouble()) : -1;
        row > 0 && m_run->isCurrentCompanyLine(row)) {
        // With the signal blocked, startOnLine is the one call that tells the run about the
        // restored line.
        const QSignalBlocker block(DBLookupComboBoxLinha);
        DBLookupComboBoxLinha->setCurrentIndex(row);
        m_run->startOnLine(row);
    }
    const QDate date = QDate::fromString(settings.value(QStringLiteral("DataAbate")).toString(), Qt::ISODate);
    // With today at 10 March, 3 March is 7 days back and is restored, while 2 March is 8 back and
    // today's date stays. A date after today gives a negative count and is restored too.
    const bool recent = date.isValid() && date.daysTo(today()) <= 7;
    if (recent)
        cxDateEditDataAbate->setDate(date);
    chkExibirConformePara->setChecked(settings.value(QStringLiteral("ExibirConformePara"), true).toBool());
    chkExibirAssinatura->setChecked(settings.value(QStringLiteral("ExibirAssinaturas"), false).toBool());
    // Brings the three markers in line with the memos by calling the exit handlers directly, as no
    // focus change happens here.
    edtDestinosExit(edtDestinos);
    edtLoteExit(edtLote);
    edtCamaraExit(edtCamara);
}

// The date field holds the clock, so the field and this window agree on what day it is. To affect
// the opening date it must be called before the first show, when FormShow reads today().
void MapeamentoWindow::setToday(std::function<QDate()> today)
{
    cxDateEditDataAbate->setToday(std::move(today));
}

QDate MapeamentoWindow::today() const
{
    return cxDateEditDataAbate->today();
}

// By now the index change has already moved the run to the chosen line, since closeUp is sent from
// the event loop.
void MapeamentoWindow::DBLookupComboBoxLinhaCloseUp(QObject*)
{
    m_run->lineChosen();
}

void MapeamentoWindow::moveLinesCursorToSelection()
{
    // The index is -1 when nothing is selected, and is passed on as it is.
    m_run->selectLineRow(DBLookupComboBoxLinha->currentIndex());
}

// The key is the ID_LINHA_PRODUCAO stored with the item in FormShow. With no selection it is 0.
double MapeamentoWindow::lineKey() const
{
    const QVariant key = DBLookupComboBoxLinha->currentData();
    return key.isValid() ? key.toDouble() : 0.0;
}

QStringList MapeamentoWindow::countedLines(const QPlainTextEdit* memo)
{
    return MapeamentoRun::countedLines(memo->toPlainText().split(QLatin1Char('\n')));
}

void MapeamentoWindow::edtDestinosExit(QObject*)
{
    // A memo holding only spaces or blank lines counts as empty and shows the marker. Otherwise
    // the label is cleared, since the codes speak for themselves.
    lblDestinos->setText(edtDestinos->toPlainText().trimmed().isEmpty() ? kAll : QString());
}

void MapeamentoWindow::edtLoteExit(QObject*)
{
    txtLote->setText(edtLote->toPlainText().trimmed().isEmpty() ? kAllLots : QString());
}

void MapeamentoWindow::edtCamaraExit(QObject*)
{
    txtCamara->setText(edtCamara->toPlainText().trimmed().isEmpty() ? kAll : QString());
}

void MapeamentoWindow::edtDestinosKeyDown(QObject*, int key, Qt::KeyboardModifiers)
{
    // F3 does the same as a click on the button beside the memo.
    if (key == kKeyF3)
        b_pesquisaDestinoClick(b_pesquisaDestino);
}

void MapeamentoWindow::edtLoteKeyDown(QObject*, int key, Qt::KeyboardModifiers)
{
    if (key == kKeyF3)
        btnLoteClick(btnLote);
}

void MapeamentoWindow::edtCamaraKeyDown(QObject*, int key, Qt::KeyboardModifiers)
{
    if (key == kKeyF3)
        btnCamaraClick(btnCamara);
}

// Runs one search for codes and appends what was chosen to `memo`. The codes already listed are
// staged first under `key`, because `sql` is run afterwards by the pick window and leaves them
// out.
void MapeamentoWindow::pick(QPlainTextEdit* memo, int key, const QString& sql, const QString& emptyListHint)
{
    {
        // The busy cursor covers the staging alone; it must be gone before the pick window waits
        // on the user.
        const forms::BusyCursor busy;
        m_run->stagePick(key, memo->toPlainText().split(QLatin1Char('\n')));
    }
    if (!m_pickList)
        throw Error(QStringLiteral("A janela de pesquisa não está disponível."));
    // Each pick starts with a search of its own, and says why it has no rows.
    m_pickList->parametrosPesquisa.Sql = sql;
    m_pickList->parametrosPesquisa.utilizaMultiplasSelecao = true;
    m_pickList->parametrosPesquisa.limparPesquisa = true;
    m_pickList->parametrosPesquisa.mensagemListaVazia =
        countedLines(memo).isEmpty()
            ? emptyListHint
            : emptyListHint + QStringLiteral(" Os códigos que já estão na lista não aparecem aqui.");
    const std::optional<QStringList> chosen = m_pickList->Open();
    // No value means no choice was made, and the memo and the focus stay as they were.
    if (!chosen)
        return;
    // Codes are added after those already typed; nothing is replaced.
    for (const QString& code : *chosen)
        memo->appendPlainText(code);
    memo->setFocus();
    // The focus is now in the memo, so no exit event will refresh its marker; the matching handler
    // is called by hand.
    if (memo == edtDestinos)
        edtDestinosExit(memo);
    else if (memo == edtLote)
        edtLoteExit(memo);
    else
        edtCamaraExit(memo);
}

void MapeamentoWindow::b_pesquisaDestinoClick(QObject*)
{
    pick(edtDestinos, 3, m_run->destinationPickSql(), QStringLiteral("Nenhum destino de abate cadastrado."));
}

void MapeamentoWindow::btnCamaraClick(QObject*)
{
    // Unlike the lot search, this one opens without a date: the null date goes to the run, and the
    // hint for an empty list then asks for the date.
    const QDate date = cxDateEditDataAbate->dateOrNull();
    pick(edtCamara, 1, m_run->chamberPickSql(date),
         date.isValid() ? QStringLiteral("Nenhuma câmara da empresa desta linha foi aberta em %1.")
                              .arg(date.toString(QStringLiteral("dd/MM/yyyy")))
                        : QStringLiteral("Informe a Data do Abate para ver as câmaras abertas nela."));
}

void MapeamentoWindow::btnLoteClick(QObject*)
{
    // Lots are searched by slaughter day, so the search stops here, before anything is staged.
    if (!cxDateEditDataAbate->hasDate()) {
        forms::showMessage(forms::MessageKind::Warning,
                           QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. "));
        return;
    }
    const QDate date = cxDateEditDataAbate->dateOrNull();
    pick(edtLote, 4, m_run->lotPickSql(date),
         QStringLiteral("Nenhum lote da empresa desta linha foi abatido em %1.")
             .arg(date.toString(QStringLiteral("dd/MM/yyyy"))));
}

// Serves both preview and print. The date is checked first, then the run is prepared before a
// preview or printer dialog opens, so a request that finds nothing ends with a message alone.
void MapeamentoWindow::B_VisualizaClick(QObject* sender)
{
    forms::TCF_Print_Form7::B_VisualizaClick(sender);
    // Without a date there is nothing to look for: the user is asked for it.
    if (!cxDateEditDataAbate->hasDate()) {
        forms::showMessage(forms::MessageKind::Warning,
                           cxDateEditDataAbate->holdsInvalidText()
                               ? QStringLiteral("Atenção! \"%1\" não é uma Data do Abate válida. ")
                                     .arg(cxDateEditDataAbate->text().trimmed())
                               : QStringLiteral("Atenção! Informe a Data do Abate. "));
        cxDateEditDataAbate->setFocus();
        cxDateEditDataAbate->selectAll();
        return;
    }
    rememberChoices();
    if (!prepareRun())
        return;
    // The pages read the state of the database the run began with; the read
    // ends with the production, never while a window waits on the user. A
    // production after that (the report made again for the printer) reads
    // from a run of its own.
    const ScopeExit abandoned([this] { m_run->abandon(); });
    // The first function runs when a production begins: it uses the run already prepared if that
    // is still going, and otherwise prepares a new one. The second runs when it ends: a complete
    // production finishes the run, a broken one abandons it.
    const platform::report::ReadScope scope{
        [this] { return m_run->inRun() || prepareRun(); },
        [this](bool complete) {
            if (complete)
                m_run->finish();
            else
                m_run->abandon();
        }};
    if (sender == B_Imprime) {
        // The data was found; the printer dialog waits on the user without it.
        m_run->abandon();
        // As the run was abandoned just above, the scope prepares a fresh one when the printing
        // begins, from the controls as they stand then.
        platform::report::printReport(ppRel(), this, scope);
    } else {
        // The preview window lives for this one preview, also when it fails.
        std::unique_ptr<forms::TCF_Preview7> preview(new forms::TCF_Preview7(this));
        // The rows of the production shown, as the pages print them.
        preview->setSpreadsheetWriter([this](const QString& fileName) { m_run->sheets().writeXlsx(fileName); });
        // The preview uses the run prepared above, so its first production does not read
        // everything twice.
        preview->Execute(ppRel(), scope);
    }
}

// Takes a snapshot of the controls. The lists go over raw: an empty memo yields a list with one
// empty text, not an empty list, so the receiver must ignore blank lines.
MapeamentoRequest MapeamentoWindow::request() const
{
    MapeamentoRequest r;
    r.lineId = lineKey();
    r.slaughterDate = cxDateEditDataAbate->dateOrNull();
    r.destinations = edtDestinos->toPlainText().split(QLatin1Char('\n'));
    r.lots = edtLote->toPlainText().split(QLatin1Char('\n'));
    r.chambers = edtCamara->toPlainText().split(QLatin1Char('\n'));
    r.showConformePara = chkExibirConformePara->isChecked();
    r.showSignatures = chkExibirAssinatura->isChecked();
    return r;
}

// Reads the data for the current request and tells the user when there is none, so callers need
// only stop on false.
bool MapeamentoWindow::prepareRun()
{
    bool found = false;
    {
        // The inner block ends the busy cursor before the message box waits for an answer.
        const forms::BusyCursor busy;
        found = m_run->prepareRetried(request());
    }
    if (!found)
        forms::showMessage(forms::MessageKind::Information, MapeamentoRun::kNothingFound);
    return found;
}

// The connection must stay alive as long as the window: hiding the window asks the run's
// connection for the user name under which the choices are saved.
TF_RMapeamentoCamaraResfriamentoV6::TF_RMapeamentoCamaraResfriamentoV6(platform::data::Connection& connection,
                                                                       search::TF_PesquisaGlobal7Report* pickList,
                                                                       QWidget* owner)
    : MapeamentoWindow(std::make_unique<MapeamentoRunV6>(connection), pickList, owner)
{
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV6"));
}

TF_RMapeamentoCamaraResfriamentoV8::TF_RMapeamentoCamaraResfriamentoV8(platform::data::Connection& connection,
                                                                       search::TF_PesquisaGlobal7Report* pickList,
                                                                       QWidget* owner)
    : MapeamentoWindow(std::make_unique<MapeamentoRunV8>(connection), pickList, owner)
{
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV8"));
}

} // namespace r08::reports
