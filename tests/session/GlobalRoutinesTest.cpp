/*
 * Checks small session routines that need no database connection: text replacement, the tagging of
 * values, the role password with its statement, and the default company code. Table-driven tests
 * loop over input and expected output, so a new case is usually a new row. Routines that refuse
 * input are called inside a try block, where an ADD_FAILURE after the call catches a silent
 * acceptance and the handler checks the message. The password test changes process-wide settings
 * and puts them back through a scope guard, which later tests in the same process rely on.
 */
#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "session/RolePassword.h"
#include "session/U_Global_Library.h"
#include "session/U_Global_Routines.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace r08;
using namespace r08::session;

namespace {

// An empty search text must leave the input alone, since it would otherwise match everywhere.
// "aaa" with "a" replaced by "aa" gives six letters: each of the three original letters is doubled
// once, while scanning the replacement again would never end.
TEST(ReplaceText, ReplacesEveryOccurrenceOnce)
{
    struct {
        QString text, find, replacement, expected;
    } cases[] = {
        {"a /*M*/ b /*M*/", "/*M*/", "X", "a X b X"},
        {"abc", "", "X", "abc"},
        {"aaa", "a", "aa", "aaaaaa"},           // the replacement is not scanned again
        {"Case case", "case", "x", "Case x"}, // exact, case-sensitive
        {"", "a", "b", ""},
        {"no marker", "/*M*/", "X", "no marker"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(session::ReplaceText(c.text, c.find, c.replacement), c.expected) << c.text.toStdString();
}

TEST(AddInClause, RejectsKindsWithoutAColumnBeforeAnyStatement)
{
    // No session exists here: a rejected value must fail before the database is touched.
    ASSERT_EQ(session::Global_Library, nullptr);
    // The last three entries are built by hand from a code and a value. Two of them add the Array
    // or ByRef flag to a base code, so a check that looked only at the base type would wrongly let
    // them through.
    const session::TaggedValue rejected[] = {
        session::TaggedValue::fromVariant(QVariant(true)),
        session::TaggedValue::fromVariant(QVariant::fromValue<quint16>(7)),
        session::TaggedValue::fromVariant(QVariant::fromValue<qint64>(7)),
        session::TaggedValue::fromVariant(QVariant::fromValue<quint32>(7)),
        session::TaggedValue::fromVariant(QVariant::fromValue<qint8>(7)),
        session::TaggedValue::fromVariant(QVariant()),
        session::TaggedValue::fromVariant(QVariant::fromValue(QStringList{"a"})),
        {int(session::VariantTypeCode::Int32) | int(session::VariantTypeCode::Array), 1},
        {int(session::VariantTypeCode::UString) | int(session::VariantTypeCode::ByRef), QString("x")},
        {int(session::VariantTypeCode::OleStr), QString("x")},
    };
    for (const auto& value : rejected) {
        try {
            session::AddInClause(1, value);
            ADD_FAILURE() << "accepted type code " << value.typeCode;
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QString("Tipo de dado inválido!"));
        }
    }
}

// The code depends on the exact C++ type held, not on the value: 3 as qint32, short and uchar
// gives three different codes, and 2.5 differs between double and float. Code that builds a
// variant must therefore choose its integer width on purpose.
TEST(TaggedValue, TypeCodesFollowTheVariant)
{
    EXPECT_EQ(session::TaggedValue::fromVariant(QVariant(qint32(3))).typeCode, 3);
    EXPECT_EQ(session::TaggedValue::fromVariant(QVariant::fromValue<short>(3)).typeCode, 2);
    EXPECT_EQ(session::TaggedValue::fromVariant(QVariant(2.5)).typeCode, 5);
    EXPECT_EQ(session::TaggedValue::fromVariant(QVariant(2.5f)).typeCode, 4);
    EXPECT_EQ(session::TaggedValue::fromVariant(QVariant::fromValue<uchar>(3)).typeCode, 17);
    EXPECT_EQ(session::TaggedValue::fromVariant(QVariant(QString("x"))).typeCode, 258);
    EXPECT_EQ(session::TaggedValue::fromVariant(QVariant(QDateTime::currentDateTime())).typeCode, 7);
}

TEST(RolePassword, OnlyLettersAndDigitsReachTheStatement)
{
    EXPECT_EQ(session::setRoleStatement("ABC123"), QString("SET ROLE VORNA_USER IDENTIFIED BY \"ABC123\""));
    // Each entry breaks the rule in its own way: empty, a quote that would close the quoted
    // password early, a space, a statement separator, an apostrophe, and letters outside plain A
    // to Z.
    for (const char* bad : {"", "A\"B", "A B", "A;DROP", "A'B", "ÇÃO"}) {
        try {
            session::setRoleStatement(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            // Every string contains the empty string, so the check for a repeated password would
            // fail for the empty entry whatever the message says.
            if (*bad) {
                EXPECT_FALSE(e.message().contains(bad)) << "the message repeats the password";
            }
        }
    }
}

// The deployment's role password: R08_ROLE_PASSWORD first, else r08.ini in
// the folder the module names (its library's). A file anyone may change is
// refused; one the administrators' group may change is read.
TEST(RolePassword, TheEnvironmentFirstThenTheFileBesideTheLibrary)
{
    const QByteArray savedEnv = qgetenv("R08_ROLE_PASSWORD");
    // Runs on every way out of the test, including a failed ASSERT. A null array means the
    // variable was unset and an empty one that it was set to nothing, so the two are restored
    // differently.
    const ScopeExit restore([&] {
        if (savedEnv.isNull())
            qunsetenv("R08_ROLE_PASSWORD");
        else
            qputenv("R08_ROLE_PASSWORD", savedEnv);
        session::setRolePasswordSearchDir(QString());
    });
    QTemporaryDir dir;
    const QString ini = dir.filePath("r08.ini");
    session::setRolePasswordSearchDir(dir.path());
    const auto writeIni = [&](const QByteArray& text, QFileDevice::Permissions permissions) {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        ASSERT_TRUE(f.setPermissions(permissions));
    };
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const auto all = owner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    const auto group = all | QFileDevice::WriteGroup;
    const auto anyone = all | QFileDevice::WriteOther;
    const QString refused = QString("O arquivo %1 pode ser alterado por qualquer usuário").arg(ini);

    struct {
        const char* env; // nullptr: unset
        const char* file; // nullptr: no r08.ini
        QFileDevice::Permissions permissions;
        QString expected; // the password, or the start of the error
    } cases[] = {
        {nullptr, "[Database]\nRolePassword=DoArquivo1\n", all, "DoArquivo1"},
        {nullptr, "[Database]\nRolePassword=DoArquivo1\n", owner, "DoArquivo1"},
        {nullptr, "[Database]\nRolePassword=DoArquivo1\n", group, "DoArquivo1"},
        {"DoAmbiente2", "[Database]\nRolePassword=DoArquivo1\n", all, "DoAmbiente2"},
        {"", "[Database]\nRolePassword=DoArquivo1\n", all, "DoArquivo1"}, // empty is unset
        {nullptr, "[Outro]\nRolePassword=DoArquivo1\n", all, ""},
        {nullptr, nullptr, all, ""},
        {nullptr, "[Database]\nRolePassword=DoArquivo1\n", anyone, refused},
        {"DoAmbiente2", "[Database]\nRolePassword=DoArquivo1\n", anyone, "DoAmbiente2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "(unset)") + " / " + (c.file ? c.file : "(no file)") + " / "
                     + std::to_string(int(c.permissions)));
        if (c.env)
            qputenv("R08_ROLE_PASSWORD", c.env);
        else
            qunsetenv("R08_ROLE_PASSWORD");
        // Starts each case without a file: rows with no file must not see the previous one, and a
        // new file does not inherit the permissions set for the row before.
        QFile::remove(ini);
        if (c.file)
            writeIni(c.file, c.permissions);
        // Holds either the password or the error text, so one expected column can serve both
        // outcomes.
        QString got;
        try {
            got = session::rolePassword();
        } catch (const Error& e) {
            got = e.message();
            EXPECT_FALSE(got.contains("DoArquivo1")) << "the message repeats the password";
        }
        // Only the start is compared, because the refusal may go on after the part given in the
        // table. With an empty expectation this compares nothing with nothing and passes for any
        // result, so the next check is what demands an empty one.
        EXPECT_EQ(got.left(c.expected.size()), c.expected);
        EXPECT_EQ(got.isEmpty(), c.expected.isEmpty()) << got.toStdString();
    }
}

TEST(DefaultCompany, NumbersInTheLocaleOtherwiseZero)
{
    EXPECT_EQ(session::defaultCompanyValue("12"), 12.0);
    EXPECT_EQ(session::defaultCompanyValue(""), 0.0);
    EXPECT_EQ(session::defaultCompanyValue("abc"), 0.0);
    EXPECT_EQ(session::defaultCompanyValue("1,5"), 1.5); // pt_BR decimal comma
    EXPECT_EQ(session::defaultCompanyValue("1.000"), 0.0); // no thousands in a code
}

} // namespace
