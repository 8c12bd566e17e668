/*
 * Turns the SERVER NAME text into host, port, database and checked options, and turns those
 * options back into the string Qt's PostgreSQL driver takes. Parsing is strict: whatever it does
 * not accept throws with a message for the user, so the other methods work on checked values. The
 * security level is settled in two places, parse refusing the weak sslmode values and
 * driverOptions filling in TLS when none was named.
 */
#include "platform/data/PostgresUrl.h"

#include "platform/Error.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace r08::platform::data {

namespace {

// The libpq options a SERVER NAME may carry: transport and session, never
// what decides who logs in or where (user, password, host, dbname, port).
const QStringList& allowedOptions()
{
    // Names are compared exactly, so SSLMODE in capitals is refused. A name added here reaches
    // libpq unchanged apart from the quoting of its value.
    static const QStringList names{
        QStringLiteral("sslmode"),         QStringLiteral("sslrootcert"),      QStringLiteral("sslcert"),
        QStringLiteral("sslkey"),          QStringLiteral("sslcrl"),           QStringLiteral("sslcompression"),
        QStringLiteral("sslsni"),
        QStringLiteral("connect_timeout"), QStringLiteral("application_name"), QStringLiteral("keepalives"),
        QStringLiteral("keepalives_idle"), QStringLiteral("keepalives_interval"), QStringLiteral("keepalives_count"),
        QStringLiteral("tcp_user_timeout"), QStringLiteral("target_session_attrs"),
    };
    return names;
}

QString quoted(QString value)
{
    // Backslashes are doubled first; the other way round, the ones added before quotes would be
    // doubled too. The value a\b'c becomes 'a\\b\'c'.
    value.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

// Looks at the scheme alone, so a malformed address still counts as PostgreSQL and gets its
// precise error from parse.
bool PostgresUrl::matches(const QString& serverName)
{
    const QString s = serverName.trimmed();
    return s.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive);
}

PostgresUrl PostgresUrl::parse(const QString& serverName)
{
    const QString text = serverName.trimmed();
    // Builds the error without throwing it; each caller throws, which keeps the exits visible in
    // the checks below.
    auto fail = [&](const QString& why) {
        return Error(QStringLiteral("SERVER NAME inválido (\"%1\"): %2. Use postgres://SERVIDOR[:PORTA]/BANCO.")
                         .arg(text, why));
    };
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || !matches(text))
        throw fail(QStringLiteral("não é um endereço válido"));
    if (!url.userName().isEmpty() || !url.password().isEmpty())
        throw fail(QStringLiteral("usuário e senha vão em USER NAME e PASSWORD, não no endereço"));
    PostgresUrl result;
    result.host = url.host();
    if (result.host.isEmpty())
        throw fail(QStringLiteral("falta o servidor"));
    // 5432 is used when the address names no port.
    result.port = url.port(5432);
    if (result.port < 1 || result.port > 65535)
        throw fail(QStringLiteral("porta fora de 1 a 65535"));
    // The path starts with a slash, which mid(1) drops: /vendas gives vendas. A slash left after
    // that, as in /a/b, is refused along with an empty name.
    result.database = url.path(QUrl::FullyDecoded).mid(1);
    if (result.database.isEmpty() || result.database.contains(QLatin1Char('/')))
        throw fail(QStringLiteral("falta o nome do banco de dados"));
    const QUrlQuery query(url);
    // Values are checked after percent-decoding, so an encoded semicolon (%3B) is caught as well.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (!allowedOptions().contains(name))
            throw fail(QStringLiteral("a opção \"%1\" não é aceita (aceitas: %2)")
                           .arg(name, allowedOptions().join(QStringLiteral(", "))));
        // Qt's driver turns ';' into a separator of options.
        if (value.contains(QLatin1Char(';')))
            throw fail(QStringLiteral("o valor da opção \"%1\" contém ';'").arg(name));
        // The comparison is exact and in lower case; an empty value is refused too.
        if (name == QLatin1String("sslmode") && !QStringList{"disable", "require", "verify-ca", "verify-full"}.contains(value))
            throw fail(QStringLiteral("sslmode=%1 deixa quem responder escolher se a conexão é protegida (use require, "
                                      "verify-ca, verify-full ou, sem TLS, disable)")
                           .arg(value));
        result.options.append({name, value});
    }
    return result;
}

QString PostgresUrl::display() const
{
    return QStringLiteral("%1:%2/%3").arg(host).arg(port).arg(database);
}

// With no options and a default of 10 the result is
// sslmode='require';channel_binding='require';connect_timeout=10. The sslmode is held back from
// the loop and written once after it, so it is stated even when the address leaves it out.
QString PostgresUrl::driverOptions(int defaultTimeoutSeconds) const
{
    QStringList parts;
    bool timeout = false;
    QString sslmode = QStringLiteral("require");
    for (const auto& [name, value] : options) {
        timeout = timeout || name == QLatin1String("connect_timeout");
        if (name == QLatin1String("sslmode"))
            sslmode = value;
        else
            parts << name + QLatin1Char('=') + quoted(value);
    }
    parts << QStringLiteral("sslmode=") + quoted(sslmode);
    // TLS whose server is not proved by a certificate: SCRAM with channel
    // binding proves it knows the login's verifier, and libpq then refuses a
    // request for the password in clear or as MD5 before sending anything.
    if (sslmode == QLatin1String("require"))
        parts << QStringLiteral("channel_binding='require'");
    // A timeout given in the address was already added by the loop and takes the place of the
    // default.
    if (!timeout)
        parts << QStringLiteral("connect_timeout=%1").arg(defaultTimeoutSeconds);
    return parts.join(QLatin1Char(';'));
}

// Decides whether refuseCleartextPassword probes the server at all. Without an sslmode the answer
// is false, matching the require that driverOptions then fills in; the two defaults have to change
// together.
bool PostgresUrl::plain() const
{
    for (const auto& [name, value] : options) {
        if (name == QLatin1String("sslmode"))
            return value == QLatin1String("disable");
    }
    return false;
}

} // namespace r08::platform::data
