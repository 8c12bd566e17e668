// Usage: sql_driver_check DRIVER [HOST PORT DATABASE USER]
// Loads the Qt SQL driver DRIVER (its plugin and the client library it links)
// and, given a server, logs in over TLS with SCRAM's channel binding required
// (password in R08_CHECK_PASSWORD) and prints what the server says of the
// session. Exit 0 when all that worked.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

static int failed(const QString &message)
{
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
    return 1;
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() != 1 && args.size() != 5)
        return failed(QStringLiteral("usage: sql_driver_check DRIVER [HOST PORT DATABASE USER]"));
    const QString driver = args.at(0);
    if (!QSqlDatabase::isDriverAvailable(driver))
        return failed(driver + QStringLiteral(" is not among the drivers: ")
                      + QSqlDatabase::drivers().join(QLatin1Char(' ')));
    QSqlDatabase db = QSqlDatabase::addDatabase(driver);
    // A plugin whose DLL (or a DLL it needs) does not load gives an invalid one.
    if (!db.isValid())
        return failed(driver + QStringLiteral(" does not load"));
    std::printf("%s loads\n", qUtf8Printable(driver));
    if (args.size() == 1)
        return 0;

    db.setHostName(args.at(1));
    db.setPort(args.at(2).toInt());
    db.setDatabaseName(args.at(3));
    db.setUserName(args.at(4));
    db.setPassword(qEnvironmentVariable("R08_CHECK_PASSWORD"));
    db.setConnectOptions(QStringLiteral("sslmode=require;channel_binding=require"));
    if (!db.open())
        return failed(QStringLiteral("open: ") + db.lastError().text());
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT version(), ssl, version FROM pg_stat_ssl WHERE pid = pg_backend_pid()"))
        || !query.next())
        return failed(QStringLiteral("query: ") + query.lastError().text());
    if (!query.value(1).toBool())
        return failed(QStringLiteral("the session is not encrypted"));
    std::printf("%s\nTLS: %s\n", qUtf8Printable(query.value(0).toString()), qUtf8Printable(query.value(2).toString()));
    return 0;
}
