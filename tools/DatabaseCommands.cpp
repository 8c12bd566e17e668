#include "platform/Error.h"
#include "platform/server/Database.h"
#include "platform/server/DemoDatabase.h"
#include "tools/Command.h"

#include <QCommandLineParser>
#include <QElapsedTimer>

namespace r08::tools {

namespace {

// Parses the sub-command's options; false (after printing why) on bad usage or --help.
bool parse(QCommandLineParser& parser, const QString& command, const QStringList& arguments, int& exitCode)
{
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("ARQUIVO"), QStringLiteral("o arquivo do banco de dados"));
    if (!parser.parse(QStringList{QStringLiteral("r08 ") + command} + arguments)) {
        err() << "r08 " << command << ": " << parser.errorText() << '\n' << parser.helpText();
        exitCode = kExitUsage;
        return false;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out() << parser.helpText();
        exitCode = kExitOk;
        return false;
    }
    if (parser.positionalArguments().size() != 1) {
        err() << "r08 " << command << ": informe um arquivo.\n" << parser.helpText();
        exitCode = kExitUsage;
        return false;
    }
    return true;
}

int positiveNumber(const QCommandLineParser& parser, const QString& option, int fallback)
{
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 1)
        throw Error(QStringLiteral("--%1 deve ser um número inteiro positivo.").arg(option));
    return value;
}

// A secret may come from its option or, so that it stays out of the process
// list, from an environment variable.
QString secret(const QCommandLineParser& parser, const QString& option, const char* variable)
{
    if (parser.isSet(option))
        return parser.value(option);
    return qEnvironmentVariable(variable);
}

} // namespace

int initDb(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria um banco de dados vazio do módulo R08."));
    parser.addOptions({
        {QStringLiteral("user"), QStringLiteral("usuário do banco"), QStringLiteral("U")},
        {QStringLiteral("password"), QStringLiteral("senha do usuário (ou R08_PASSWORD)"), QStringLiteral("P")},
        {QStringLiteral("role-password"), QStringLiteral("senha do papel VORNA_USER (ou R08_ROLE_PASSWORD)"),
         QStringLiteral("R")},
        {QStringLiteral("force"), QStringLiteral("substitui um arquivo existente")},
    });
    int exitCode = kExitOk;
    if (!parse(parser, QStringLiteral("init-db"), arguments, exitCode))
        return exitCode;
    const QString path = parser.positionalArguments().first();
    const platform::server::Credentials credentials{parser.value(QStringLiteral("user")),
                                          secret(parser, QStringLiteral("password"), "R08_PASSWORD"),
                                          secret(parser, QStringLiteral("role-password"), "R08_ROLE_PASSWORD")};
    platform::server::createDatabaseFile(path, credentials, platform::server::kDefaultHashIterations,
                                         parser.isSet(QStringLiteral("force")));
    out() << "Banco de dados criado: " << path << '\n'
          << "Usuário: " << credentials.user.trimmed().toUpper() << '\n';
    return kExitOk;
}

int demoDb(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria um banco de dados de demonstração do módulo R08."));
    parser.addOptions({
        {QStringLiteral("seed"), QStringLiteral("semente dos dados (padrão 1)"), QStringLiteral("N")},
        {QStringLiteral("days"), QStringLiteral("dias de abate (padrão 5)"), QStringLiteral("N")},
        {QStringLiteral("animals"), QStringLiteral("animais por dia (padrão 300)"), QStringLiteral("N")},
        {QStringLiteral("first-day"), QStringLiteral("primeiro dia de abate, AAAA-MM-DD (padrão 2026-03-02)"),
         QStringLiteral("DATA")},
        {QStringLiteral("role-password"), QStringLiteral("senha do papel VORNA_USER (ou R08_ROLE_PASSWORD)"),
         QStringLiteral("R")},
        {QStringLiteral("force"), QStringLiteral("substitui um arquivo existente")},
    });
    int exitCode = kExitOk;
    if (!parse(parser, QStringLiteral("demo-db"), arguments, exitCode))
        return exitCode;

    platform::server::DemoOptions options;
    const QString path = parser.positionalArguments().first();
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        options.seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            throw Error(QStringLiteral("--seed deve ser um número inteiro não negativo."));
    }
    options.days = positiveNumber(parser, QStringLiteral("days"), options.days);
    options.animalsPerDay = positiveNumber(parser, QStringLiteral("animals"), options.animalsPerDay);
    if (parser.isSet(QStringLiteral("first-day"))) {
        options.firstDay = QDate::fromString(parser.value(QStringLiteral("first-day")), Qt::ISODate);
        if (!options.firstDay.isValid())
            throw Error(QStringLiteral("--first-day deve ser uma data AAAA-MM-DD."));
    }
    const QString rolePassword = secret(parser, QStringLiteral("role-password"), "R08_ROLE_PASSWORD");
    if (!rolePassword.isEmpty())
        options.rolePassword = rolePassword;
    options.overwrite = parser.isSet(QStringLiteral("force"));

    QElapsedTimer timer;
    timer.start();
    const platform::server::DemoSummary summary = platform::server::createDemoDatabase(path, options);
    const QString format = QStringLiteral("dd/MM/yyyy");
    out() << "Banco de demonstração criado: " << path << " (" << summary.records << " registros de abate, "
          << timer.elapsed() << " ms)\n"
          << "Dias de abate: " << summary.days.first().toString(format) << " a " << summary.days.last().toString(format)
          << '\n'
          << "Dia com mais abates: " << summary.busiestDay.toString(format) << " (" << summary.busiestDayRecords
          << " registros; linha " << summary.busiestLine << " com " << summary.busiestLineRecords << ")\n"
          << "SERVER NAME=sqlite:" << path << '\n'
          << "USER NAME=" << platform::server::kDemoUser << '\n'
          << "PASSWORD=" << platform::server::kDemoPassword << '\n'
          << "Senha do papel VORNA_USER: "
          << (options.rolePassword == platform::server::kDemoRolePassword ? options.rolePassword
                                                                 : QStringLiteral("a informada"))
          << '\n';
    return kExitOk;
}

} // namespace r08::tools
