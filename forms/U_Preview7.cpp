/*
 * Shows a report page by page in a modal dialog, with printing, saving, e-mail, zoom, an outline,
 * thumbnails and text search. Opening the window queues produceOnce(), which has the viewer make
 * the pages; an archived document arrives with its pages and skips that step. The viewer's signals
 * then drive the rest: added pages feed the outline, the thumbnails and the search, and a page
 * change updates the page number. The page-number box holds the focus by design, and an event
 * filter turns its keys into movements of the view. Executed, m_searchPending and m_digitsOnly
 * carry state between these events.
 */
#include "forms/U_Preview7.h"

#include "forms/BusyCursor.h"
#include "forms/MailComposer.h"
#include "forms/MessageBox.h"
#include "forms/NumEdit.h"
#include "platform/Error.h"
#include "platform/report/Archive.h"
#include "platform/report/OutlineView.h"
#include "platform/report/Page.h"
#include "platform/report/PageViewer.h"
#include "platform/report/PdfWriter.h"
#include "platform/report/PrintJob.h"
#include "platform/report/Renderer.h"
#include "platform/report/TextSearch.h"
#include "platform/report/ThumbnailView.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace r08::forms {

namespace {

const QColor Navy(0, 0, 128);

// Takes no focus, so a click leaves it in the page-number box, whose keys scroll the view. The
// parent owns the button, and the object name lets it be looked up.
QToolButton* speedButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    // Side by side, not spread over the group.
    button->setFixedSize(26, 24);
    return button;
}

// A group of the tool bar whose controls stand close together.
QHBoxLayout* groupRow(QGroupBox* group)
{
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(4, 0, 4, 2);
    row->setSpacing(1);
    // Holds the group box at the size its controls ask for, so the tool bar's spare width goes to
    // the stretch at its end.
    row->setSizeConstraint(QLayout::SetFixedSize);
    return row;
}

// The "&" in a caption makes the Alt shortcut of the button. Like the small buttons, it takes no
// focus.
QToolButton* captionButton(QWidget* parent, const char* name, const QString& caption, const QIcon& icon,
                           const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    button->setFixedSize(60, 50);
    QFont f = button->font();
    f.setBold(true);
    button->setFont(f);
    // Navy while it can be clicked; the style's grey when disabled.
    QPalette pal = button->palette();
    pal.setColor(QPalette::Active, QPalette::ButtonText, Navy);
    pal.setColor(QPalette::Inactive, QPalette::ButtonText, Navy);
    button->setPalette(pal);
    return button;
}

// fromTheme() gives a null icon where no icon theme has the name, as is usual on Windows; the
// style's own picture then stands in.
QIcon saveIcon(const QStyle* style)
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("document-save"));
    return icon.isNull() ? style->standardIcon(QStyle::SP_DialogSaveButton) : icon;
}

QIcon themeIcon(const char* name, const QStyle* style, QStyle::StandardPixmap fallback)
{
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    return icon.isNull() ? style->standardIcon(fallback) : icon;
}

// The preview's own choices, in the user's settings of the module.
QSettings previewSettings()
{
    // NativeFormat means the registry on Windows and a configuration file on Linux. A QSettings
    // cannot be copied; returning it as a temporary builds it directly in the caller.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("R08"), QStringLiteral("r08"));
}

const QString kWholeWordsKey = QStringLiteral("Visualizacao/PalavraInteira");

QIcon printIcon(const QStyle* style)
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("document-print"));
    return icon.isNull() ? style->standardIcon(QStyle::SP_FileDialogDetailedView) : icon;
}

// These are positions in ComboBoxZoom, so they must follow the order of its items.
enum ZoomItem { ZoomPageWidth, ZoomWholePage, ZoomNormal };
// Indexed by the same positions: item 6, "75%", gives 75. The two leading zeros belong to the
// fitting modes, for which applyZoom() reads no percentage.
const int ZoomPercent[] = {0, 0, 100, 10, 25, 50, 75, 100, 150};

} // namespace

