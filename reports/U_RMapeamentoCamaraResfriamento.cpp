#include "reports/U_RMapeamentoCamaraResfriamento.h"

#include "forms/MessageBox.h"
#include "platform/Error.h"
#include "forms/U_Preview7.h"
#include "platform/data/Query.h"
#include "platform/report/PdfExport.h"
#include "platform/report/PrintJob.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "session/U_Global_Library.h"
#include "session/U_Global_Routines.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace r08::reports {

namespace {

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
    b->setFocusPolicy(Qt::NoFocus);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(QStringLiteral("Pesquisar (F3)"));
    return b;
}

// Quotes a text as an SQL string literal.
QString quoted(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

void TLookupComboBox::hidePopup()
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

TDateEdit::TDateEdit(QWidget* parent)
    : QDateEdit(parent)
{
    // The earliest date stands for "no date" and shows blank.
    setMinimumDate(QDate(1899, 12, 30));
    setSpecialValueText(QStringLiteral(" "));
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
}

void TDateEdit::keyPressEvent(QKeyEvent* event)
{
    // Delete or Backspace over the whole date empties the box.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        && lineEdit()->selectedText() == lineEdit()->text()) {
        clearDate();
        event->accept();
        return;
    }
    QDateEdit::keyPressEvent(event);
}

bool TDateEdit::hasDate() const
{
    return date() != minimumDate();
}

QDate TDateEdit::dateOrNull() const
{
    return hasDate() ? date() : QDate();
}

void TDateEdit::clearDate()
{
    setDate(minimumDate());
}

TF_RMapeamentoCamaraResfriamento::TF_RMapeamentoCamaraResfriamento(std::unique_ptr<TMapeamentoDataSets> dataSets,
                                                                   QWidget* owner)
    : forms::TCF_Print_Form7(owner)
    , m_dataSets(std::move(dataSets))
{
    setWindowTitle(QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento"));
    setClientSize(508, 435);

    Label1 = caption(this, "Label1", QStringLiteral("Linha Produção"), 77);
    DBLookupComboBoxLinha = new TLookupComboBox(this);
    DBLookupComboBoxLinha->setObjectName(QStringLiteral("DBLookupComboBoxLinha"));
    DBLookupComboBoxLinha->setGeometry(115, 74, 353, 21);
    Label2 = caption(this, "Label2", QStringLiteral("Data do Abate"), 104);
    cxDateEditDataAbate = new TDateEdit(this);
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

    const auto handler = [](std::function<void()> f) { return [f] { forms::runHandler(f); }; };
    connect(DBLookupComboBoxLinha, &TLookupComboBox::closeUp, this,
            handler([this] { DBLookupComboBoxLinhaCloseUp(DBLookupComboBoxLinha); }));
    connect(DBLookupComboBoxLinha, &QComboBox::currentIndexChanged, this, [this] { moveLinesCursorToSelection(); });
    connect(b_pesquisaDestino, &QToolButton::clicked, this,
            handler([this] { b_pesquisaDestinoClick(b_pesquisaDestino); }));
    connect(btnLote, &QToolButton::clicked, this, handler([this] { btnLoteClick(btnLote); }));
    connect(btnCamara, &QToolButton::clicked, this, handler([this] { btnCamaraClick(btnCamara); }));
    for (QPlainTextEdit* m : {edtDestinos, edtLote, edtCamara})
        m->installEventFilter(this);
}

void TF_RMapeamentoCamaraResfriamento::createLayout()
{
    m_layout = TMapeamentoLayout::create(*this);
}

TF_RMapeamentoCamaraResfriamento::~TF_RMapeamentoCamaraResfriamento()
{
    // The controls outlive this part of the window: nothing of theirs may reach
    // the data sets while the window comes down.
    for (QObject* child : children())
        child->disconnect(this);
}

bool TF_RMapeamentoCamaraResfriamento::eventFilter(QObject* watched, QEvent* event)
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
            handled = key->key() == kKeyF3;
        });
        if (handled)
            return true;
    } else if (isMemo && event->type() == QEvent::FocusOut) {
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

void TF_RMapeamentoCamaraResfriamento::showEvent(QShowEvent* event)
{
    forms::TCF_Print_Form7::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        forms::runHandler([this] { FormShow(this); });
    }
}

