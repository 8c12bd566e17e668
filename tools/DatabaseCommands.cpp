/*
 * Creates databases from the command line: initDb an empty one, demoDb one filled with
 * demonstration data, each as a file or on a PostgreSQL server according to the form of the
 * address. Both parse the options, refuse passwords given as arguments, take the secrets and only
 * then start writing. Secrets are read from standard input in the order of the take() calls, so
 * that order is part of the command's interface. demoDb builds its rows in an embedded file first,
 * copies them when the target is a server, and watches for signals while it works.
 */
#include "module/U_Module.h"
#include "platform/Error.h"
#include "platform/server/Database.h"
#include "platform/data/PostgresUrl.h"
#include "platform/server/DemoDatabase.h"
#include "tools/Command.h"
#include "platform/server/PostgresProvisioning.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <string>

namespace r08::tools {

using platform::server::demoToPostgres;
using platform::server::initPostgres;
using platform::server::PostgresAdmin;
using platform::server::PostgresDemo;

namespace {

// Parses the sub-command's options; false (after printing why) on bad usage or --help.
bool parse(QCommandLineParser& parser, const QString& command, const QStringList& arguments, int& exitCode)
{
    // The caller's own options must be added before this call, since parsing happens here.
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("ARQUIVO"),
                                 QStringLiteral("o arquivo do banco de dados, ou postgres://SERVIDOR[:PORTA]/BANCO"));
    // QCommandLineParser skips the first entry as the program name, so one is put in front;
    // without it the first real argument would be lost. parse() reports errors to the caller,
    // where process() would end the program itself.
    if (!parser.parse(QStringList{QStringLiteral("r08 ") + command} + arguments)) {
        err() << "r08 " << command << ": " << parser.errorText() << '\n' << parser.helpText();
        exitCode = kExitUsage;
        return false;
    }
    // Tested before the argument count, so that --help alone prints the help and exits with 0
    // instead of complaining about a missing file.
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

// The option's value, or the fallback when it is absent. A value that is given must be a whole
// number from 1 up: 0, -3 and abc throw instead of falling back.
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

// Secrets never come from the command line, where every user of the machine
// sees them (ps): from standard input, one per line in the order the options
// name them, or else from an environment variable.
class Secrets {
public:
    // Keeps a reference only: the parser must have parsed its arguments already and must outlive
    // this object.
    explicit Secrets(const QCommandLineParser& parser) : m_parser(parser) {}

