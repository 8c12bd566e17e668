#include "forms/U_Preview7.h"

#include "forms/MessageBox.h"
#include "forms/NumEdit.h"
#include "platform/report/PageViewer.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace r08::forms {

namespace {

const QColor Navy(0, 0, 128);

QToolButton* speedButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& hint)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolTip(hint);
    return button;
}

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
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, Navy);
    button->setPalette(pal);
    return button;
}

QIcon printIcon(const QStyle* style)
{
    QIcon icon = QIcon::fromTheme(QStringLiteral("document-print"));
    return icon.isNull() ? style->standardIcon(QStyle::SP_FileDialogDetailedView) : icon;
}

enum ZoomItem { ZoomPageWidth, ZoomWholePage, ZoomNormal };
const int ZoomPercent[] = {0, 0, 100, 10, 25, 50, 75, 100, 150};

} // namespace

TCF_Preview7::TCF_Preview7(QWidget* parent)
    : QDialog(parent)
{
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
    auto* divider = new QFrame(toolBar);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);

    GroupBoxPaginacao = new QGroupBox(QStringLiteral("Paginação"), toolBar);
    GroupBoxPaginacao->setObjectName(QStringLiteral("GroupBoxPaginacao"));
    auto* paging = new QHBoxLayout(GroupBoxPaginacao);
    paging->setContentsMargins(4, 0, 4, 2);
    paging->setSpacing(1);
    SpeedButton3 = speedButton(GroupBoxPaginacao, "SpeedButton3", QStyle::SP_MediaSkipBackward,
                               QStringLiteral("Primeira página"));
    SpeedButton4 = speedButton(GroupBoxPaginacao, "SpeedButton4", QStyle::SP_MediaSeekBackward,
                               QStringLiteral("Página anterior"));
    NumEdit1 = new TNumEdit(GroupBoxPaginacao);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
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
    auto* zoomLayout = new QHBoxLayout(GroupBoxZoom);
    zoomLayout->setContentsMargins(4, 0, 4, 2);
    ComboBoxZoom = new QComboBox(GroupBoxZoom);
    ComboBoxZoom->setObjectName(QStringLiteral("ComboBoxZoom"));
    ComboBoxZoom->setToolTip(QStringLiteral("Zoom"));
    ComboBoxZoom->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                            QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                            QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                            QStringLiteral("150%")});
    ComboBoxZoom->setMinimumWidth(140);
    zoomLayout->addWidget(ComboBoxZoom);

    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(divider);
    bar->addWidget(GroupBoxPaginacao);
    bar->addWidget(GroupBoxZoom);
    bar->addStretch();

    ppViewer1 = new platform::report::PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setBackgroundColor(palette().color(QPalette::Dark));
    ppViewer1->setPageColor(palette().color(QPalette::Base));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setZoomPercentage(100);
    ppViewer1->setZoomMode(platform::report::PageViewer::PageWidth);
    ppViewer1->setFocusPolicy(Qt::NoFocus);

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
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(L_Status);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* printAction = PopupMenu1->addAction(QStringLiteral("Imprime"));
    printAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    QAction* pageAction = PopupMenu1->addAction(QStringLiteral("Ir para página ..."));
    pageAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    QAction* zoomAction = PopupMenu1->addAction(QStringLiteral("Zoom"));
    zoomAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    QAction* closeAction = PopupMenu1->addAction(QStringLiteral("Sair"));
    closeAction->setShortcut(QKeySequence(Qt::Key_Escape));
    // Added to the window as well, so the shortcuts work without opening the menu.
    addActions({printAction, pageAction, zoomAction, closeAction});
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(mapToGlobal(at)); });

    connect(printAction, &QAction::triggered, this, &TCF_Preview7::printReport);
    connect(pageAction, &QAction::triggered, NumEdit1, [this] { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    connect(zoomAction, &QAction::triggered, ComboBoxZoom,
            [this] { ComboBoxZoom->setFocus(Qt::ShortcutFocusReason); });
    connect(closeAction, &QAction::triggered, this, &QWidget::close);

    connect(B_Sair, &QToolButton::clicked, this, &QWidget::close);
    connect(B_Imprime, &QToolButton::clicked, this, &TCF_Preview7::printReport);
    connect(SpeedButton3, &QToolButton::clicked, ppViewer1, [this] { ppViewer1->firstPage(); });
    connect(SpeedButton4, &QToolButton::clicked, ppViewer1, [this] { ppViewer1->priorPage(); });
    connect(SpeedButton5, &QToolButton::clicked, ppViewer1, [this] { ppViewer1->nextPage(); });
    connect(SpeedButton6, &QToolButton::clicked, ppViewer1, [this] { ppViewer1->lastPage(); });
    connect(ComboBoxZoom, &QComboBox::activated, this, &TCF_Preview7::applyZoom);

    connect(NumEdit1, &TNumEdit::OnEnter, this, [this] {
        // Queued, so the window is drawn before a long production starts.
        if (!Executed)
            QMetaObject::invokeMethod(this, &TCF_Preview7::produceOnce, Qt::QueuedConnection);
    });
    connect(NumEdit1, &TNumEdit::OnExit, this, &TCF_Preview7::gotoTypedPage);
    connect(ppViewer1, &platform::report::PageViewer::pageChanged, NumEdit1,
            [this](int page) { NumEdit1->setValue(page); });
    connect(ppViewer1, &platform::report::PageViewer::statusChanged, L_Status, &QLabel::setText);
    NumEdit1->installEventFilter(this);

    setTabOrder(NumEdit1, ComboBoxZoom);
}

void TCF_Preview7::Execute(platform::report::Report& report)
{
    ppViewer1->setReport(&report);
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
    if (!m_centred) {
        m_centred = true;
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
    Executed = false;
    // The list and the view agree also when the window is shown again.
    ComboBoxZoom->setCurrentIndex(ZoomPageWidth);
    ppViewer1->setZoomMode(platform::report::PageViewer::PageWidth);
    NumEdit1->setFocus(Qt::OtherFocusReason);
    // The box is the first focus stop: producing here as well covers a window
    // that opens without becoming active.
    QMetaObject::invokeMethod(this, &TCF_Preview7::produceOnce, Qt::QueuedConnection);
}

void TCF_Preview7::done(int result)
{
    // Closing while the pages are being made stops making them.
    if (ppViewer1->isProducing())
        ppViewer1->cancelProduction();
    QDialog::done(result);
}

void TCF_Preview7::produceOnce()
{
    if (Executed || !ppViewer1->report() || !isVisible())
        return;
    // Marked before producing: a failure is shown once, not again every time
    // the box gets the focus back from the error box.
    Executed = true;
    runHandler([this] { ppViewer1->produce(); });
}

void TCF_Preview7::gotoTypedPage()
{
    if (ppViewer1->isProduced())
        ppViewer1->gotoPage(int(NumEdit1->Value()));
}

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
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TCF_Preview7::printReport()
{
    // Printing runs the report again: not while the view is still producing it.
    if (ppViewer1->report() && !ppViewer1->isProducing())
        runHandler([this] { ppViewer1->print(); });
}

bool TCF_Preview7::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == NumEdit1) {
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
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrlAlone = mods == Qt::ControlModifier;
    platform::report::PageViewer* view = ppViewer1;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        gotoTypedPage();
        NumEdit1->selectAll();
        return true;
    case Qt::Key_Down: view->scrollDown(); break;
    case Qt::Key_Up: view->scrollUp(); break;
    case Qt::Key_Right: view->scrollRight(); break;
    case Qt::Key_Left: view->scrollLeft(); break;
    case Qt::Key_PageDown:
        if (view->atBottom()) {
            if (view->absolutePageNo() < view->pageCount())
                view->nextPage();
            view->scrollToTop();
        } else {
            view->scrollDown(10);
        }
        break;
    case Qt::Key_PageUp:
        if (view->atTop()) {
            if (view->absolutePageNo() > 1)
                view->priorPage();
            view->scrollToBottom();
        } else {
            view->scrollUp(10);
        }
        break;
    case Qt::Key_Home:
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
    return false;
}

} // namespace r08::forms
