// The settings text a host hands to DBSyncXE.
#include "module/ConnectionSettings.h"
#include "tests/fuzz/FuzzSupport.h"

namespace {

QString written(const r08::ConnectionSettings& s)
{
    return QStringLiteral("SERVER NAME=%1\r\nUSER NAME=%2\r\nPASSWORD=%3\r\nDEFAULT COMPANY=%4\r\n")
        .arg(s.serverName, s.userName, s.password, s.defaultCompany);
}

bool same(const r08::ConnectionSettings& a, const r08::ConnectionSettings& b)
{
    return a.serverName == b.serverName && a.userName == b.userName && a.password == b.password
        && a.defaultCompany == b.defaultCompany;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = r08::testing::textOf(data, size);
    const QStringList lines = r08::splitSettingsLines(text);
    for (const QString& line : lines)
        R08_FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'), line);
    const r08::ConnectionSettings settings = r08::parseConnectionSettings(text);
    // A value is the rest of a line whose name is the key.
    for (const QString& value : {settings.serverName, settings.userName, settings.password, settings.defaultCompany})
        R08_FUZZ_CHECK(!value.contains(u'\r') && !value.contains(u'\n'), value);
    if (!settings.serverName.isEmpty()) {
        bool found = false;
        for (const QString& line : lines)
            found = found || line.compare(QStringLiteral("SERVER NAME=") + settings.serverName, Qt::CaseInsensitive) == 0;
        R08_FUZZ_CHECK(found, settings.serverName);
    }
    // Written back in the host's form, the text reads the same.
    R08_FUZZ_CHECK(same(r08::parseConnectionSettings(written(settings)), settings), written(settings));
    return 0;
}
