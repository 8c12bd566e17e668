/*
 * Checks the parts of the module that need no database: splitting a settings text into lines,
 * reading the four connection values from it, and deciding whether two clocks agree. The settings
 * cases are a table run through one parameterized test, while lines and clocks have tests of their
 * own.
 */
#include "module/ConnectionSettings.h"
#include "module/U_Module.h"

#include <gtest/gtest.h>

using namespace r08;

namespace {

struct SettingsCase {
    // Printed with a failure, because the generated test names are only case0, case1 and so on.
    const char* what;
    QString text;
    QString server, user, password, company;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SettingsCase.
void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.what;
}

class SettingsText : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsText, ReadsTheFourKeys)
{
    const auto& c = GetParam();
    const ConnectionSettings s = parseConnectionSettings(c.text);
    EXPECT_EQ(s.serverName, c.server) << c.what;
    EXPECT_EQ(s.userName, c.user) << c.what;
    EXPECT_EQ(s.password, c.password) << c.what;
    EXPECT_EQ(s.defaultCompany, c.company) << c.what;
}

// The expected values follow the text as server, user, password, company; empty means that no line
// matched. "SERVER NAME = ORCL" yields no server because its name is read as "SERVER NAME " with
// the blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsText,
    ::testing::Values(
        SettingsCase{"CR LF", "SERVER NAME=ORCL\r\nUSER NAME=ana\r\nPASSWORD=x\r\nDEFAULT COMPANY=12\r\n",
                     "ORCL", "ana", "x", "12"},
        SettingsCase{"LF only", "SERVER NAME=ORCL\nUSER NAME=ana\nPASSWORD=x\nDEFAULT COMPANY=12", "ORCL", "ana",
                     "x", "12"},
        SettingsCase{"CR only", "SERVER NAME=ORCL\rUSER NAME=ana\rPASSWORD=x\r", "ORCL", "ana", "x", ""},
        SettingsCase{"lower-case names", "server name=ORCL\nuser name=ana\npassword=x", "ORCL", "ana", "x", ""},
        SettingsCase{"blanks around = belong to name and value", "SERVER NAME = ORCL\nUSER NAME= ana ", "",
                     " ana ", "", ""},
        SettingsCase{"value keeps everything after the first =", "PASSWORD=a=b==c\nSERVER NAME=x=y", "x=y", "",
                     "a=b==c", ""},
        SettingsCase{"first line of a repeated key counts", "USER NAME=first\nUSER NAME=second", "", "first", "",
                     ""},
        SettingsCase{"lines without = and other names ignored", "garbage\n\n=\nFOO=bar\nSERVER NAME\nSERVER NAME=s",
                     "s", "", "", ""},
        SettingsCase{"empty text", "", "", "", "", ""},
        SettingsCase{"blank lines in between", "\r\n\r\nUSER NAME=u\r\n\r\n", "", "u", "", ""}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return "case" + std::to_string(info.index); });

TEST(SettingsLines, BreakAtTheEndAddsNoEmptyLine)
{
    // CR LF is one break, but two CRs in a row are two, with an empty line between them.
    EXPECT_EQ(splitSettingsLines("a\r\nb\r\n"), (QStringList{"a", "b"}));
    EXPECT_EQ(splitSettingsLines("a\n\nb"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(splitSettingsLines("a\r\rb\n"), (QStringList{"a", "", "b"}));
}

TEST(Clocks, ThreeHoursExactlyPassOneSecondMoreDoesNot)
{
    const QDateTime local(QDate(2026, 12, 15), QTime(10, 0, 0));
    struct {
        // 10800 seconds agree and 10801 do not, in both directions. A whole day gives the same
        // time of day, so the date has to count too.
        qint64 skewSeconds;
        bool agree;
    } cases[] = {{0, true},           {3 * 3600, true},  {-3 * 3600, true}, {3 * 3600 + 1, false},
                 {-3 * 3600 - 1, false}, {86400, false}, {-86400, false}};
    for (const auto& c : cases)
        EXPECT_EQ(module::clocksAgree(local.addSecs(c.skewSeconds), local), c.agree) << c.skewSeconds;
}

} // namespace
