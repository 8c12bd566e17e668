/*
 * Drives the print request window through Qt events and checks its look, how its buttons reach
 * their handlers, the refusal of clicks while an action runs, the report of a failed action, and
 * closing by access letter. RequestForm notes the sender of each click that gets through and then
 * runs a std::function set by the test, so a test decides what happens inside the handler.
 * BotaoClicado is the state the click tests watch: true while an action runs and false once it has
 * ended, even by a throw.
 */
#include "forms/C_Print_Form7.h"
#include "forms/MessageBox.h"
#include "platform/Error.h"
#include "tests/forms/FormTestSupport.h"
#include "tests/support/MessageRecorder.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <gtest/gtest.h>

using namespace r08::forms;

namespace {

// A request window that binds one handler to both actions, as report windows do.
struct RequestForm : TCF_Print_Form7 {
    QLineEdit* edit = new QLineEdit(this);
    std::function<void(QObject*)> action;
    // Filled before the action runs, so an action that throws still counts here.
    QList<QObject*> senders;

    RequestForm()
    {
        edit->setGeometry(10, 60, 120, 20);
        // Both buttons end in B_VisualizaClick, so only the sender tells them apart.
        EventoImprimeFilho = [this](QObject* sender) { B_VisualizaClick(sender); };
    }

    void B_VisualizaClick(QObject* sender) override
    {
        TCF_Print_Form7::B_VisualizaClick(sender);
        senders << sender;
        if (action)
            action(sender);
    }
};

// The ways a user or a caller clicks a button.
enum class ClickWay { Mouse, AccessLetter, Programmatic };

void clickBy(ClickWay way, QToolButton* button)
{
    switch (way) {
    case ClickWay::Mouse: QTest::mouseClick(button, Qt::LeftButton); break;
    case ClickWay::AccessLetter:
        // The caption must start with its ampersand: "&Visualiza" has 'V' at index 1, which is
        // sent as Alt+v to the window that holds the button.
        QTest::keyClick(button->window(), button->text().at(1).toLower().toLatin1(), Qt::AltModifier);
        // An access letter animates the press before it clicks.
        EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); }, 5000));
        break;
    case ClickWay::Programmatic: button->click(); break;
    }
}

} // namespace

TEST(PrintForm, LooksAsDesigned)
{
    TCF_Print_Form7 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(form.size(), QSize(481, 199));
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    struct Expected { QToolButton* button; const char* name; QString caption; QString hint; int left; };
    for (const Expected& e : {Expected{form.B_Visualiza, "B_Visualiza", "&Visualiza", "Exibir o relatório em vídeo", 5},
                              Expected{form.B_Imprime, "B_Imprime", "&Imprime", "Imprimir o relatório", 70},
                              Expected{form.B_Sair, "B_Sair", "&Sair", "Fechar a janela", 143}}) {
        EXPECT_EQ(e.button->objectName(), QString::fromLatin1(e.name));
        EXPECT_EQ(e.button->parent(), form.ToolBar1);
        EXPECT_EQ(e.button->text(), e.caption);
        EXPECT_EQ(e.button->toolTip(), e.hint);
        EXPECT_EQ(e.button->geometry(), QRect(e.left, 2, 65, 26));
        EXPECT_TRUE(e.button->font().bold());
    }
    // The toolbar has no gaps: B_Imprime ends at 70 + 65 = 135, the separator fills 135 to 143,
    // and B_Sair starts at 143.
    EXPECT_EQ(form.Template_Separator2->geometry(), QRect(135, 0, 8, 30));
}