// Builds the controls first, then the menu, then the connections, and ends with updateSaving(),
// which needs the buttons and menu entries to exist. The widgets have parents and are deleted with
// the dialog; m_search is owned by its pointer.
TCF_Preview7::TCF_Preview7(QWidget* parent)
    : QDialog(parent)
    , m_search(std::make_unique<platform::report::TextSearch>())
{
    using platform::report::PageViewer;
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(941, 658);

    auto* toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(55);
    auto* bar = new QHBoxLayout(toolBar);
    bar->setContentsMargins(2, 2, 2, 2);
    bar->setSpacing(2);

    B_Sair = captionButton(toolBar, "B_Sair", QStringLiteral("&Sair"),
                           style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("Fechar a janela"));
    B_Imprime = captionButton(toolBar, "B_Imprime", QStringLiteral("&Imprime"), printIcon(style()),
                              QStringLiteral("Imprimir o relatório"));
    B_Salva = captionButton(toolBar, "B_Salva", QStringLiteral("Sal&va"), saveIcon(style()),
                            QStringLiteral("Salvar o relatório em PDF ou em arquivo do relatório"));
    B_Planilha = captionButton(toolBar, "B_Planilha", QStringLiteral("&Planilha"),
                               themeIcon("x-office-spreadsheet", style(), QStyle::SP_FileDialogListView),
                               QStringLiteral("Salvar as carcaças, o resumo e os filtros em planilha (.xlsx)"));
    B_Email = captionButton(toolBar, "B_Email", QStringLiteral("&E-mail"),
                            themeIcon("mail-send", style(), QStyle::SP_DialogYesButton),
                            QStringLiteral("Enviar o relatório em PDF por e-mail"));
    auto* divider = new QFrame(toolBar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);

    GroupBoxPaginacao = new QGroupBox(QStringLiteral("Paginação"), toolBar);
    GroupBoxPaginacao->setObjectName(QStringLiteral("GroupBoxPaginacao"));
    QHBoxLayout* paging = groupRow(GroupBoxPaginacao);
    SpeedButton3 = speedButton(GroupBoxPaginacao, "SpeedButton3", QStyle::SP_MediaSkipBackward,
                               QStringLiteral("Primeira página"));
    SpeedButton4 = speedButton(GroupBoxPaginacao, "SpeedButton4", QStyle::SP_MediaSeekBackward,
                               QStringLiteral("Página anterior"));
    NumEdit1 = new TNumEdit(GroupBoxPaginacao);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Whole numbers only. The limits stay at 0, which turns off the box's range check, so leaving
    // it raises OnExit.
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setValue(1);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    QFont boxFont = NumEdit1->font();
    boxFont.setBold(true);
    boxFont.setPointSize(10);
    NumEdit1->setFont(boxFont);
    NumEdit1->setFixedWidth(60);
    SpeedButton5 = speedButton(GroupBoxPaginacao, "SpeedButton5", QStyle::SP_MediaSeekForward,
                               QStringLiteral("Próxima página"));
    SpeedButton6 = speedButton(GroupBoxPaginacao, "SpeedButton6", QStyle::SP_MediaSkipForward,
                               QStringLiteral("Última página"));
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton3), static_cast<QWidget*>(SpeedButton4),
                       static_cast<QWidget*>(NumEdit1), static_cast<QWidget*>(SpeedButton5),
                       static_cast<QWidget*>(SpeedButton6)})
        paging->addWidget(w);

    GroupBoxZoom = new QGroupBox(QStringLiteral("Zoom"), toolBar);
    GroupBoxZoom->setObjectName(QStringLiteral("GroupBoxZoom"));
    QHBoxLayout* zoomLayout = groupRow(GroupBoxZoom);
    ComboBoxZoom = new QComboBox(GroupBoxZoom);
    ComboBoxZoom->setObjectName(QStringLiteral("ComboBoxZoom"));
    ComboBoxZoom->setToolTip(QStringLiteral("Zoom"));
    // The order is fixed by ZoomItem and ZoomPercent. An item added here needs its percentage at
    // the same position there.
    ComboBoxZoom->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                            QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                            QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                            QStringLiteral("150%")});
    ComboBoxZoom->setMinimumWidth(140);
    zoomLayout->addWidget(ComboBoxZoom);

    GroupBoxLocalizar = new QGroupBox(QStringLiteral("Localizar"), toolBar);
    GroupBoxLocalizar->setObjectName(QStringLiteral("GroupBoxLocalizar"));
    QHBoxLayout* findRow = groupRow(GroupBoxLocalizar);
    EditLocalizar = new QLineEdit(GroupBoxLocalizar);
    EditLocalizar->setObjectName(QStringLiteral("EditLocalizar"));
    EditLocalizar->setPlaceholderText(QStringLiteral("SISBOV, lote, destino..."));
    EditLocalizar->setToolTip(QStringLiteral("Localizar um texto no relatório (Ctrl+F); Enter ou F3: próxima "
                                             "ocorrência, Shift+F3: anterior"));
    EditLocalizar->setClearButtonEnabled(true);
    EditLocalizar->setFixedWidth(170);
    B_LocalizaAnterior = speedButton(GroupBoxLocalizar, "B_LocalizaAnterior", QStyle::SP_ArrowUp,
                                     QStringLiteral("Ocorrência anterior (Shift+F3)"));
    B_LocalizaProxima = speedButton(GroupBoxLocalizar, "B_LocalizaProxima", QStyle::SP_ArrowDown,
                                    QStringLiteral("Próxima ocorrência (F3)"));
    ChkPalavraInteira = new QCheckBox(QStringLiteral("Palavra inteira"), GroupBoxLocalizar);
    ChkPalavraInteira->setObjectName(QStringLiteral("ChkPalavraInteira"));
    ChkPalavraInteira->setFocusPolicy(Qt::NoFocus);
    ChkPalavraInteira->setToolTip(QStringLiteral("Só o texto inteiro, não dentro de outro número ou palavra "
                                                 "(ligado ao digitar só números)"));
    ChkPalavraInteira->setChecked(previewSettings().value(kWholeWordsKey, false).toBool());
    // The search has to start out agreeing with the stored choice, since searchTyped() does not
    // run until something is typed or clicked.
    m_search->setWholeWords(ChkPalavraInteira->isChecked());
    L_Localizar = new QLabel(GroupBoxLocalizar);
    L_Localizar->setObjectName(QStringLiteral("L_Localizar"));
    L_Localizar->setFixedWidth(120);
    for (QWidget* w : {static_cast<QWidget*>(EditLocalizar), static_cast<QWidget*>(B_LocalizaAnterior),
                       static_cast<QWidget*>(B_LocalizaProxima), static_cast<QWidget*>(ChkPalavraInteira),
                       static_cast<QWidget*>(L_Localizar)})
        findRow->addWidget(w);

    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(B_Salva);
    bar->addWidget(B_Planilha);
    bar->addWidget(B_Email);
    bar->addWidget(divider);
    bar->addWidget(GroupBoxPaginacao);
    bar->addWidget(GroupBoxZoom);
    bar->addWidget(GroupBoxLocalizar);
    bar->addStretch();

    ppViewer1 = new PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setZoomPercentage(100);
    ppViewer1->setZoomMode(PageViewer::PageWidth);
    // The pages are scrolled through the page-number box, so the view itself never needs the
    // focus.
    ppViewer1->setFocusPolicy(Qt::NoFocus);
    // Called by the viewer for one page at a time. It asks for the document anew on each call,
    // since setDocument() or a new production can replace it; a blank query gives no highlights.
    ppViewer1->setHighlightProvider([this](int page) {
        const platform::report::Document* doc = ppViewer1->document();
        return doc && !m_search->query().trimmed().isEmpty() ? m_search->highlights(*doc, page)
                                                             : QList<PageViewer::Highlight>();
    });

    // Beside the pages: their outline and thumbnails.
    PageControlNavegacao = new QTabWidget(this);
    PageControlNavegacao->setObjectName(QStringLiteral("PageControlNavegacao"));
    TreeEstrutura = new platform::report::OutlineView(PageControlNavegacao);
    TreeEstrutura->setObjectName(QStringLiteral("TreeEstrutura"));
    ListMiniaturas = new platform::report::ThumbnailView(PageControlNavegacao);
    ListMiniaturas->setObjectName(QStringLiteral("ListMiniaturas"));
    PageControlNavegacao->addTab(TreeEstrutura, QStringLiteral("Estrutura"));
    PageControlNavegacao->addTab(ListMiniaturas, QStringLiteral("Miniaturas"));
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->addWidget(PageControlNavegacao);
    Splitter1->addWidget(ppViewer1);
    // When the window grows, the pages get the extra width and the navigation panel keeps its own.
    // The starting sizes add up to the window's first width: 230 + 711 = 941.
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({230, 711});

    L_Status = new QLabel(QStringLiteral("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setFixedHeight(15);
    QFont statusFont = L_Status->font();
    statusFont.setBold(true);
    L_Status->setFont(statusFont);
    QPalette statusPalette = L_Status->palette();
    statusPalette.setColor(QPalette::WindowText, Qt::black);
    L_Status->setPalette(statusPalette);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(L_Status);

    // The entries do the same work as the tool bar's buttons and add the shortcuts, so a new
    // command normally needs a button, an action and a line in updateSaving().
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* printAction = PopupMenu1->addAction(QStringLiteral("Imprime"));
    printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    MenuSalvarPdf = PopupMenu1->addAction(QStringLiteral("Salvar em PDF ..."));
    MenuSalvarPdf->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    MenuSalvarArquivo = PopupMenu1->addAction(QStringLiteral("Salvar arquivo do relatório ..."));
    MenuSalvarArquivo->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    MenuPlanilha = PopupMenu1->addAction(QStringLiteral("Planilha ..."));
    MenuEmail = PopupMenu1->addAction(QStringLiteral("E-mail"));
    PopupMenu1->addSeparator();
    QAction* pageAction = PopupMenu1->addAction(QStringLiteral("Ir para página ..."));
    pageAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    QAction* zoomAction = PopupMenu1->addAction(QStringLiteral("Zoom"));
    zoomAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    MenuLocalizar = PopupMenu1->addAction(QStringLiteral("Localizar ..."));
    MenuLocalizar->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    MenuProxima = PopupMenu1->addAction(QStringLiteral("Próxima ocorrência"));
    MenuProxima->setShortcut(QKeySequence(Qt::Key_F3));
    MenuAnterior = PopupMenu1->addAction(QStringLiteral("Ocorrência anterior"));
    MenuAnterior->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    PopupMenu1->addSeparator();
    QAction* closeAction = PopupMenu1->addAction(QStringLiteral("Sair"));
    closeAction->setShortcut(QKeySequence(Qt::Key_Escape));
    // Added to the window as well, so the shortcuts work without opening the menu.
    addActions({printAction, MenuSalvarPdf, MenuSalvarArquivo, MenuPlanilha, MenuEmail, pageAction, zoomAction,
                MenuLocalizar, MenuProxima, MenuAnterior, closeAction});
    // The signal gives the place in the dialog's coordinates, while popup() wants the screen's.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    connect(printAction, &QAction::triggered, this, &TCF_Preview7::printReport);
    connect(MenuSalvarPdf, &QAction::triggered, this, [this] { saveWithDialog(false); });
    connect(MenuSalvarArquivo, &QAction::triggered, this, [this] { saveWithDialog(true); });
    connect(MenuPlanilha, &QAction::triggered, this, &TCF_Preview7::saveSpreadsheetWithDialog);
    connect(MenuEmail, &QAction::triggered, this, [this] { SendByEmail(); });
    connect(pageAction, &QAction::triggered, NumEdit1, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    connect(zoomAction, &QAction::triggered, ComboBoxZoom,
            [this] { ComboBoxZoom->setFocus(Qt::ShortcutFocusReason); });
    // Selecting the old text lets a new search replace it by just typing.
    connect(MenuLocalizar, &QAction::triggered, EditLocalizar, [this] {
        EditLocalizar->setFocus(Qt::ShortcutFocusReason);
        EditLocalizar->selectAll();
    });
    connect(MenuProxima, &QAction::triggered, this, [this] { findNext(false); });
    connect(MenuAnterior, &QAction::triggered, this, [this] { findNext(true); });
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    connect(B_Sair, &QToolButton::clicked, this, &QWidget::close);
    connect(B_Imprime, &QToolButton::clicked, this, &TCF_Preview7::printReport);
    connect(B_Salva, &QToolButton::clicked, this, [this] { saveWithDialog(false); });
    connect(B_Planilha, &QToolButton::clicked, this, &TCF_Preview7::saveSpreadsheetWithDialog);
    connect(B_Email, &QToolButton::clicked, this, [this] { SendByEmail(); });
    // clicked() is raised by the user alone, not by setChecked(). With toggled(), the tick that
    // searchTyped() sets for digits would be stored as the user's choice.
    connect(ChkPalavraInteira, &QCheckBox::clicked, this, &TCF_Preview7::wholeWordsClicked);
    connect(SpeedButton3, &QToolButton::clicked, ppViewer1, [this] { ppViewer1->firstPage(); });
    connect(SpeedButton4, &QToolButton::clicked, ppViewer1, [this] { ppViewer1->priorPage(); });
    connect(SpeedButton5, &QToolButton::clicked, ppViewer1, [this] { ppViewer1->nextPage(); });
    connect(SpeedButton6, &QToolButton::clicked, ppViewer1, [this] { ppViewer1->lastPage(); });
    connect(ComboBoxZoom, &QComboBox::activated, this, &TCF_Preview7::applyZoom);
    connect(B_LocalizaAnterior, &QToolButton::clicked, this, [this] { findNext(true); });
    connect(B_LocalizaProxima, &QToolButton::clicked, this, [this] { findNext(false); });
    connect(EditLocalizar, &QLineEdit::textChanged, this, &TCF_Preview7::searchTyped);
    // Lets eventFilter() take Enter before QDialog uses it to press a default button.
    EditLocalizar->installEventFilter(this);

    // Focus reaching the box before production starts it. Once Executed is set, later visits to
    // the box do nothing here.
    connect(NumEdit1, &TNumEdit::OnEnter, this, [this] {
        // Queued, so the window is drawn before a long production starts.
        if (!Executed)
            QMetaObject::invokeMethod(this, &TCF_Preview7::produceOnce, Qt::QueuedConnection);
    });
    connect(NumEdit1, &TNumEdit::OnExit, this, &TCF_Preview7::gotoTypedPage);
    // setValue() changes the number without raising OnExit, so following the view does not send it
    // to a page again.
    connect(ppViewer1, &PageViewer::pageChanged, NumEdit1, [this](int page) {
        NumEdit1->setValue(page);
        ListMiniaturas->setCurrentPage(page);
    });
    connect(ppViewer1, &PageViewer::statusChanged, L_Status, &QLabel::setText);
    // Queued: the view paints the pages that came before the outline, the
    // thumbnails and the search take them in.
    connect(ppViewer1, &PageViewer::pagesAdded, this, &TCF_Preview7::pagesAdded, Qt::QueuedConnection);
    connect(ppViewer1, &PageViewer::documentReset, this, &TCF_Preview7::documentReset);
    connect(ppViewer1, &PageViewer::zoomChanged, this, &TCF_Preview7::showZoomOfView);
    connect(TreeEstrutura, &platform::report::OutlineView::placeChosen, ppViewer1,
            [this](int page, const QRectF& place) {
                ppViewer1->showPlace(page, place, PageViewer::Placement::Top);
            });
    // gotoPage() is followed by a scroll so that the page is seen from its top, wherever the view
    // stood before.
    connect(ListMiniaturas, &platform::report::ThumbnailView::pageChosen, ppViewer1, [this](int page) {
        ppViewer1->gotoPage(page);
        ppViewer1->scrollToTop();
    });
    NumEdit1->installEventFilter(this);

    setTabOrder(NumEdit1, ComboBoxZoom);
    setTabOrder(ComboBoxZoom, EditLocalizar);
    setTabOrder(EditLocalizar, PageControlNavegacao);
    // No pages exist yet, so this disables saving and e-mail from the start.
    updateSaving();
}

// Defined here because deleting m_search needs the complete TextSearch type, which this file
// includes.
TCF_Preview7::~TCF_Preview7() = default;

// Returns when the window closes. Just the report's address goes to the viewer, so the report must
// outlive the call. The pages are not made here but after the window shows, by the call
// showEvent() queues.
void TCF_Preview7::Execute(platform::report::Report& report, platform::report::ReadScope scope)
{
    ppViewer1->setReport(&report);
    ppViewer1->setReadScope(std::move(scope));
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

// No report is set here, so on a fresh dialog produceOnce() returns at once and the given pages
// stay.
void TCF_Preview7::ExecuteDocument(std::shared_ptr<platform::report::Document> document)
{
    ppViewer1->setDocument(std::move(document));
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TCF_Preview7::showEvent(QShowEvent* event)
{
    // A window restored from the task bar is the same showing: its pages stay.
    if (event->spontaneous()) {
        QDialog::showEvent(event);
        return;
    }
    // Centred at the first showing only, so a later one leaves the window where the user put it.
    if (!m_centred) {
        m_centred = true;
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
    // A new showing makes the report again. This has to be cleared before the queued produceOnce()
    // runs, or that call would return without producing.
    Executed = false;
    // The list and the view agree also when the window is shown again.
    ComboBoxZoom->setCurrentIndex(ZoomPageWidth);
    // Changing the list's index in code does not raise activated(), so applyZoom() does not run
    // and the view must be told separately.
    ppViewer1->setZoomMode(platform::report::PageViewer::PageWidth);
    NumEdit1->setFocus(Qt::OtherFocusReason);
    // The box is the first focus stop: producing here as well covers a window
    // that opens without becoming active.
    QMetaObject::invokeMethod(this, &TCF_Preview7::produceOnce, Qt::QueuedConnection);
}

// Closing the window and Escape both arrive here through QDialog's reject(), so this one place
// covers them.
void TCF_Preview7::done(int result)
{
    // Closing while the pages are being made stops making them.
    if (ppViewer1->isProducing())
        ppViewer1->cancelProduction();
    QDialog::done(result);
}

void TCF_Preview7::produceOnce()
{
    // The focus and the showing can each queue a call; the second finds Executed set and does
    // nothing. The visibility test drops a call that arrives after the window was closed.
    if (Executed || !ppViewer1->report() || !isVisible())
        return;
    // Marked before producing: a failure is shown once, not again every time
    // the box gets the focus back from the error box.
    Executed = true;
    // A failure becomes an error box and does not leave this method, so the buttons are brought up
    // to date either way.
    runHandler([this] { ppViewer1->produce(); });
    updateSaving();
}

// Runs when the box loses the focus and, through pageNumberKey(), on Enter. Before the pages are
// produced the number is ignored.
void TCF_Preview7::gotoTypedPage()
{
    if (ppViewer1->isProduced())
        ppViewer1->gotoPage(int(NumEdit1->Value()));
}

// Receives the list position. Items 0 and 1 fit the page to the view; the others look up their
// percentage, so item 4 gives 25, and items 2 and 7 both give 100.
void TCF_Preview7::applyZoom(int item)
{
    if (item == ZoomPageWidth) {
        ppViewer1->setZoomMode(platform::report::PageViewer::PageWidth);
    } else if (item == ZoomWholePage) {
        ppViewer1->setZoomMode(platform::report::PageViewer::WholePage);
    } else if (item >= ZoomNormal && item < int(std::size(ZoomPercent))) {
        ppViewer1->setZoomPercentage(ZoomPercent[item]);
        ppViewer1->setZoomMode(platform::report::PageViewer::Percentage);
    }
    // Back to the page-number box, so that the arrow keys scroll the pages again instead of
    // changing the zoom.
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// The wheel zoomed the view: the list shows the percentage it went to.
void TCF_Preview7::showZoomOfView()
{
    // Only an exact entry is picked: 75 finds "75%", while 110 finds nothing and the list keeps
    // its last choice. Setting the index does not raise activated(), so the view is not zoomed a
    // second time.
    const int item = ComboBoxZoom->findText(QStringLiteral("%1%").arg(ppViewer1->zoomPercentage()));
    if (item >= 0)
        ComboBoxZoom->setCurrentIndex(item);
}

// Either a report or finished pages will do, so an archived document prints as well. Failures from
// the viewer end in the error box.
void TCF_Preview7::printReport()
{
    // The pages shown go to the printer: not while they are still being made.
    if ((ppViewer1->report() || ppViewer1->isProduced()) && !ppViewer1->isProducing())
        runHandler([this] { ppViewer1->print(); });
}

// Must run after whatever changes the pages or the spreadsheet writer. The save and e-mail methods
// check the state again themselves, since they can be reached without the buttons.
void TCF_Preview7::updateSaving()
{
    const bool ready = ppViewer1->isProduced() && ppViewer1->pageCount() > 0;
    B_Salva->setEnabled(ready);
    MenuSalvarPdf->setEnabled(ready);
    MenuSalvarArquivo->setEnabled(ready);
    B_Email->setEnabled(ready);
    MenuEmail->setEnabled(ready);
    // The spreadsheet does not come from the pages but from a function the caller supplies;
    // without one the button stays off.
    B_Planilha->setEnabled(ready && m_spreadsheetWriter);
    MenuPlanilha->setEnabled(ready && m_spreadsheetWriter);
}

// An empty function takes the spreadsheet away again, and the button follows at once.
void TCF_Preview7::setSpreadsheetWriter(std::function<void(const QString&)> writer)
{
    m_spreadsheetWriter = std::move(writer);
    updateSaving();
}

QString TCF_Preview7::defaultSpreadsheetName() const
{
    // Without a document the name is built from an empty title.
    const platform::report::Document* doc = ppViewer1->document();
    return platform::report::defaultFileName(doc ? doc->name : QString(), QStringLiteral("xlsx"));
}

// Throws when the report is not complete, so call it inside runHandler() or catch the error. The
// status line changes only after the writer returned without throwing.
void TCF_Preview7::SaveSpreadsheetTo(const QString& fileName)
{
    if (!m_spreadsheetWriter || !ppViewer1->isProduced() || ppViewer1->isProducing())
        throw Error(QStringLiteral("O relatório ainda não foi gerado por inteiro."));
    const BusyCursor busy;
    m_spreadsheetWriter(fileName);
    L_Status->setText(QStringLiteral("Planilha salva em %1").arg(QDir::toNativeSeparators(fileName)));
}

// Unlike SaveSpreadsheetTo(), it leaves quietly when there is nothing to save. Cancelling the
// dialog writes nothing.
void TCF_Preview7::saveSpreadsheetWithDialog()
{
    if (!m_spreadsheetWriter || !ppViewer1->isProduced() || ppViewer1->isProducing())
        return;
    QFileDialog dialog(this, QStringLiteral("Salvar a planilha"));
    dialog.setObjectName(QStringLiteral("SpreadsheetDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({QStringLiteral("Planilha (*.xlsx)")});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    const QString start = defaultSpreadsheetName();
    // The proposed name may carry a folder; the dialog takes the folder and the file name
    // separately.
    dialog.setDirectory(QFileInfo(start).absolutePath());
    dialog.selectFile(QFileInfo(start).fileName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    runHandler([&] { SaveSpreadsheetTo(fileName); });
}

// Returns the path of the attached PDF once the mail program has it, and an empty string in the
// other cases. It writes the file, hands it over and then acts on the outcome; a failure is shown
// here, so the caller need not report it.
QString TCF_Preview7::SendByEmail()
{
    const platform::report::Document* doc = ppViewer1->document();
    if (!doc || !ppViewer1->isProduced() || ppViewer1->isProducing() || ppViewer1->pageCount() == 0)
        return {};
    QString file;
    // Errors while writing become the error box and leave `written` false, so no message is opened
    // with a missing or partial attachment.
    const bool written = runHandler([&] {
        const QString folder = privateMailFolder();
        if (folder.isEmpty())
            throw Error(QStringLiteral("Não foi possível criar uma pasta temporária para o anexo."));
        const QString name = QFileInfo(platform::report::defaultFileName(doc->name, QStringLiteral("pdf"))).fileName();
        // A name of its own for every message: an earlier one may still be open.
        QString target = QDir(folder).filePath(name);
        // With "Mapa.pdf" and "Mapa (2).pdf" already in the folder, the next is "Mapa (3).pdf".
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(QFileInfo(name).completeBaseName()).arg(n));
        const BusyCursor busy;
        platform::report::writePdf(*doc, target);
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        file = target;
    });
    if (!written)
        return {};
    // A title still at its default, or empty, says nothing about the report, so a general subject
    // is used.
    const QString subject = windowTitle() == QStringLiteral("Visualização") || windowTitle().isEmpty()
        ? QStringLiteral("Mapeamento de Câmaras de Resfriamento")
        : windowTitle();
    // The inner block ends the busy cursor before a question or an error box can appear.
    MailResult result;
    {
        const BusyCursor busy;
        result = composeMail(file, subject);
    }
    // Handed returns from inside the switch and so keeps the file, which the mail program may
    // still have to read. The other outcomes break out and reach the removal below.
    switch (result.outcome) {
    case MailHandOff::Handed:
        L_Status->setText(QStringLiteral("Relatório anexado a uma nova mensagem de e-mail"));
        return file;
    case MailHandOff::NoComposer:
        if (showMessage(MessageKind::Confirmation,
                        QStringLiteral("Nenhum programa de e-mail foi encontrado neste computador para enviar o "
                                       "relatório.\nDeseja salvar o relatório em PDF para enviá-lo depois?"),
                        QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes)
            saveWithDialog(false);
        break;
    case MailHandOff::Failed:
        showMessage(MessageKind::Error, QStringLiteral("O programa de e-mail não abriu a mensagem.%1")
                                            .arg(result.message.isEmpty() ? QString() : u'\n' + result.message));
        break;
    }
    // No message uses the file now. A PDF saved through the dialog above is a separate one,
    // written from the document.
    QFile::remove(file);
    return {};
}

QString TCF_Preview7::defaultSaveName(bool archive) const
{
    const platform::report::Document* doc = ppViewer1->document();
    return platform::report::defaultFileName(doc ? doc->name : QString(),
                                             archive ? platform::report::archiveSuffix() : QStringLiteral("pdf"));
}

// The suffix alone chooses the format, in upper or lower case; a name with another suffix, or with
// none, is written as PDF. Throws when the pages are not ready, and reports success only after the
// writing returned.
void TCF_Preview7::SaveTo(const QString& fileName)
{
    const platform::report::Document* doc = ppViewer1->document();
    if (!doc || !ppViewer1->isProduced())
        throw Error(QStringLiteral("O relatório ainda não foi gerado por inteiro."));
    const BusyCursor busy;
    if (QFileInfo(fileName).suffix().compare(platform::report::archiveSuffix(), Qt::CaseInsensitive) == 0)
        platform::report::writeArchive(*doc, fileName);
    else
        platform::report::writePdf(*doc, fileName);
    L_Status->setText(QStringLiteral("Relatório salvo em %1").arg(QDir::toNativeSeparators(fileName)));
}

// `archive` sets just the type the dialog opens with. The user can switch it, and SaveTo() goes by
// the name finally chosen.
void TCF_Preview7::saveWithDialog(bool archive)
{
    if (!ppViewer1->isProduced() || ppViewer1->isProducing())
        return;
    const QString pdfFilter = QStringLiteral("PDF (*.pdf)");
    const QString archiveFilter =
        QStringLiteral("Arquivo do relatório (*.%1)").arg(platform::report::archiveSuffix());
    QFileDialog dialog(this, QStringLiteral("Salvar o relatório"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({pdfFilter, archiveFilter});
    const QString start = defaultSaveName(archive);
    dialog.setDirectory(QFileInfo(start).absolutePath());
    dialog.selectFile(QFileInfo(start).fileName());
    dialog.selectNameFilter(archive ? archiveFilter : pdfFilter);
    dialog.setDefaultSuffix(archive ? platform::report::archiveSuffix() : QStringLiteral("pdf"));
    // Another type chosen: the name follows it.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        // The suffix changes before the name, so that a name typed without one gets the new
        // type's. The default name for that type then replaces the one in the box; the folder
        // stays.
        const QString suffix = filter == archiveFilter ? platform::report::archiveSuffix() : QStringLiteral("pdf");
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(QFileInfo(defaultSaveName(suffix != QLatin1String("pdf"))).fileName());
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    runHandler([&] { SaveTo(fileName); });
}

// Reached through a queued connection, so the document may have gone by then; hence the null test.
// The buttons are updated last because the pages added may be the ones saving was waiting for.
void TCF_Preview7::pagesAdded(int count)
{
    const platform::report::Document* doc = ppViewer1->document();
    if (!doc)
        return;
    TreeEstrutura->addPages(*doc, count);
    ListMiniaturas->setPageCount(count);
    if (m_search->scan(*doc)) {
        ppViewer1->updateHighlights();
        // A search made while pages were still coming had found nothing. Its first hit is shown
        // once and the flag cleared, so further pages do not pull the view away from the reader.
        if (m_searchPending && m_search->current() < 0) {
            m_searchPending = false;
            m_search->setCurrent(m_search->firstFrom(m_searchFromPage));
            showCurrentHit();
        }
    }
    showSearchCount();
    updateSaving();
}

// Drops what belonged to the old document but keeps the query. If there is one, it is marked
// pending from page 0, so pagesAdded() shows its first hit in the new document.
void TCF_Preview7::documentReset()
{
    TreeEstrutura->clearOutline();
    ListMiniaturas->setDocument(ppViewer1->sharedDocument());
    m_search->reset();
    m_searchPending = !m_search->query().trimmed().isEmpty();
    m_searchFromPage = 0;
    showSearchCount();
    updateSaving();
}

// Saved before searchTyped() runs, because that method may read the stored choice back.
void TCF_Preview7::wholeWordsClicked(bool checked)
{
    // The user's own choice is kept; the one digits make is not.
    previewSettings().setValue(kWholeWordsKey, checked);
    m_search->setWholeWords(checked);
    searchTyped();
}

void TCF_Preview7::searchTyped()
{
    // Digits alone are a lot, a sequence or a SISBOV: whole numbers by
    // default. Leaving digits gives back the user's own choice.
    const bool digits = platform::report::TextSearch::suggestsWholeWords(EditLocalizar->text());
    // The tick changes only when the text turns into digits or stops being digits. After "123" has
    // ticked it, a user who unticks it can go on to "1234" without its being ticked again.
    if (digits != m_digitsOnly) {
        m_digitsOnly = digits;
        ChkPalavraInteira->setChecked(digits || previewSettings().value(kWholeWordsKey, false).toBool());
    }
    m_search->setWholeWords(ChkPalavraInteira->isChecked());
    m_search->setQuery(EditLocalizar->text());
    // The viewer counts pages from 1 and the search from 0, so on page 5 the search starts at 4.
    // The maximum covers a view with no current page.
    m_searchFromPage = std::max(0, ppViewer1->absolutePageNo() - 1);
    m_searchPending = false;
    if (const platform::report::Document* doc = ppViewer1->document())
        m_search->scan(*doc);
    if (!m_search->query().trimmed().isEmpty()) {
        m_search->setCurrent(m_search->firstFrom(m_searchFromPage));
        // None yet while pages are still coming: the first to come is shown.
        m_searchPending = m_search->current() < 0 && ppViewer1->isProducing();
        showCurrentHit();
    }
    // Also needed for an emptied box, so that the old highlights disappear.
    ppViewer1->updateHighlights();
    showSearchCount();
}

// Goes to the hit after or before the current one, round the ends. With an empty query it just
// puts the focus in the search box.
void TCF_Preview7::findNext(bool backward)
{
    if (m_search->query().trimmed().isEmpty()) {
        EditLocalizar->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    // Leaving on zero hits also protects the remainder below from dividing by zero.
    const int count = int(m_search->hits().size());
    if (count == 0)
        return;
    int at = m_search->current();
    // With no current hit, going forward takes the first one from the page in view, and going
    // backward the one before it.
    if (at < 0)
        at = m_search->firstFrom(std::max(0, ppViewer1->absolutePageNo() - 1)) - (backward ? 1 : 0);
    else
        at += backward ? -1 : 1;
    // Adding the count keeps the index from being negative: with 5 hits, -1 becomes 4, and 5
    // becomes 0.
    m_search->setCurrent((at + count) % count);
    // The user has chosen a hit, so pages still arriving must not move the view to another.
    m_searchPending = false;
    showCurrentHit();
    ppViewer1->updateHighlights();
    showSearchCount();
}

// Does nothing without a document or a current hit, so callers may use it straight after
// setCurrent(). Hits count pages from 0, the viewer from 1.
void TCF_Preview7::showCurrentHit()
{
    const platform::report::Document* doc = ppViewer1->document();
    const int current = m_search->current();
    if (!doc || current < 0)
        return;
    const platform::report::SearchHit& hit = m_search->hits()[size_t(current)];
    ppViewer1->showPlace(hit.page + 1, m_search->hitRect(*doc, hit));
}

// Hits are numbered from 1 for the reader: index 2 of 17 shows "3 de 17". With hits but none
// current, the later test replaces what would read "0 de 17" by the total alone.
void TCF_Preview7::showSearchCount()
{
    const int count = int(m_search->hits().size());
    QString text;
    if (!m_search->query().trimmed().isEmpty()) {
        if (count > 0)
            text = QStringLiteral("%1 de %2").arg(m_search->current() + 1).arg(count);
        else if (ppViewer1->isProducing())
            text = QStringLiteral("procurando ...");
        else
            text = QStringLiteral("nenhuma ocorrência");
        if (count > 0 && m_search->current() < 0)
            text = QStringLiteral("%1 ocorrências").arg(count);
    }
    L_Localizar->setText(text);
    B_LocalizaAnterior->setEnabled(count > 0);
    B_LocalizaProxima->setEnabled(count > 0);
}

// Sees the keys of the search box and the page-number box before they do. Returning true keeps the
// event from the box; what is not handled goes on to QDialog.
bool TCF_Preview7::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == EditLocalizar && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Shift+Enter searches backward, as Shift+F3 does.
            findNext(key->modifiers() & Qt::ShiftModifier);
            return true;
        }
    }
    if (watched == NumEdit1) {
        // Qt sends this event first to ask whether the focused widget wants the key for itself.
        // Ignoring it and stopping it here keeps the line edit from claiming it, so Ctrl+Z moves
        // to the zoom list instead of undoing.
        if (event->type() == QEvent::ShortcutOverride) {
            // The window's shortcuts win over the box's own editing keys (Ctrl+Z).
            auto* key = static_cast<QKeyEvent*>(event);
            const QKeySequence typed(key->keyCombination());
            for (QAction* action : actions())
                if (action->shortcut() == typed) {
                    key->ignore();
                    return true;
                }
        } else if (event->type() == QEvent::KeyPress) {
            return pageNumberKey(static_cast<QKeyEvent*>(event));
        }
    }
    return QDialog::eventFilter(watched, event);
}
// Keys of the page-number box that move the view. True when the box must not
// see the key as well.
bool TCF_Preview7::pageNumberKey(QKeyEvent* key)
{
    // Keys of the numeric keypad carry an extra modifier; without it, Ctrl+Home there counts as
    // Ctrl alone.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlAlone = mods == Qt::ControlModifier;
    platform::report::PageViewer* view = ppViewer1;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Selecting the number lets the next page typed replace it. The key stops here because the
        // box would refuse Enter with a beep.
        gotoTypedPage();
        NumEdit1->selectAll();
        return true;
    case Qt::Key_Down: view->scrollDown(); break;
    case Qt::Key_Up: view->scrollUp(); break;
    case Qt::Key_Right: view->scrollRight(); break;
    case Qt::Key_Left: view->scrollLeft(); break;
    case Qt::Key_PageDown:
        // Scrolls ten steps within a page; from the bottom it moves on to the top of the next one,
        // so reading continues where it left off.
        if (view->atBottom()) {
            if (view->absolutePageNo() < view->pageCount())
                view->nextPage();
            view->scrollToTop();
        } else {
            view->scrollDown(10);
        }
        break;
    case Qt::Key_PageUp:
        // The mirror case: going back enters the earlier page at its bottom.
        if (view->atTop()) {
            if (view->absolutePageNo() > 1)
                view->priorPage();
            view->scrollToBottom();
        } else {
            view->scrollUp(10);
        }
        break;
    case Qt::Key_Home:
        // Ctrl alone goes to the first page, no Ctrl to the top of this one. Ctrl with another
        // modifier leaves the view alone.
        if (ctrlAlone)
            view->firstPage();
        else if (!(mods & Qt::ControlModifier))
            view->scrollToTop();
        break;
    case Qt::Key_End:
        if (ctrlAlone)
            view->lastPage();
        else if (!(mods & Qt::ControlModifier))
            view->scrollToBottom();
        break;
    default: break;
    }
    // The box gets these keys too, so digits are typed and the caret moves as usual.
    return false;
}

// Blocks until the window closes. The archive is read before the window is made, so an exception
// from the reading goes to the caller with nothing shown, and the busy cursor ends before the
// preview opens.
void PreviewArchive(const QString& fileName, QWidget* owner)
{
    auto document = std::make_shared<platform::report::Document>();
    {
        const BusyCursor busy;
        *document = platform::report::readArchive(fileName);
    }
    TCF_Preview7 preview(owner);
    preview.ExecuteDocument(std::move(document));
}

} // namespace r08::forms
