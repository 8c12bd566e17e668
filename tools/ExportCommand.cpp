// r08 export: the request window's report run, without a window, straight to
// a PDF file, a report archive, or both.
#include "module/ConnectionSettings.h"
#include "module/U_Module.h"
#include "platform/Error.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"
#include "tools/Command.h"
#include "tools/Files.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace r08::tools {

namespace {

// Apart from the shared codes, so that a script can tell an empty result from a failure.
constexpr int kExitNoData = 3;

// Written by hand: the options in exportReport carry no descriptions, so the parser could not
// build this text. A new option has to be added here as well.
QString usageText()
{
    return QStringLiteral(
        "Uso: r08 export --settings ARQUIVO --version 6|8 --line ID --date AAAA-MM-DD\n"
        "                [--destination CODIGO]... [--lot N]... [--chamber N]...\n"
        "                [--hide-conforming-for] [--signatures] [--pdf SAIDA.pdf] [--archive SAIDA.r08]\n"
        "                [--xlsx SAIDA.xlsx] [--csv SAIDA.csv]\n\n"
        "Gera o relatório R08 em PDF com os mesmos passos da janela de solicitação;\n"
        "com --archive, também (ou só) o arquivo do relatório, que a visualização\n"
        "abre de novo sem banco de dados; com --xlsx, a planilha (carcaças, resumo e\n"
        "filtros) e com --csv, as carcaças em CSV, da mesma geração. Pelo menos um é pedido.\n"
        "Cada valor repetido é uma linha da lista correspondente. A senha da função\n"
        "do banco vem da configuração da instalação (R08_ROLE_PASSWORD ou r08.ini).\n"
        "Saída: 0 PDF gravado; 3 nenhum mapeamento encontrado; 1 erro; 2 uso incorreto.\n");
}

} // namespace

