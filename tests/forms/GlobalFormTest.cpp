/*
 * Checks how a form built on TCF_Global_Form7 looks and how it treats the Enter key, using real
 * focus and simulated key clicks. Focus events need an active window, so the key tests first call
 * showActive and then set the focus by hand. They look at where the focus or the current cell went
 * and, where it matters, at whether the control itself saw the key, read from a signal spy or from
 * its text.
 */
#include "forms/C_Global_Form7.h"
#include "tests/forms/FormTestSupport.h"

#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <gtest/gtest.h>

using namespace r08::forms;

namespace {

// A descendant window with controls in tab order: edit, memo, grid, last.
struct EnterForm : TCF_Global_Form7 {
    QLineEdit* edit = new QLineEdit(this);
    QPlainTextEdit* memo = new QPlainTextEdit(this);
    QTableView* grid = new QTableView(this);
    QLineEdit* last = new QLineEdit(this);
    // Two rows by three columns: enough to tell a wrap within the row from a step to another row.
    QStandardItemModel model{2, 3};

    EnterForm()
    {
        edit->setGeometry(10, 50, 100, 20);
        memo->setGeometry(10, 80, 100, 60);
        grid->setGeometry(120, 50, 300, 120);
        last->setGeometry(10, 180, 100, 20);
        grid->setModel(&model);
        setTabOrder(edit, memo);
        setTabOrder(memo, grid);
        setTabOrder(grid, last);
    }
};

} // namespace

TEST(GlobalForm, LooksAsDesigned)
{
    TCF_Global_Form7 form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(form.size(), QSize(615, 335));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    // family() returns the requested name, so this holds even where the font is not installed.
    EXPECT_EQ(form.font().family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(form.font().pixelSize(), 11);
    for (const char* name : {"Panel_ToolBar", "Panel_TopToolBar", "ToolBar1", "Template_Separator1",
                             "Panel_Separator_1", "Bevel_Panel"})
        EXPECT_NE(form.findChild<QFrame*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(form.Panel_ToolBar->geometry(), QRect(0, 0, 615, 37));
    EXPECT_EQ(form.ToolBar1->geometry(), QRect(0, 5, 615, 30));
}

TEST(GlobalForm, EnterMovesToNextControlWithoutReachingIt)
{
    EnterForm form;
    ASSERT_TRUE(r08::testing::showActive(&form));
    // A line edit emits returnPressed when Enter reaches it, so a count of zero shows that the
    // form took the key first.
    QSignalSpy returned(form.edit, &QLineEdit::returnPressed);

    form.edit->setFocus();
    QTest::keyClick(form.edit, Qt::Key_Return);
    EXPECT_TRUE(form.memo->hasFocus());
    EXPECT_EQ(returned.count(), 0);

    QTest::keyClicks(form.memo, QStringLiteral("ab"));
    // Key_Enter is the keypad key, Key_Return the main one; both must move on. Had the memo
    // received it, its text would have gained a line break.
    QTest::keyClick(form.memo, Qt::Key_Enter);
    EXPECT_TRUE(form.grid->hasFocus());
    EXPECT_EQ(form.memo->toPlainText(), QStringLiteral("ab"));

    // The last control in tab order wraps to the first.
    form.last->setFocus();
    QTest::keyClick(form.last, Qt::Key_Return);
    EXPECT_TRUE(form.edit->hasFocus());

    // Other keys reach the control as usual, Escape included.
    QTest::keyClicks(form.edit, QStringLiteral("x"));
    QTest::keyClick(form.edit, Qt::Key_Escape);
    EXPECT_EQ(form.edit->text(), QStringLiteral("x"));
    EXPECT_TRUE(form.isVisible());
}

TEST(GlobalForm, EnterInGridMovesColumnAndStillReachesGrid)
{
    EnterForm form;
    ASSERT_TRUE(r08::testing::showActive(&form));
    QSignalSpy activated(form.grid, &QTableView::activated);
    form.grid->setFocus();
    form.grid->setCurrentIndex(form.model.index(1, 1));

    // From (1, 1) the first Enter goes to (1, 2), the last column, and the second wraps to (1, 0)
    // in the same row.
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentIndex(), form.model.index(1, 2));
    QTest::keyClick(form.grid, Qt::Key_Return);
    EXPECT_EQ(form.grid->currentIndex(), form.model.index(1, 0));
    EXPECT_TRUE(form.grid->hasFocus());
    // The view emits activated for its current cell when it gets Enter. The second signal carries
    // (1, 0), so the column moved before the grid handled the key. The count is asserted because
    // at(1) needs two entries.
    ASSERT_EQ(activated.count(), 2);
    EXPECT_EQ(activated.at(1).at(0).value<QModelIndex>(), form.model.index(1, 0));
}

TEST(GlobalForm, SeesKeysOfControlsAddedLater)
{
    EnterForm form;
    // Made after the form's constructor has run, and one level deeper than its direct children, so
    // key handling set up just for the controls known at construction would miss this edit.
    auto* holder = new QWidget(&form);
    auto* nested = new QLineEdit(holder);
    holder->setGeometry(300, 180, 120, 30);
    QWidget::setTabOrder(form.last, nested);
    ASSERT_TRUE(r08::testing::showActive(&form));
    nested->setFocus();
    QTest::keyClick(nested, Qt::Key_Return);
    EXPECT_TRUE(form.edit->hasFocus());
}

TEST(GlobalForm, LeavesKeysOfOwnedWindowsAlone)
{
    EnterForm form;
    ASSERT_TRUE(r08::testing::showActive(&form));
    // A window owned by the form (a preview, a search) keeps its own Enter.
    QDialog owned(&form);
    auto* first = new QLineEdit(&owned);
    // Gives the focus somewhere to go; with a single edit, first would keep it whether or not the
    // form stepped in.
    new QLineEdit(&owned);
    ASSERT_TRUE(r08::testing::showActive(&owned));
    QSignalSpy returned(first, &QLineEdit::returnPressed);
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_TRUE(first->hasFocus());
    EXPECT_EQ(returned.count(), 1);
}
