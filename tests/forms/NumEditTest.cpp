/*
 * Drives a TNumEdit through simulated keys, clicks and focus changes, and compares its text,
 * caret, value, signals and beeps with what is expected. The fixture puts the box beside a second
 * edit, so that leaving and entering it can be provoked by moving the focus. GoogleTest builds a
 * new fixture for each test, so no box settings carry over between tests, but the beep handler is
 * set outside the fixture and has to be put back. Expected texts are written with a decimal comma
 * and rest on the locale checked in SetUp.
 */
#include "forms/Beep.h"
#include "forms/NumEdit.h"
#include "tests/forms/FormTestSupport.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace r08::forms;

namespace {

// A box with a neighbour to take the focus, the beep counted. The test main
// sets the comma-decimal locale pt_BR.
struct NumEditFixture : ::testing::Test {
    // Owns both edits as their parent and deletes them with itself.
    QWidget window;
    TNumEdit* box = new TNumEdit(&window);
    QLineEdit* neighbour = new QLineEdit(&window);
    int beeps = 0;

    void SetUp() override
    {
        // A fatal failure here skips the test body, so a wrong locale shows up once instead of as
        // many wrong texts.
        ASSERT_EQ(QLocale().decimalPoint(), QStringLiteral(","));
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(neighbour);
        window.resize(200, 80);
        setBeepHandler([this] { ++beeps; });
        ASSERT_TRUE(r08::testing::showActive(&window));
    }
    // The handler captures this fixture; left in place, it would point to a destroyed object after
    // the test.
    void TearDown() override { setBeepHandler({}); }
};

// One row of the typing table: the state before, the keys typed one after another, and the state
// after. beeps counts the refused keys, so "a+ " gives 3.
struct TypingCase {
    const char* name;
    int decimals;
    QString start;
    int caret; // -1: whole text selected
    QString keys;
    QString expected;
    int expectedCaret;
    int beeps;
};

} // namespace

TEST_F(NumEditFixture, TypingRules)
{
    // Example of the cut: a comma typed at caret 1 of "12345" gives "1,2345", which two decimals
    // shorten to "1,23" with the caret behind the comma. With the decimals full, a 9 typed at
    // caret 2 of "3,14" pushes out the last digit and gives "3,91"; at the end there is no digit
    // to push out, so the key is refused.
    const TypingCase cases[] = {
        {"full stop becomes the comma", 2, "12", 2, ".", "12,", 3, 0},
        {"comma is the comma", 2, "12", 2, ",", "12,", 3, 0},
        {"second separator moves behind the first", 2, "12,5", 1, ".", "12,5", 3, 0},
        {"separator cuts to the decimals", 2, "12345", 1, ",", "1,23", 2, 0},
        {"no separator without decimals", 0, "12", 2, ",", "12", 2, 1},
        {"minus toggles the sign on", 2, "12", 1, "-", "-12", 2, 0},
        {"minus twice gives it back", 2, "12", 2, "--", "12", 2, 0},
        {"minus leaves zero alone", 0, "0", 1, "-", "0", 1, 0},
        {"minus replaces a whole selection", 2, "12", -1, "-", "-", 1, 0},
        {"decimals full, caret at the end", 2, "3,14", 4, "9", "3,14", 4, 1},
        {"decimals full, caret behind comma", 2, "3,14", 2, "9", "3,91", 3, 0},
        {"caret before the comma", 2, "3,14", 1, "9", "39,14", 2, 0},
        {"backspace among full decimals", 2, "3,14", 3, "\b", "3,4", 2, 0},
        {"nothing before the sign", 2, "-12", 0, "5", "-12", 0, 1},
        {"minus at the sign removes it", 2, "-12", 0, "-", "12", 0, 0},
        // A sign alone or before zero reads as zero, yet nothing goes before it.
        {"nothing before a lone sign", 2, "-", 0, "0", "-", 0, 1},
        {"nothing before a signed zero", 2, "-0,00", 0, "12", "-0,00", 0, 2},
        {"minus takes the sign off a zero", 2, "-0,00", 3, "-", "0,00", 2, 0},
        {"letters are refused", 2, "12", 2, "a+ ", "12", 2, 3},
        {"Enter is refused", 2, "12", 2, "\r", "12", 2, 1},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: setDecimals rewrites the text already in the box, and gaining the
        // focus selects all of it, so the start text and caret are set last.
        box->setDecimals(c.decimals);
        box->setFocus();
        box->setText(c.start);
        if (c.caret < 0)
            box->selectAll();
        else
            box->setCursorPosition(c.caret);
        // Counts just the typing, not anything the preparation may have caused.
        beeps = 0;
        for (QChar ch : c.keys) {
            if (ch == QLatin1Char('\b'))
                QTest::keyClick(box, Qt::Key_Backspace);
            else if (ch == QLatin1Char('\r'))
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::keyClick(box, ch.toLatin1());
        }
        EXPECT_EQ(box->text(), c.expected);
        EXPECT_EQ(box->cursorPosition(), c.expectedCaret);
        EXPECT_EQ(beeps, c.beeps);
    }
}