TEST(PrintForm, EveryWayOfClickingSettlesTheEditFirstAndPassesTheSender)
{
    for (ClickWay way : {ClickWay::Mouse, ClickWay::AccessLetter, ClickWay::Programmatic}) {
        SCOPED_TRACE(int(way));
        RequestForm form;
        // Makes the order visible: the action reads "ABC" only if editingFinished came before it,
        // and "abc" otherwise.
        QObject::connect(form.edit, &QLineEdit::editingFinished, &form,
                         [&] { form.edit->setText(form.edit->text().toUpper()); });
        QString seen;
        bool running = false;
        form.action = [&](QObject*) { seen = form.edit->text(); running = form.BotaoClicado; };
        ASSERT_TRUE(r08::testing::showActive(&form));
        form.edit->setFocus();
        QTest::keyClicks(form.edit, QStringLiteral("abc"));

        clickBy(way, form.B_Visualiza);
        EXPECT_EQ(seen, QStringLiteral("ABC"));
        EXPECT_TRUE(running);
        clickBy(way, form.B_Imprime);
        // Comparing the whole list proves the order as well as one call for each click.
        EXPECT_EQ(form.senders, (QList<QObject*>{form.B_Visualiza, form.B_Imprime}));
        EXPECT_FALSE(form.BotaoClicado);
    }
}

TEST(PrintForm, RefusesEveryClickWhileAnActionRuns)
{
    RequestForm form;
    ASSERT_TRUE(r08::testing::showActive(&form));
    int depth = 0;
    form.action = [&](QObject*) {
        // A click that slipped through returns here instead of opening another loop, but depth has
        // already grown, so the check after the click fails.
        if (++depth > 1)
            return;
        // A preview runs a loop of its own, in which the toolbar stays clickable.
        QEventLoop loop;
        // Queued before exec(), so the six clicks (three ways, two buttons) run inside the loop
        // while the first handler is still on the stack.
        QTimer::singleShot(0, &form, [&] {
            for (ClickWay way : {ClickWay::Mouse, ClickWay::AccessLetter, ClickWay::Programmatic}) {
                clickBy(way, form.B_Visualiza);
                clickBy(way, form.B_Imprime);
            }
            loop.quit();
        });
        loop.exec();
    };
    form.B_Visualiza->click();
    EXPECT_EQ(depth, 1);
    EXPECT_EQ(form.senders.size(), 1);
    EXPECT_FALSE(form.BotaoClicado);

    // The refusal ends with the action: a later click runs as usual.
    form.B_Imprime->click();
    EXPECT_EQ(form.senders.size(), 2);
}

TEST(PrintForm, FailedActionIsShownAndTheNextClickRuns)
{
    r08::testing::MessageRecorder messages;
    RequestForm form;
    bool fail = true;
    form.action = [&](QObject*) {
        if (fail)
            throw r08::Error(QStringLiteral("Falha na consulta."));
    };
    form.B_Visualiza->click();
    EXPECT_EQ(messages.texts(MessageKind::Error), QStringList{QStringLiteral("Falha na consulta.")});
    EXPECT_FALSE(form.BotaoClicado);

    // Called directly, the guard hands the failure on to the caller.
    EXPECT_THROW(form.GuardedImprimeClick(form.B_Imprime), r08::Error);
    EXPECT_FALSE(form.BotaoClicado);

    fail = false;
    form.B_Imprime->click();
    // Three calls reached the handler: the failed click, the direct guarded call and this last
    // click. The message count stays at one because the direct call threw instead of showing its
    // error.
    EXPECT_EQ(form.senders.size(), 3);
    EXPECT_EQ(messages.texts(MessageKind::Error).size(), 1);
}

TEST(PrintForm, AltSClosesModalWindow)
{
    RequestForm form;
    bool answered = false;
    QTimer::singleShot(0, &form, [&] {
        answered = true;
        QApplication::setActiveWindow(&form);
        QTest::keyClick(&form, Qt::Key_S, Qt::AltModifier);
    });
    // Keeps a failure from hanging the run: if Alt+S does not close the window, exec() ends after
    // three seconds with 42, which is not Rejected.
    QTimer::singleShot(3000, &form, [&] { form.done(42); });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_TRUE(answered);
    EXPECT_FALSE(form.isVisible());
}