void TF_RMapeamentoCamaraResfriamento::FormShow(QObject*)
{
    cxDateEditDataAbate->setDate(QDate::currentDate());

    auto& lines = m_dataSets->cds_LinhaProducao;
    m_dataSets->openLinhaProducao();
    {
        const QSignalBlocker block(DBLookupComboBoxLinha);
        DBLookupComboBoxLinha->clear();
        const data::Field id = lines.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO"));
        const data::Field description = lines.fieldByName(QStringLiteral("DESCRICAO"));
        for (lines.first(); !lines.eof(); lines.next())
            DBLookupComboBoxLinha->addItem(description.asString(), id.value());
        lines.first();
        DBLookupComboBoxLinha->setCurrentIndex(lines.isEmpty() ? -1 : 0);
    }
    windowShown();
    readCompanyParameters(true);
}

void TF_RMapeamentoCamaraResfriamento::DBLookupComboBoxLinhaCloseUp(QObject*)
{
    readCompanyParameters(false);
}

void TF_RMapeamentoCamaraResfriamento::moveLinesCursorToSelection()
{
    auto& lines = m_dataSets->cds_LinhaProducao;
    const int index = DBLookupComboBoxLinha->currentIndex();
    if (lines.isOpen() && index >= 0 && index < lines.recordCount())
        lines.setRecNo(index + 1);
}

