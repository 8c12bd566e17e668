/*
 * Runs the command line: the first argument picks an entry of kCommands, whose function gets the
 * remaining arguments and returns the exit code. Help and version requests are answered before
 * that lookup. A command reports failure by throwing, which main turns into a line on err() and
 * kExitFailure; a missing or unknown command gives kExitUsage. The application object is created
 * first, since the font setup and the argument list come after it.
 */
#include "module/ModuleDir.h"
#include "module/Version.h"
#include "platform/Error.h"
#include "tools/Command.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <iterator>
#include <memory>

namespace r08::tools {

namespace {

// New sub-commands are added here.
const Command kCommands[] = {
    {"init-db", "cria um banco de dados vazio do módulo", initDb},
    {"demo-db", "cria um banco de dados de demonstração", demoDb},
    {"export", "gera o relatório R08 em PDF, sem janela", exportReport},
};

void usage(QTextStream& stream)
{
    stream << "Uso: r08 <comando> [opções]\n\nComandos:\n";
    // Names are padded to ten columns; a longer one is not cut but pushes its summary to the
    // right.
    for (const Command& command : kCommands)
        stream << "  " << QString::fromUtf8(command.name).leftJustified(10) << QString::fromUtf8(command.summary) << '\n';
    stream << "\nr08 <comando> --help mostra as opções do comando; r08 --version, a versão.\n";
    stream.flush();
}

} // namespace

} // namespace r08::tools

int main(int argc, char** argv)
{
    using namespace r08::tools;
    // The export lays text out as the printed page does (fonts, hence Qt Gui,
    // off screen); no command opens a window.
    const bool gui = argc > 1 && qstrcmp(argv[1], "export") == 0;
    // Has to be set before QGuiApplication is constructed, as that is when Qt loads its platform
    // plugin.
    if (gui)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app(gui ? new QGuiApplication(argc, argv) : new QCoreApplication(argc, argv));
    if (gui) {
        const QString dir = r08::module::libraryDir();
        r08::module::addBundledFonts(dir);
        try {
            r08::module::requireReportFonts(dir);
        } catch (const r08::Error& error) {
            err() << "r08 export: " << error.message() << '\n';
            err().flush();
            return kExitFailure;
        }
    }
    QCoreApplication::setApplicationName(QStringLiteral("r08"));
    QCoreApplication::setApplicationVersion(QStringLiteral(R08_VERSION_STRING));
    QStringList arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (arguments.isEmpty() || arguments.first() == QLatin1String("--help") || arguments.first() == QLatin1String("-h")) {
        // The same text is an answer on out() when asked for, and an error on err() when no
        // command was given.
        usage(arguments.isEmpty() ? err() : out());
        return arguments.isEmpty() ? kExitUsage : kExitOk;
    }
    if (arguments.first() == QLatin1String("--version")) {
        out() << "r08 " << QCoreApplication::applicationVersion() << '\n';
        out().flush();
        return kExitOk;
    }
    // Taking the name off leaves the command its own arguments only: "export a b" passes on "a"
    // and "b".
    const QString name = arguments.takeFirst();
    for (const Command& command : kCommands) {
        if (name != QLatin1String(command.name))
            continue;
        try {
            const int code = command.run(arguments);
            out().flush();
            return code;
        } catch (const r08::Error& error) {
            // Flushed before the error is written, so that earlier output comes first when both
            // streams share a terminal.
            out().flush();
            err() << "r08 " << name << ": " << error.message() << '\n';
            err().flush();
            return kExitFailure;
        } catch (const std::exception& error) {
            out().flush();
            err() << "r08 " << name << ": " << QString::fromLocal8Bit(error.what()) << '\n';
            err().flush();
            return kExitFailure;
        }
    }
    err() << "r08: comando desconhecido: " << name << "\n\n";
    usage(err());
    return kExitUsage;
}
