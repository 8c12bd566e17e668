/*
 * Adds preview, print and close buttons to the toolbar and keeps the two actions from overlapping.
 * A click goes through runHandler to a Guarded method, then to guarded(), which moves the focus,
 * checks BotaoClicado and calls the handler bound at that moment. FormCreate binds those handlers
 * to the virtual click methods, so a descendant can either override the methods or replace the
 * bindings. The close button bypasses the guard.
 */
#include "forms/C_Print_Form7.h"

#include "forms/MessageBox.h"
#include "platform/ScopeGuard.h"

#include <QFrame>
#include <QPointer>
#include <QToolButton>

namespace r08::forms {

TCF_Print_Form7::TCF_Print_Form7(QWidget* parent)
    : TCF_Global_Form7(parent)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowSystemMenuHint
                    | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
                   & ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                       | Qt::WindowContextHelpButtonHint));
    setClientSize(481, 199);

    B_Visualiza = addButton("B_Visualiza", QStringLiteral("&Visualiza"),
                            QStringLiteral("Exibir o relatório em vídeo"), 5);
    B_Imprime = addButton("B_Imprime", QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"), 70);
    Template_Separator2 = new QFrame(ToolBar1);
    Template_Separator2->setObjectName(QStringLiteral("Template_Separator2"));
    Template_Separator2->setGeometry(135, 0, 8, 30);
    B_Sair = addButton("B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), 143);

    connect(B_Sair, &QToolButton::clicked, this, [this] { runHandler([this] { B_SairClick(B_Sair); }); });
    // Runs last because it connects to the buttons created above. A second call would add second
    // connections, and one click would then run the action twice.
    FormCreate(this);
}

QToolButton* TCF_Print_Form7::addButton(const char* name, const QString& caption, const QString& hint,
                                        int left)
{
    auto* button = new QToolButton(ToolBar1);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // The lefts passed by the constructor follow from the width of 65: 5 + 65 = 70, 70 + 65 = 135
    // for the separator, and 135 + 8 = 143 for the last button.
    button->setGeometry(left, 2, 65, 26);
    // Speed buttons never take the focus: the control being edited keeps it.
    button->setFocusPolicy(Qt::NoFocus);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(11);
    button->setFont(f);
    QPalette pal = button->palette();
    pal.setColor(QPalette::ButtonText, QColor(0, 0, 128));
    button->setPalette(pal);
    return button;
}

void TCF_Print_Form7::FormCreate(QObject*)
{
    // The virtual call is resolved at click time, so a descendant's override is reached although
    // the binding is made while the base is being constructed.
    EventoVisualizaFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    EventoImprimeFilho = [this](QObject* sender) { B_ImprimeClick(sender); };
    // The guard is the buttons' click handler, so mouse, access letter and
    // programmatic clicks all pass through it.
    connect(B_Visualiza, &QToolButton::clicked, this,
            [this] { runHandler([this] { GuardedVisualizaClick(B_Visualiza); }); });
    connect(B_Imprime, &QToolButton::clicked, this,
            [this] { runHandler([this] { GuardedImprimeClick(B_Imprime); }); });
    BotaoClicado = false;
}

void TCF_Print_Form7::B_VisualizaClick(QObject*) {}

void TCF_Print_Form7::B_ImprimeClick(QObject*) {}

void TCF_Print_Form7::B_SairClick(QObject*)
{
    close();
}

void TCF_Print_Form7::GuardedVisualizaClick(QObject* sender)
{
    guarded(EventoVisualizaFilho, sender);
}

void TCF_Print_Form7::GuardedImprimeClick(QObject* sender)
{
    guarded(EventoImprimeFilho, sender);
}

void TCF_Print_Form7::guarded(const ClickHandler& handler, QObject* sender)
{
    // Take the focus to the window so the control being edited finishes its
    // input (leave handling, reformatting) before the action reads it.
    if (focusWidget() && focusWidget() != this)
        setFocus(Qt::OtherFocusReason);
    // Read after the focus has moved, so even a refused click has settled the edited control. A
    // second click can get this far when the running handler processes events, as a modal dialog
    // does.
    if (BotaoClicado)
        return;
    BotaoClicado = true;
    // Cleared however the handler ends, unless it took the window with it.
    const ScopeExit done([self = QPointer<TCF_Print_Form7>(this)] {
        if (self)
            self->BotaoClicado = false;
    });
    // An empty binding makes the click do nothing; calling an empty std::function would throw.
    if (handler)
        handler(sender);
}

} // namespace r08::forms
