// r08 export: the report run of the request window, without a window on screen,
// straight to a PDF file.
#include "forms/MessageBox.h"
#include "module/U_Module.h"
#include "platform/Error.h"
#include "reports/U_RMapeamentoCamaraResfriamento.h"
#include "reports/ReportWindows.h"
#include "tools/Command.h"

#include <QCheckBox>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

#include <memory>

namespace r08::tool {

namespace {

constexpr int kExitNoData = 3;

QString usageText()
{
    return QStringLiteral(
        "Uso: r08 export --settings ARQUIVO --version 6|8 --line ID --date AAAA-MM-DD\n"
        "                [--destination CODIGO]... [--lot N]... [--chamber N]...\n"
        "                [--hide-conforming-for] [--signatures] --pdf SAIDA.pdf\n\n"
        "Gera o relatório R08 em PDF com os mesmos passos da janela de solicitação.\n"
        "Cada valor repetido é uma linha da lista correspondente. A senha da função\n"
        "do banco vem da configuração da instalação (R08_ROLE_PASSWORD ou r08.ini).\n"
        "Saída: 0 PDF gravado; 3 nenhum mapeamento encontrado; 1 erro; 2 uso incorreto.\n");
}

} // namespace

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
    const QCommandLineOption help(QStringLiteral("help"));
    parser.addOptions({settings, version, line, date, destination, lot, chamber, hideConforming, signatures, pdf, help});

    const auto usageError = [](const QString& problem) {
        if (!problem.isEmpty())
            err() << "r08 export: " << problem << "\n\n";
        err() << usageText();
        err().flush();
        return kExitUsage;
    };
    if (!parser.parse(QStringList{QStringLiteral("r08 export")} + arguments))
        return usageError(parser.errorText());
    if (parser.isSet(help)) {
        out() << usageText();
        return kExitOk;
    }
    if (!parser.positionalArguments().isEmpty())
        return usageError(QStringLiteral("argumento inesperado: %1").arg(parser.positionalArguments().first()));
    for (const auto* required : {&settings, &version, &line, &date, &pdf})
        if (!parser.isSet(*required))
            return usageError(QStringLiteral("falta --%1").arg(required->names().first()));
    const int reportVersion = parser.value(version).toInt();
    if (reportVersion != 6 && reportVersion != 8)
        return usageError(QStringLiteral("--version deve ser 6 ou 8"));
    bool lineOk = false;
    const double lineId = parser.value(line).toDouble(&lineOk);
    if (!lineOk)
        return usageError(QStringLiteral("--line deve ser um número"));
    const QDate slaughterDate = QDate::fromString(parser.value(date), Qt::ISODate);
    if (!slaughterDate.isValid())
        return usageError(QStringLiteral("--date deve estar no formato AAAA-MM-DD"));

    QFile settingsFile(parser.value(settings));
    if (!settingsFile.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Não foi possível ler %1.").arg(parser.value(settings)));
    const QString settingsText = QString::fromLocal8Bit(settingsFile.readAll());

    // Nobody is there to click: messages go to standard error, and the run's
    // "nothing found" message decides the exit code.
    QStringList messages;
    forms::setMessageHandler([&messages](forms::MessageKind, const QString& text, QMessageBox::StandardButtons) {
        messages << text;
        err() << text << '\n';
        err().flush();
        return QMessageBox::Ok;
    });
    struct ResetHandler {
        ~ResetHandler() { forms::setMessageHandler({}); }
    } resetHandler;

    module::setModuleDir(QCoreApplication::applicationDirPath());
    module::DBSyncXE(settingsText);

    std::unique_ptr<QDialog> window(createMapeamentoWindow(reportVersion, nullptr));
    auto* form = static_cast<reports::TF_RMapeamentoCamaraResfriamento*>(window.get());
    form->FormShow(form);

    const int index = form->DBLookupComboBoxLinha->findData(lineId);
    if (index < 0)
        throw Error(QStringLiteral("A linha de produção %1 não está disponível para este usuário.")
                        .arg(parser.value(line)));
    form->DBLookupComboBoxLinha->setCurrentIndex(index);
    form->DBLookupComboBoxLinhaCloseUp(form->DBLookupComboBoxLinha);
    form->cxDateEditDataAbate->setDate(slaughterDate);
    form->edtDestinos->setPlainText(parser.values(destination).join(QLatin1Char('\n')));
    form->edtLote->setPlainText(parser.values(lot).join(QLatin1Char('\n')));
    form->edtCamara->setPlainText(parser.values(chamber).join(QLatin1Char('\n')));
    form->chkExibirConformePara->setChecked(!parser.isSet(hideConforming));
    form->chkExibirAssinatura->setChecked(parser.isSet(signatures));

    const QString output = QFileInfo(parser.value(pdf)).absoluteFilePath();
    if (!form->runToPdf(output))
        return kExitNoData;
    out() << output << '\n';
    return kExitOk;
}

} // namespace r08::tool
