// The date text readers: the embedded server's (what it stores or receives)
// and the data layer's (every value read back).
#include "platform/data/Dialect.h"
#include "platform/server/DateText.h"
#include "tests/fuzz/FuzzSupport.h"

using r08::platform::data::SqliteDialect;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = r08::testing::textOf(data, size);
    if (const auto date = r08::platform::server::readDateText(text)) {
        R08_FUZZ_CHECK(date->isValid(), text);
        // The stored form reads back as the same date and time, by both readers.
        const QString stored = r08::platform::server::dateText(*date);
        R08_FUZZ_CHECK(stored.size() == 19, stored);
        R08_FUZZ_CHECK(r08::platform::server::readDateText(stored) == date, stored);
        const QDateTime local = SqliteDialect::parseDateTimeText(stored);
        R08_FUZZ_CHECK(local.isValid() && local.date() == date->date() && local.time() == date->time(), stored);
    }
    const QDateTime read = SqliteDialect::parseDateTimeText(text);
    if (read.isValid()) {
        // Only the exact stored form is read, so writing it gives the text back.
        R08_FUZZ_CHECK(SqliteDialect::dateTimeText(read) == text, text);
        R08_FUZZ_CHECK(r08::platform::server::readDateText(text).has_value(), text);
    }
    return 0;
}