TEST_F(NumEditFixture, ASeparatorTypedOverASelectionKeepsTheDecimals)
{
    box->setDecimals(2);
    box->setFocus();
    box->setText("12345");
    // Selects the "2". It goes first, leaving "1345"; the comma then gives "1,345", cut to "1,34".
    box->setSelection(1, 1);
    QTest::keyClick(box, ',');
    EXPECT_EQ(box->text(), "1,34");
    EXPECT_EQ(box->cursorPosition(), 2);
}

TEST_F(NumEditFixture, ValueReadsTheDigitsOfTheText)
{
    // Full stops and letters are skipped, a second comma is ignored, and a minus counts at the
    // front but not at the end. The comparison treats -0 and 0 as equal, so the sign of a zero is
    // not checked.
    const std::pair<QString, double> cases[] = {
        {"", 0},         {"1.234,50", 1234.5}, {"-12", -12},  {"ab12x3", 123},
        {"1,2,3", 1.23}, {"12-", 12},          {",5", 0.5},   {"-0", 0},
    };
    for (const auto& [text, value] : cases) {
        box->setText(text);
        EXPECT_DOUBLE_EQ(box->Value(), value) << text.toStdString();
    }
    box->setDecimals(3);
    box->setValue(-2.5);
    EXPECT_EQ(box->text(), QStringLiteral("-2,500"));
    // Changing the decimals rewrites the present text at once, with no new setValue.
    box->setDecimals(1);
    EXPECT_EQ(box->text(), QStringLiteral("-2,5"));
}

TEST_F(NumEditFixture, ThousandsSeparatorsOnlyWithoutTheFocus)
{
    neighbour->setFocus();
    box->setValue(1234.5);
    EXPECT_EQ(box->formattedText(), QStringLiteral("1.234,50"));
    box->setFocus();
    EXPECT_EQ(box->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(box->selectedText(), box->text());

    // The box still has the focus from here on, yet formattedText gives the separators: it tells
    // how the value is formatted, not what is being edited.
    box->setShowSeparator(false);
    EXPECT_EQ(box->formattedText(), QStringLiteral("1234,50"));
    box->setShowSeparator(true);
    box->setDecimals(0);
    box->setValue(1234);
    EXPECT_EQ(box->formattedText(), QStringLiteral("1.234"));
    box->setValue(-1234567);
    EXPECT_EQ(box->formattedText(), QStringLiteral("-1.234.567"));
}

TEST_F(NumEditFixture, RangeCheckOnLeaving)
{
    struct Case { double min, max, value; bool passes; };
    // Both bounds at zero switch the check off, so 99 passes. Otherwise the bounds are inclusive,
    // and a zero maximum still counts: with 1 and 0, the value 0.5 is below the minimum and 5
    // above the maximum.
    const Case cases[] = {
        {0, 0, 99, true}, {1, 10, 5, true}, {1, 10, 10, true},
        {1, 10, 11, false}, {1, 0, 0.5, false}, {1, 0, 5, false},
    };
    QSignalSpy exits(box, &TNumEdit::OnExit);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        box->setMinValue(c.min);
        box->setMaxValue(c.max);
        box->setFocus();
        box->setValue(c.value);
        exits.clear();
        beeps = 0;
        // Leaving triggers the check. The results are read without waiting for events, so a
        // refused box must have the focus back by the time setFocus returns.
        neighbour->setFocus();
        EXPECT_EQ(exits.count(), c.passes ? 1 : 0);
        EXPECT_EQ(box->hasFocus(), !c.passes);
        EXPECT_EQ(beeps, c.passes ? 0 : 1);
        if (!c.passes) {
            EXPECT_EQ(box->selectedText(), box->text());
        }
    }

    // With a receiver the notice replaces the beep.
    QSignalSpy outOfRange(box, &TNumEdit::OnOutOfRange);
    // The last case left 5 in the focused box with bounds 1 and 0, so leaving fails again. The spy
    // is the receiver; created before the loop, it would have silenced the beeps counted there.
    beeps = 0;
    neighbour->setFocus();
    EXPECT_EQ(outOfRange.count(), 1);
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(box->hasFocus());
}

TEST_F(NumEditFixture, ClickIntoTheBoxSelectsEverything)
{
    box->setValue(42);
    neighbour->setFocus();
    // A mouse press normally places the caret and drops any selection, so the selection made on
    // entry has to outlast the click.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(box->selectedText(), QStringLiteral("42,00"));
    // A second click inside the focused box only places the caret.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
    EXPECT_FALSE(box->hasSelectedText());
}

TEST_F(NumEditFixture, TypingStopsWhenTheBoxIsFull)
{
    box->setFixedWidth(60);
    box->setDecimals(0);
    box->setFocus();
    box->setText(QString());
    QTest::keyClicks(box, QStringLiteral("12345678901234567890"));
    const QString typed = box->text();
    // How many digits fit depends on the font, hence the loose limits. What stays must be the
    // first digits typed, and the surplus is dropped without a beep, unlike a refused letter.
    EXPECT_GT(typed.size(), 2);
    EXPECT_LT(typed.size(), 20);
    EXPECT_TRUE(QStringLiteral("12345678901234567890").startsWith(typed));
    EXPECT_EQ(beeps, 0);
}