QVariant TF_RMapeamentoCamaraResfriamento::currentLineCompany() const
{
    auto& lines = m_dataSets->cds_LinhaProducao;
    if (!lines.isOpen() || lines.isEmpty())
        return {};
    return lines.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

void TF_RMapeamentoCamaraResfriamento::readCompanyParameters(bool bandModeToo)
{
    data::Query query(mainConnection());
    query.setSql({QStringLiteral("SELECT DATA_EMISSAO_RELATORIO, UTILIZA_DESCLASSIFICACAO_BANDA"),
                  QStringLiteral("  FROM VORNA_PEC.PARAMETROS"),
                  QStringLiteral(" WHERE CODIGO_EMPRESA = :codigo_empresa")});
    const QVariant company = currentLineCompany();
    if (company.isNull())
        query.paramByName(QStringLiteral("codigo_empresa")).clear(data::DataType::Float);
    else
        query.paramByName(QStringLiteral("codigo_empresa")).setFloat(company.toDouble());
    data::ClientDataSet rows;
    rows.setProvider(&query);
    rows.open();
    const bool found = !rows.isEmpty();
    ImprimiDataEmissao = found && rows.fieldByName(QStringLiteral("DATA_EMISSAO_RELATORIO")).asInteger() == 1;
    if (bandModeToo)
        considerar_carcaca_A_AB = found ? rows.fieldByName(QStringLiteral("UTILIZA_DESCLASSIFICACAO_BANDA")).asInteger() : 0;
}

double TF_RMapeamentoCamaraResfriamento::lineKey() const
{
    const QVariant key = DBLookupComboBoxLinha->currentData();
    return key.isValid() ? key.toDouble() : 0.0;
}

RunFilter TF_RMapeamentoCamaraResfriamento::runFilter() const
{
    return {lineKey(), cxDateEditDataAbate->dateOrNull(), filtrarProcedencia, filtrarLote};
}

QStringList TF_RMapeamentoCamaraResfriamento::countedLines(const QPlainTextEdit* memo)
{
    QStringList lines;
    for (const QString& line : memo->toPlainText().split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

qint32 TF_RMapeamentoCamaraResfriamento::lineToInteger(const QString& line)
{
    bool ok = false;
    const qint32 value = line.trimmed().toInt(&ok, 10);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(line));
    return value;
}

void TF_RMapeamentoCamaraResfriamento::edtDestinosExit(QObject*)
{
    lblDestinos->setText(edtDestinos->toPlainText().trimmed().isEmpty() ? kAll : QString());
}

void TF_RMapeamentoCamaraResfriamento::edtLoteExit(QObject*)
{
    txtLote->setText(edtLote->toPlainText().trimmed().isEmpty() ? kAllLots : QString());
}

void TF_RMapeamentoCamaraResfriamento::edtCamaraExit(QObject*)
{
    txtCamara->setText(edtCamara->toPlainText().trimmed().isEmpty() ? kAll : QString());
}

void TF_RMapeamentoCamaraResfriamento::edtDestinosKeyDown(QObject*, int key, Qt::KeyboardModifiers)
{
    if (key == kKeyF3)
        b_pesquisaDestinoClick(b_pesquisaDestino);
}

void TF_RMapeamentoCamaraResfriamento::edtLoteKeyDown(QObject*, int key, Qt::KeyboardModifiers)
{
    if (key == kKeyF3)
        btnLoteClick(btnLote);
}

void TF_RMapeamentoCamaraResfriamento::edtCamaraKeyDown(QObject*, int key, Qt::KeyboardModifiers)
{
    if (key == kKeyF3)
        btnCamaraClick(btnCamara);
}

void TF_RMapeamentoCamaraResfriamento::stageMemo(QPlainTextEdit* memo, int key)
{
    ClearInClause(key);
    for (const QString& line : countedLines(memo)) {
        if (key == 3)
            AddInClause(key, TaggedValue::text(line));
        else
            AddInClause(key, TaggedValue::integer(lineToInteger(line)));
    }
}

QString TF_RMapeamentoCamaraResfriamento::searchDateLiteral(const QString& dateText) const
{
    // The date goes into the search text as a literal; TO_DATE with an explicit
    // format reads it the same whatever the server's date settings are.
    return QStringLiteral("TO_DATE(%1, 'DD/MM/YYYY')").arg(quoted(dateText));
}

void TF_RMapeamentoCamaraResfriamento::pick(QPlainTextEdit* memo, const QString& sql)
{
    auto* search = F_PesquisaGlobal7Report;
    if (!search)
        throw Error(QStringLiteral("A janela de pesquisa não está disponível."));
    search->parametrosPesquisa.Sql = sql;
    search->parametrosPesquisa.utilizaMultiplasSelecao = true;
    const std::optional<QStringList> chosen = search->Open();
    if (!chosen)
        return;
    for (const QString& code : *chosen)
        memo->appendPlainText(code);
    memo->setFocus();
    if (memo == edtDestinos)
        edtDestinosExit(memo);
    else if (memo == edtLote)
        edtLoteExit(memo);
    else
        edtCamaraExit(memo);
}

void TF_RMapeamentoCamaraResfriamento::b_pesquisaDestinoClick(QObject*)
{
    stageMemo(edtDestinos, 3);
    pick(edtDestinos,
         QStringLiteral("SELECT 0 SEL, DA.SIGLA \"Destino\", DA.DESCRICAO \"Descrição\", DA.ATIVO\n"
                        "  FROM VORNA_PEC.DESTINO_ABATE DA\n"
                        " WHERE DA.TIPO_DESTINO = 'P'\n"
                        "   AND NOT EXISTS ( SELECT 1 FROM VORNA.CLAUSULA_IN CI\n"
                        "                     WHERE CI.CHAVE = 3 AND CI.CARACTER = DA.SIGLA )\n"
                        " ORDER BY DA.PRIORIDADE"));
}

void TF_RMapeamentoCamaraResfriamento::btnCamaraClick(QObject*)
{
    stageMemo(edtCamara, 1);
    const QVariant company = currentLineCompany();
    const QString companyText = company.isNull() ? QStringLiteral("NULL") : QString::number(company.toDouble(), 'f', 0);
    const QDate date = cxDateEditDataAbate->dateOrNull();
    const QString dateText = date.isValid() ? date.toString(shortDateFormat()) : QString();
    pick(edtCamara,
         QStringLiteral("SELECT 0 SEL, C.CODIGO_CAMARA \"Código\", C.DESCRICAO \"Descrição\", C.ATIVO\n"
                        "  FROM VORNA_MAT.CAMARA C\n"
                        " WHERE C.TIPO_CAMARA = 'C'\n"
                        "   AND NOT EXISTS ( SELECT 1 FROM VORNA.CLAUSULA_IN CI\n"
                        "                     WHERE CI.CHAVE = 1 AND CI.NUMERO = C.CODIGO_CAMARA )\n"
                        "   AND EXISTS ( SELECT 1\n"
                        "                  FROM VORNA_MAT.ENDERECO_ALMOXARIFADO E\n"
                        "                  JOIN VORNA_MAT.ALMOXARIFADO A\n"
                        "                    ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
                        "                 WHERE E.ID_CAMARA = C.ID_CAMARA\n"
                        "                   AND A.CODIGO_EMPRESA = %1 )\n"
                        "   AND EXISTS ( SELECT 1\n"
                        "                  FROM VORNA_PEC.HISTORICO_ABERTURA_CAMARA H\n"
                        "                 WHERE H.ID_CAMARA = C.ID_CAMARA\n"
                        "                   AND H.DATA_ABATE = %2 )\n"
                        " ORDER BY C.CODIGO_CAMARA")
             .arg(companyText, searchDateLiteral(dateText)));
}

void TF_RMapeamentoCamaraResfriamento::btnLoteClick(QObject*)
{
    if (!cxDateEditDataAbate->hasDate()) {
        forms::showMessage(forms::MessageKind::Warning,
                           QStringLiteral("Atenção! Informe a Data do Abate antes de informar o Lote. "));
        return;
    }
    stageMemo(edtLote, 4);
    const QVariant company = currentLineCompany();
    const QString companyText = company.isNull() ? QStringLiteral("NULL") : QString::number(company.toDouble(), 'f', 0);
    pick(edtLote,
         QStringLiteral("SELECT 0 SEL, L.SEQUENCIA \"Sequência\",\n"
                        "       '( ' || TO_CHAR(L.SEQUENCIA) || ' )' ||\n"
                        "       NVL(VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE(L.ID_LOTE_ABATE), '') || ' - ' ||\n"
                        "       NVL(VORNA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE(L.ID_LOTE_ABATE), '') \"Propriedade Rural\"\n"
                        "  FROM VORNA_PEC.LOTE_ABATE L\n"
                        "  JOIN VORNA_PEC.ORDEM_COMPRA_GADO OC\n"
                        "    ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO\n"
                        " WHERE OC.CODIGO_EMPRESA = %1\n"
                        "   AND L.DATA = %2\n"
                        "   AND NOT EXISTS ( SELECT 1 FROM VORNA.CLAUSULA_IN CI\n"
                        "                     WHERE CI.CHAVE = 4 AND CI.NUMERO = L.SEQUENCIA )\n"
                        " ORDER BY L.SEQUENCIA")
             .arg(companyText, searchDateLiteral(cxDateEditDataAbate->text())));
}

void TF_RMapeamentoCamaraResfriamento::StageDestinationFilter()
{
    ClearInClause(3);
    filtrarProcedencia = 0;
    listaProcedenciaFiltro.clear();
    for (const QString& line : countedLines(edtDestinos)) {
        AddInClause(3, TaggedValue::text(line));
        filtrarProcedencia = 1;
        if (!listaProcedenciaFiltro.isEmpty())
            listaProcedenciaFiltro += QStringLiteral(", ");
        listaProcedenciaFiltro += line;
    }
    if (listaProcedenciaFiltro.trimmed().isEmpty())
        listaProcedenciaFiltro = kAll;
}

void TF_RMapeamentoCamaraResfriamento::StageLotFilter()
{
    ClearInClause(4);
    filtrarLote = 0;
    listaLoteFiltro.clear();
    for (const QString& line : countedLines(edtLote)) {
        AddInClause(4, TaggedValue::integer(lineToInteger(line)));
        filtrarLote = 1;
        if (!listaLoteFiltro.isEmpty())
            listaLoteFiltro += QStringLiteral(", ");
        listaLoteFiltro += line;
    }
    if (listaLoteFiltro.trimmed().isEmpty())
        listaLoteFiltro = kAll;
}

QString TF_RMapeamentoCamaraResfriamento::ChamberFilterList() const
{
    QStringList codes;
    for (const QString& line : countedLines(edtCamara))
        codes << QString::number(lineToInteger(line));
    return codes.join(QLatin1Char(','));
}

void TF_RMapeamentoCamaraResfriamento::B_VisualizaClick(QObject* sender)
{
    forms::TCF_Print_Form7::B_VisualizaClick(sender);
    if (!prepareRun())
        return;
    if (sender == B_Imprime) {
        report::printReport(ppRel(), this);
        return;
    }
    // The preview window lives for this one preview, also when it fails.
    std::unique_ptr<forms::TCF_Preview7> preview(new forms::TCF_Preview7(this));
    preview->Execute(ppRel());
}

bool TF_RMapeamentoCamaraResfriamento::prepareRun()
{
    // The staged lists live in the connection: should it be reopened in the
    // middle of the run, they are gone, and the run starts again once.
    const quint64 session = mainConnection().sessionId();
    bool found = stageAndOpen();
    if (mainConnection().sessionId() != session)
        found = stageAndOpen();
    if (!found)
        forms::showMessage(forms::MessageKind::Information, QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! "));
    return found;
}

bool TF_RMapeamentoCamaraResfriamento::stageAndOpen()
{
    runStarted();
    StageDestinationFilter();
    StageLotFilter();
    ClearInClause(1);
    m_layout->setVisible(QStringLiteral("ppRegionAssinatura"), chkExibirAssinatura->isChecked());
    for (const QString& line : countedLines(edtCamara))
        AddInClause(1, TaggedValue::integer(lineToInteger(line)));

    const RunFilter filter = runFilter();
    m_dataSets->openRelatorio(filter);
    if (m_dataSets->cds_Relatorio.isEmpty())
        return false;
    m_dataSets->OpenCarcassDetail(filter);
    carcassDetailOpened();
    openSummaryForRun();
    for (const QString& name : conformeParaElements())
        m_layout->setVisible(name, chkExibirConformePara->isChecked());
    return true;
}

bool TF_RMapeamentoCamaraResfriamento::runToPdf(const QString& fileName)
{
    if (!prepareRun())
        return false;
    // An earlier file is replaced only by a whole one.
    report::exportPdf(ppRel(), fileName);
    return true;
}

report::Report& TF_RMapeamentoCamaraResfriamento::ppRel() const
{
    return m_layout->ppRel();
}

TF_RMapeamentoCamaraResfriamentoV6::TF_RMapeamentoCamaraResfriamentoV6(QWidget* owner)
    : TF_RMapeamentoCamaraResfriamento(std::make_unique<TMapeamentoDataSetsV6>(mainConnection()), owner)
{
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV6"));
    createLayout();
}

QStringList TF_RMapeamentoCamaraResfriamentoV6::conformeParaElements() const
{
    return {QStringLiteral("ppRegionConformePara"), QStringLiteral("ppLabel17"), QStringLiteral("ppShape33"),
            QStringLiteral("ppRegionDadosConformePara"), QStringLiteral("ppRegionTotalPorLote"),
            QStringLiteral("ppRegionResumoConformePara"), QStringLiteral("ppRegionResumoDadosConformePara"),
            QStringLiteral("ppRegionResumoTotalConformePara"), QStringLiteral("ppSubReport3")};
}

void TF_RMapeamentoCamaraResfriamentoV6::windowShown()
{
    auto& v6 = static_cast<TMapeamentoDataSetsV6&>(dataSets());
    v6.sqlResumoOriginal = v6.Q_Resumo.sql();
}

void TF_RMapeamentoCamaraResfriamentoV6::runStarted()
{
    vCamara = true;
}

void TF_RMapeamentoCamaraResfriamentoV6::carcassDetailOpened()
{
    vCamara = false;
}

void TF_RMapeamentoCamaraResfriamentoV6::openSummaryForRun()
{
    dataSets().openResumo(runFilter(), ChamberFilterList());
}

TF_RMapeamentoCamaraResfriamentoV8::TF_RMapeamentoCamaraResfriamentoV8(QWidget* owner)
    : TF_RMapeamentoCamaraResfriamento(std::make_unique<TMapeamentoDataSetsV8>(mainConnection()), owner)
{
    setObjectName(QStringLiteral("F_RMapeamentoCamaraResfriamentoV8"));
    createLayout();
}

QStringList TF_RMapeamentoCamaraResfriamentoV8::conformeParaElements() const
{
    return {QStringLiteral("ppLabel17"), QStringLiteral("ppShape33"), QStringLiteral("ppRegionDadosConformePara"),
            QStringLiteral("ppRegionTotalPorLote"), QStringLiteral("ppRegionResumoConformePara"),
            QStringLiteral("ppRegionResumoDadosConformePara"), QStringLiteral("ppRegionResumoTotalConformePara"),
            QStringLiteral("ppSubReport3")};
}

} // namespace r08::reports