// Checks run from cheap to costly: first the arguments, then the settings and output files, and
// only then the session and the report. Bad usage returns 2 and an empty result 3; failures of the
// files, the database or the report leave as exceptions.
int exportReport(const QStringList& arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption settings(QStringLiteral("settings"), {}, QStringLiteral("file"));
    const QCommandLineOption version(QStringLiteral("version"), {}, QStringLiteral("6|8"));
    const QCommandLineOption line(QStringLiteral("line"), {}, QStringLiteral("id"));
    const QCommandLineOption date(QStringLiteral("date"), {}, QStringLiteral("yyyy-mm-dd"));
    const QCommandLineOption destination(QStringLiteral("destination"), {}, QStringLiteral("code"));
    const QCommandLineOption lot(QStringLiteral("lot"), {}, QStringLiteral("n"));
    const QCommandLineOption chamber(QStringLiteral("chamber"), {}, QStringLiteral("n"));
    const QCommandLineOption hideConforming(QStringLiteral("hide-conforming-for"));
    const QCommandLineOption signatures(QStringLiteral("signatures"));
    const QCommandLineOption pdf(QStringLiteral("pdf"), {}, QStringLiteral("file"));
    const QCommandLineOption archive(QStringLiteral("archive"), {}, QStringLiteral("file"));
    const QCommandLineOption xlsx(QStringLiteral("xlsx"), {}, QStringLiteral("file"));
    const QCommandLineOption csv(QStringLiteral("csv"), {}, QStringLiteral("file"));
    const QCommandLineOption help(QStringLiteral("help"));
    parser.addOptions({settings, version, line, date, destination, lot, chamber, hideConforming, signatures, pdf,
                       archive, xlsx, csv, help});

    // Returns the exit code, so that a check can print and leave in one statement. An empty
    // problem prints the usage text alone.
    const auto usageError = [](const QString& problem) {
        if (!problem.isEmpty())
            err() << "r08 export: " << problem << "\n\n";
        err() << usageText();
        err().flush();
        return kExitUsage;
    };
    if (!parser.parse(QStringList{QStringLiteral("r08 export")} + arguments))
        return usageError(parser.errorText());
    // Ahead of the checks for required options, so that --help works by itself.
    if (parser.isSet(help)) {
        out() << usageText();
        return kExitOk;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("argumento inesperado: %1").arg(parser.positionalArguments().first()));
    // Pointers to the option objects, so the message takes its name from the same object that is
    // tested.
    for (const auto* required : {&settings, &version, &line, &date})
        if (!parser.isSet(*required))
            return usageError(QStringLiteral("falta --%1").arg(required->names().first()));
    // One value each: a second one would silently win over the first.
    for (const auto* single : {&settings, &version, &line, &date, &pdf, &archive, &xlsx, &csv})
        if (parser.values(*single).size() > 1)
            return usageError(QStringLiteral("--%1 informado mais de uma vez").arg(single->names().first()));
    // An empty value is no filter to leave out: the report would cover everything.
    for (const auto* list : {&destination, &lot, &chamber})
        for (const QString& value : parser.values(*list))
            if (value.trimmed().isEmpty())
                return usageError(QStringLiteral("--%1 vazio").arg(list->names().first()));
    if (!parser.isSet(pdf) && !parser.isSet(archive) && !parser.isSet(xlsx) && !parser.isSet(csv))
        return usageError(QStringLiteral("falta --pdf, --archive, --xlsx ou --csv"));
    // Text that is not a number converts to 0, which the next test refuses along with any other
    // version.
    const int reportVersion = parser.value(version).toInt();
    if (reportVersion != 6 && reportVersion != 8)
        return usageError(QStringLiteral("--version deve ser 6 ou 8"));
    // The flag is needed because a failed conversion also gives 0, which could not be told from a
    // typed 0.
    bool lineOk = false;
    const double lineId = parser.value(line).toDouble(&lineOk);
    if (!lineOk)
        return usageError(QStringLiteral("--line deve ser um número"));
    // Refuses both another format and an impossible day such as 2026-02-30.
    const QDate slaughterDate = QDate::fromString(parser.value(date), Qt::ISODate);
    if (!slaughterDate.isValid())
        return usageError(QStringLiteral("--date deve estar no formato AAAA-MM-DD"));

    // UTF-8, as the module's entry point takes it.
    const QString settingsText = QString::fromUtf8(readSettingsFile(parser.value(settings)));
    // The target is looked at before the run: a report that cannot be written,
    // or would take the place of what it reads, is not run at all.
    const QString output = parser.isSet(pdf) ? QFileInfo(parser.value(pdf)).absoluteFilePath() : QString();
    // Made absolute so that different spellings of one file can be compared: run from /tmp, a.pdf
    // and /tmp/a.pdf become the same text.
    const QString archiveOutput =
        parser.isSet(archive) ? QFileInfo(parser.value(archive)).absoluteFilePath() : QString();
    // An output that was not asked for becomes an empty string, which the loops below skip.
    const auto target = [&](const QCommandLineOption& o) {
        return parser.isSet(o) ? QFileInfo(parser.value(o)).absoluteFilePath() : QString();
    };
    const reports::MapeamentoFiles files{output, archiveOutput, target(xlsx), target(csv)};
    // What the run reads, and so what no output may replace: the settings file and the files of
    // the database it names.
    const QStringList inputs = QStringList{parser.value(settings)}
        + databaseFiles(parseConnectionSettings(settingsText).serverName);
    // The order here is also the order in which the written files are listed at the end.
    const QStringList targets{files.pdf, files.archive, files.xlsx, files.csv};
    for (const QString& name : targets)
        if (!name.isEmpty())
            checkOutputFile(name, inputs);
    // Looks for the same path further on in the list; indexOf gives -1 when there is none. With
    // --pdf and --csv both naming a.out, the search for entry 0 starts at 1 and finds 3, which is
    // greater than 0. Empty entries are skipped, or two outputs left out would count as a clash.
    for (int i = 0; i < targets.size(); ++i)
        if (!targets[i].isEmpty() && targets.indexOf(targets[i], i + 1) > i)
            return usageError(QStringLiteral("dois arquivos de saída com o mesmo nome"));

    // Nobody is there to click: whatever the module would show in a box goes
    // to standard error.
    qputenv("R08_UNATTENDED", "1");
    // Qt knows this path only once an application object exists, so the caller must have created
    // one.
    module::setModuleDir(QCoreApplication::applicationDirPath());
    // The session as a host opens it, and the run as the request window
    // drives it, without a window.
    module::openSession(parseConnectionSettings(settingsText));
    // The session must be open by now, as the run is built on its connection.
    const std::unique_ptr<reports::MapeamentoRun> run =
        reports::MapeamentoRun::create(reportVersion, module::connection());
    run->startOnLine(lineId);

    // The request carries the same line the run was started on; the two must agree.
    reports::MapeamentoRequest request;
    request.lineId = lineId;
    request.slaughterDate = slaughterDate;
    // Each repetition is one entry: --lot 5 --lot 6 gives a list of two. An option left out gives
    // an empty list, which means no filter.
    request.destinations = parser.values(destination);
    request.lots = parser.values(lot);
    request.chambers = parser.values(chamber);
    // The option says hide and the field says show, hence the negation: without the option the
    // field is true.
    request.showConformePara = !parser.isSet(hideConforming);
    request.showSignatures = parser.isSet(signatures);

    // False means that nothing matched the request, which is not an error: the message goes to
    // standard error, no file name is printed and the exit code is 3.
    if (!run->exportReport(request, files)) {
        err() << reports::MapeamentoRun::kNothingFound << '\n';
        err().flush();
        return kExitNoData;
    }
    // One path per line on standard output, for the requested files only, so that a script can
    // read them back.
    for (const QString& written : targets)
        if (!written.isEmpty())
            out() << written << '\n';
    return kExitOk;
}

} // namespace r08::tools