    QString take(const QString& stdinOption, const char* variable)
    {
        if (!m_parser.isSet(stdinOption))
            return qEnvironmentVariable(variable);
        // Read byte by byte up to the newline, which leaves the following lines for the next
        // take(). End of input ends the secret too, so a last line needs no newline and exhausted
        // input gives an empty string.
        std::string line;
        for (int c; (c = std::getchar()) != EOF && c != '\n';)
            line += char(c);
        // A line ending in CR LF would otherwise leave the CR as part of the password.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return QString::fromLocal8Bit(line);
    }

private:
    const QCommandLineParser& m_parser;
};

// Walked by both addRefusedSecretOptions and secretOnCommandLine: a name must be registered with
// the parser before isSet can find it.
const char* const kNoSecretOptions[] = {"password", "role-password", "admin-password"};

// The default name comes from a default-constructed PostgresAdmin, so it is set in one place; the
// help text in addAdminOptions repeats it and must follow a change there.
QString adminUser(const QCommandLineParser& parser)
{
    return parser.isSet(QStringLiteral("admin-user")) ? parser.value(QStringLiteral("admin-user"))
                                                      : PostgresAdmin().user;
}

// The administrator's login for a PostgreSQL target.
void addAdminOptions(QCommandLineParser& parser)
{
    parser.addOptions({
        {QStringLiteral("admin-user"),
         QStringLiteral("PostgreSQL: o administrador que cria os objetos (padrão postgres)"), QStringLiteral("U")},
        {QStringLiteral("admin-password-stdin"),
         QStringLiteral("PostgreSQL: lê a senha do administrador da entrada padrão, depois das outras (senão, "
                        "R08_ADMIN_PASSWORD, ou a do libpq: ~/.pgpass, PGPASSWORD)")},
    });
}

// The options that once took a secret now only say where it goes.
void addRefusedSecretOptions(QCommandLineParser& parser)
{
    // Registered so that parsing succeeds and secretOnCommandLine can explain the refusal; an
    // unregistered name would end as an unknown option. Each one takes a value, or the word after
    // it would be counted as a second file.
    for (const char* name : kNoSecretOptions) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("SENHA"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
}

// True, with the usage exit code set, when a password was given as an argument. The message
// repeats the option's name but not its value. Call it after parse(), as it asks the parser which
// options are set.
bool secretOnCommandLine(const QCommandLineParser& parser, const QString& command, int& exitCode)
{
    for (const char* name : kNoSecretOptions) {
        if (parser.isSet(QString::fromLatin1(name))) {
            err() << "r08 " << command << ": --" << name
                  << " não é aceita: senhas na linha de comando ficam visíveis para todos na lista de processos. "
                     "Use --"
                  << name << "-stdin (uma senha por linha na entrada padrão) ou a variável de ambiente.\n";
            exitCode = kExitUsage;
            return true;
        }
    }
    return false;
}

// SIGTERM or SIGINT while a database is being written: the work stops at the
// next animal and its files go; then the process ends by the same signal.
volatile std::sig_atomic_t g_signal = 0;

// Only records the number, because little else is allowed inside a signal handler; storing to a
// volatile sig_atomic_t is. The work goes on until it asks stopped().
extern "C" void onSignal(int signal)
{
    g_signal = signal;
}

// Catches both signals for the length of a scope. The destructor also runs when an exception
// unwinds the scope, so an interrupted run still ends by its signal and not as an ordinary error.
class StopOnSignal {
public:
    StopOnSignal()
    {
        // The previous handlers are kept, for the destructor to put back.
        m_term = std::signal(SIGTERM, onSignal);
        m_int = std::signal(SIGINT, onSignal);
    }
    ~StopOnSignal()
    {
        std::signal(SIGTERM, m_term);
        std::signal(SIGINT, m_int);
        // Copied to a local because the flag is cleared before the signal is raised again.
        if (const int signal = g_signal) {
            g_signal = 0;
            // The default action ends the process without flushing the C streams, so they are
            // written out first.
            std::fflush(nullptr);
            // With the default action back in place, raise() ends the process as the signal itself
            // would have. The parent then sees a death by signal: a shell reports 143 for SIGTERM,
            // 128 + 15.
            std::signal(signal, SIG_DFL);
            std::raise(signal);
        }
    }
    // A copy would restore the handlers twice and could raise the signal while the work is still
    // running.
    StopOnSignal(const StopOnSignal&) = delete;
    StopOnSignal& operator=(const StopOnSignal&) = delete;
    // Static, so that demoDb can pass its address without passing an object.
    static bool stopped() { return g_signal != 0; }

private:
    void (*m_term)(int) = nullptr;
    void (*m_int)(int) = nullptr;
};

} // namespace

// Creates an empty database. Bad usage returns its exit code before a secret is read or the target
// is touched; later failures leave as exceptions.
int initDb(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Cria um banco de dados vazio do módulo R08."));
    parser.addOptions({
        {QStringLiteral("user"), QStringLiteral("usuário do banco"), QStringLiteral("U")},
        {QStringLiteral("password-stdin"),
         QStringLiteral("lê a senha do usuário da entrada padrão (senão, R08_PASSWORD)")},
        {QStringLiteral("role-password-stdin"),
         QStringLiteral("lê a senha do papel VORNA_USER da entrada padrão, na linha seguinte (senão, "
                        "R08_ROLE_PASSWORD)")},
        {QStringLiteral("force"), QStringLiteral("substitui um arquivo existente")},
    });
    addAdminOptions(parser);
    addRefusedSecretOptions(parser);
    int exitCode = kExitOk;
    if (!parse(parser, QStringLiteral("init-db"), arguments, exitCode))
        return exitCode;
    if (secretOnCommandLine(parser, QStringLiteral("init-db"), exitCode))
        return exitCode;
    const QString path = parser.positionalArguments().first();
    Secrets secrets(parser);
    const QString password = secrets.take(QStringLiteral("password-stdin"), "R08_PASSWORD");
    const QString rolePassword = secrets.take(QStringLiteral("role-password-stdin"), "R08_ROLE_PASSWORD");
    // Checked ahead of the branch, so the same rule holds for a file and a server, and before
    // either is written.
    module::checkRolePassword(rolePassword);
    const platform::server::Credentials credentials{parser.value(QStringLiteral("user")), password, rolePassword};
    if (platform::data::PostgresUrl::matches(path)) {
        // The administrator's password is the last line of standard input and is read for a
        // PostgreSQL target only.
        const PostgresAdmin admin{adminUser(parser),
                                  secrets.take(QStringLiteral("admin-password-stdin"), "R08_ADMIN_PASSWORD")};
        initPostgres(path, admin, {credentials.user, credentials.password, credentials.rolePassword});
        out() << "Objetos do módulo aplicados: " << path << '\n'
              << "Usuário: " << credentials.user.trimmed().toUpper() << '\n';
        return kExitOk;
    }
    // --force has its effect here, on the file; the PostgreSQL branch does not consult it.
    platform::server::createDatabaseFile(path, credentials, platform::server::kDefaultHashIterations,
                                         parser.isSet(QStringLiteral("force")));
    out() << "Banco de dados criado: " << path << '\n'
          << "Usuário: " << credentials.user.trimmed().toUpper() << '\n';
    return kExitOk;
}

// Creates a demonstration database. The options are checked in full before the work begins, so a
// wrong date or number leaves no half-made file behind.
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
        {QStringLiteral("role-password-stdin"),
         QStringLiteral("lê a senha do papel VORNA_USER da entrada padrão (senão, R08_ROLE_PASSWORD; num arquivo, "
                        "sem ela, a da demonstração; num servidor, sem ela, a que ele já tem)")},
        {QStringLiteral("user"),
         QStringLiteral("PostgreSQL: o login que recebe as empresas da demonstração; DEMO cria o login de "
                        "demonstração, de senha pública (padrão: nenhum)"),
         QStringLiteral("U")},
        {QStringLiteral("force"), QStringLiteral("substitui um arquivo existente (no PostgreSQL, os dados das tabelas)")},
    });
    addAdminOptions(parser);
    addRefusedSecretOptions(parser);
    int exitCode = kExitOk;
    if (!parse(parser, QStringLiteral("demo-db"), arguments, exitCode))
        return exitCode;
    if (secretOnCommandLine(parser, QStringLiteral("demo-db"), exitCode))
        return exitCode;

    // The defaults for seed, days, animals and first day are those of DemoOptions; the help texts
    // above repeat them and must be changed together with them.
    platform::server::DemoOptions options;
    const QString path = parser.positionalArguments().first();
    // Unlike the two counts below, 0 is accepted here; -1 or a word throws.
    if (parser.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        options.seed = parser.value(QStringLiteral("seed")).toUInt(&ok);
        if (!ok)
            throw Error(QStringLiteral("--seed deve ser um número inteiro não negativo."));
    }
    options.days = positiveNumber(parser, QStringLiteral("days"), options.days);
    options.animalsPerDay = positiveNumber(parser, QStringLiteral("animals"), options.animalsPerDay);
    if (parser.isSet(QStringLiteral("first-day"))) {
        // A date that does not exist, such as 2026-02-30, comes out invalid as well as one in
        // another format.
        options.firstDay = QDate::fromString(parser.value(QStringLiteral("first-day")), Qt::ISODate);
        if (!options.firstDay.isValid())
            throw Error(QStringLiteral("--first-day deve ser uma data AAAA-MM-DD."));
    }
    Secrets secrets(parser);
    const QString rolePassword = secrets.take(QStringLiteral("role-password-stdin"), "R08_ROLE_PASSWORD");
    options.overwrite = parser.isSet(QStringLiteral("force"));
    const bool postgres = platform::data::PostgresUrl::matches(path);
    PostgresAdmin admin;
    PostgresDemo server;
    if (postgres) {
        platform::data::PostgresUrl::parse(path); // a bad address fails before the work
        admin = {adminUser(parser),
                 secrets.take(QStringLiteral("admin-password-stdin"), "R08_ADMIN_PASSWORD")};
        // The demo's public role password never becomes a server's.
        server = {options.overwrite, rolePassword, platform::server::kDefaultHashIterations,
                  parser.value(QStringLiteral("user"))};
    } else {
        // Refused rather than ignored, so that nobody expects a login of that name in the file.
        if (parser.isSet(QStringLiteral("user")))
            throw Error(QStringLiteral("--user é só para um servidor PostgreSQL: o arquivo de demonstração tem o "
                                       "login DEMO."));
        // An empty password leaves the demonstration's own in options, and the check below covers
        // whichever of the two is used.
        if (!rolePassword.isEmpty())
            options.rolePassword = rolePassword;
        module::checkRolePassword(options.rolePassword);
    }

    QElapsedTimer timer;
    timer.start();
    // Installed after the secrets are read, so Ctrl+C while the command waits for a password still
    // ends it at once. Declared before the temporary folder: locals are destroyed in reverse
    // order, so the folder is removed before this destructor raises the signal again. Swapping the
    // two would leave the folder on disk.
    const StopOnSignal stop;
    options.interrupted = &StopOnSignal::stopped;
    // A server gets the rows of an embedded demo made aside, so that both
    // hold the same data for the same options.
    QTemporaryDir work;
    // The folder is made for a file target too, but a failure to make it matters only when the
    // demo goes through it.
    if (postgres && !work.isValid())
        throw Error(QStringLiteral("Não foi possível criar uma pasta temporária: %1").arg(work.errorString()));
    // For a server, overwriting is forced for the temporary file alone. The user's own --force was
    // copied into server above, and it must be copied before this point, or existing tables would
    // count as free to replace.
    const QString file = postgres ? work.filePath(QStringLiteral("demo.db")) : path;
    if (postgres)
        options.overwrite = true;
    // If this throws, the copy to the server is not started.
    const platform::server::DemoSummary summary = platform::server::createDemoDatabase(file, options);
    QStringList changes;
    if (postgres)
        changes = demoToPostgres(file, path, admin, server);
    const QString format = QStringLiteral("dd/MM/yyyy");
    // Printed after the copy, so the time shown includes it and a failed copy announces no
    // database.
    out() << "Banco de demonstração criado: " << path << " (" << summary.records << " registros de abate, "
          << timer.elapsed() << " ms)\n"
          << "Dias de abate: " << summary.days.first().toString(format) << " a " << summary.days.last().toString(format)
          << '\n'
          << "Dia com mais abates: " << summary.busiestDay.toString(format) << " (" << summary.busiestDayRecords
          << " registros; linha " << summary.busiestLine << " com " << summary.busiestLineRecords << ")\n";
    // For a server only the changes and the address are printed, with no login or password.
    if (postgres) {
        for (const QString& change : changes)
            out() << change << '\n';
        out() << "SERVER NAME=" << path << '\n';
        return kExitOk;
    }
    // The lines a connection needs for the new file. The role password is shown only when it
    // equals the public demonstration one; any other is replaced by a phrase, so a secret given by
    // the user does not reach the screen or a log.
    out() << "SERVER NAME=sqlite:" << path << '\n'
          << "USER NAME=" << platform::server::kDemoUser << '\n'
          << "PASSWORD=" << platform::server::kDemoPassword << '\n'
          << "Senha do papel VORNA_USER: "
          << (options.rolePassword == platform::server::kDemoRolePassword ? options.rolePassword
                                                                 : QStringLiteral("a informada"))
          << '\n';
    return kExitOk;
}

} // namespace r08::tools
