#include "platform/Error.h"
#include "session/RolePassword.h"
#include "session/U_Global_Library.h"
#include "session/U_Global_Routines.h"

#include <gtest/gtest.h>

using namespace r08;
using namespace r08::session;

namespace {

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
    for (const char* bad : {"", "A\"B", "A B", "A;DROP", "A'B", "ÇÃO"}) {
        try {
            session::setRoleStatement(bad);
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            if (*bad) {
                EXPECT_FALSE(e.message().contains(bad)) << "the message repeats the password";
            }
        }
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
