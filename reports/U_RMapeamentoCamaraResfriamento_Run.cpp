/*
 * Drives a report run from the user's request to its pages and files. start() comes first, because
 * it opens the production lines whose current row gives the company. prepare() then begins a read
 * snapshot, stages the filter lists in the database session and opens the data; finish() ends the
 * snapshot after the last page, and abandon() ends it after a failure. exportReport() goes through
 * the whole chain and puts files in place only once finish() has succeeded. The staged lists live
 * in the session, so a run that loses it starts again from the beginning, once.
 */
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"

#include "platform/Error.h"
#include "platform/ScopeGuard.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"
#include "platform/report/Archive.h"
#include "platform/report/PdfWriter.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Layout.h"
#include "session/U_Global_Library.h"
#include "session/U_Global_Routines.h"

#include <optional>
#include <utility>

namespace r08::reports {

namespace {

const QString kAll = QStringLiteral("<Todas>");

// Quotes a text as an SQL string literal.
QString quoted(QString text)
{
    // Doubling the inner quotes keeps the literal in one piece: D'Oeste becomes 'D''Oeste'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// Stages the counted lines of a memo under a key: destinations as text,
// exactly as typed; chambers and lots as integers.
void stageLines(platform::data::Connection& connection, int key, const QStringList& lines, QString* shown = nullptr)
{
    // The key is cleared first, so codes staged by an earlier run or pick do not add to this list.
    session::ClearInClause(connection, key);
    for (const QString& line : lines) {
        if (key == 3)
            session::AddInClause(connection, key, session::TaggedValue::text(line));
        else
            session::AddInClause(connection, key, session::TaggedValue::integer(MapeamentoRun::lineToInteger(line)));
        // The caption grows line by line: 10 and 20 give "10, 20".
        if (shown) {
            if (!shown->isEmpty())
                *shown += QStringLiteral(", ");
            *shown += line;
        }
    }
}

} // namespace

const QString MapeamentoRun::kNothingFound = QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! ");

std::unique_ptr<MapeamentoRun> MapeamentoRun::create(int version, platform::data::Connection& connection)
{
    switch (version) {
    case 6: return std::make_unique<MapeamentoRunV6>(connection);
    case 8: return std::make_unique<MapeamentoRunV8>(connection);
    default: throw Error(QStringLiteral("Versão de relatório desconhecida: %1").arg(version));
    }
}

MapeamentoRun::MapeamentoRun(std::unique_ptr<MapeamentoDataSets> dataSets, platform::data::Connection& connection)
    : m_connection(connection)
    , m_dataSets(std::move(dataSets))
{
}

MapeamentoRun::~MapeamentoRun()
{
    // A run destroyed between prepare() and finish() still gives up its snapshot here, so the
    // connection must outlive this object. After finish() the call does nothing.
    abandon();
}

void MapeamentoRun::createLayout()
{
    // The base constructor cannot do this, since the overrides of a version are not in force until
    // its own constructor runs.
    m_layout = MapeamentoLayout::create(*this);
}

platform::report::Report& MapeamentoRun::report() const
{
    return m_layout->ppRel();
}

void MapeamentoRun::start()
{
    m_dataSets->openLinhaProducao();
    m_dataSets->cds_LinhaProducao.first();
    readCompanyParameters(true);
}

void MapeamentoRun::startOnLine(int row)
{
    auto& lines = m_dataSets->cds_LinhaProducao;
    // Row 0 is turned away along with the rows out of range, because start() has already made it
    // current and read its parameters. With three lines, only rows 1 and 2 go on.
    if (!lines.isOpen() || row <= 0 || row >= lines.recordCount())
        return;
    selectLineRow(row);
    readCompanyParameters(true);
}

void MapeamentoRun::selectLineRow(int row)
{
    auto& lines = m_dataSets->cds_LinhaProducao;
    // Rows count from 0 and record numbers from 1, so row 0 is record 1.
    if (lines.isOpen() && row >= 0 && row < lines.recordCount())
        lines.setRecNo(row + 1);
}

int MapeamentoRun::lineRow(double lineId) const
{
    const auto& lines = m_dataSets->cds_LinhaProducao;
    if (!lines.isOpen())
        return -1;
    const int column = lines.fieldIndex(QStringLiteral("ID_LINHA_PRODUCAO"));
    // The search goes by row index and only reports the place; selectLineRow() is still needed to
    // make the row current.
    for (int row = 0; row < lines.recordCount(); ++row)
        if (lines.value(row, column).toDouble() == lineId)
            return row;
    return -1;
}

QVariant MapeamentoRun::lineCompany() const
{
    auto& lines = m_dataSets->cds_LinhaProducao;
    if (!lines.isOpen() || lines.isEmpty())
        return {};
    return lines.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

void MapeamentoRun::lineChosen()
{
    readCompanyParameters(false);
}

void MapeamentoRun::readCompanyParameters(bool bandModeToo)
{
    platform::data::Query query(m_connection);
    query.setSql({QStringLiteral("SELECT DATA_EMISSAO_RELATORIO, UTILIZA_DESCLASSIFICACAO_BANDA"),
                  QStringLiteral("  FROM VORNA_PEC.PARAMETROS"),
                  QStringLiteral(" WHERE CODIGO_EMPRESA = :codigo_empresa")});
    const QVariant company = lineCompany();
    // A null company is bound as a typed null. In SQL an equality with null matches no row, so the
    // emission flag becomes false and the band mode, when it is read, becomes 0.
    if (company.isNull())
        query.paramByName(QStringLiteral("codigo_empresa")).clear(platform::data::DataType::Float);
    else
        query.paramByName(QStringLiteral("codigo_empresa")).setFloat(company.toDouble());
    platform::data::ClientDataSet rows;
    rows.setProvider(&query);
    rows.open();
    const bool found = !rows.isEmpty();
    ImprimiDataEmissao = found && rows.fieldByName(QStringLiteral("DATA_EMISSAO_RELATORIO")).asInteger() == 1;
    if (bandModeToo)
        considerar_carcaca_A_AB =
            found ? rows.fieldByName(QStringLiteral("UTILIZA_DESCLASSIFICACAO_BANDA")).asInteger() : 0;
}

void MapeamentoRun::stagePick(int key, const QStringList& memoLines)
{
    stageLines(m_connection, key, countedLines(memoLines));
}

QString MapeamentoRun::pickSql(const QString& name, const QDate& slaughterDate) const
{
    QString text = m_dataSets->designedSql(name).join(u'\n');
    // The pick list takes a complete SELECT: the company and the date go into
    // it as literals. TO_DATE with an explicit format reads the date the same
    // whatever the server's date settings are; no date matches nothing.
    const QVariant company = lineCompany();
    // Fixed notation without decimals keeps long codes whole: 1234567 stays 1234567, where Qt's
    // default format would write 1.23457e+06.
    const QString companyText = company.isNull() ? QStringLiteral("NULL") : QString::number(company.toDouble(), 'f', 0);
    const QString dateText = slaughterDate.isValid() ? slaughterDate.toString(session::shortDateFormat()) : QString();
    text.replace(QStringLiteral("&EMPRESA"), companyText);
    text.replace(QStringLiteral("&DATA_ABATE"), QStringLiteral("TO_DATE(%1, 'DD/MM/YYYY')").arg(quoted(dateText)));
    return text;
}

QString MapeamentoRun::destinationPickSql() const
{
    return pickSql(QStringLiteral("Pick_Destino"), {});
}

QString MapeamentoRun::chamberPickSql(const QDate& slaughterDate) const
{
    return pickSql(QStringLiteral("Pick_Camara"), slaughterDate);
}

QString MapeamentoRun::lotPickSql(const QDate& slaughterDate) const
{
    return pickSql(QStringLiteral("Pick_Lote"), slaughterDate);
}

QStringList MapeamentoRun::countedLines(const QStringList& memoLines)
{
    QStringList lines;
    // Trimming serves only the test; a line that counts keeps its blanks, so destinations are
    // staged and shown exactly as typed.
    for (const QString& line : memoLines)
        if (!line.trimmed().isEmpty())
            lines << line;
    return lines;
}

qint32 MapeamentoRun::lineToInteger(const QString& line)
{
    bool ok = false;
    // Base 10 is given outright, so 010 reads as 10. Text such as 12a, or a number above
    // 2147483647, fails and throws.
    const qint32 value = line.trimmed().toInt(&ok, 10);
    if (!ok)
        throw Error(QStringLiteral("'%1' is not a valid integer value").arg(line));
    return value;
}

void MapeamentoRun::StageDestinationFilter(const QStringList& memoLines)
{
    stageFilter(3, memoLines, filtrarProcedencia, listaProcedenciaFiltro);
}

void MapeamentoRun::StageLotFilter(const QStringList& memoLines)
{
    stageFilter(4, memoLines, filtrarLote, listaLoteFiltro);
}

void MapeamentoRun::stageFilter(int key, const QStringList& memoLines, qint16& filters, QString& caption)
{
    caption.clear();
    filters = 0;
    const QStringList lines = countedLines(memoLines);
    stageLines(m_connection, key, lines, &caption);
    filters = lines.isEmpty() ? 0 : 1;
    if (caption.trimmed().isEmpty())
        caption = kAll;
}

QString MapeamentoRun::ChamberFilterList() const
{
    QStringList codes;
    // Each line passes through an integer, so 007 and 12 come out as "7,12", and a line that is
    // not a number throws.
    for (const QString& line : countedLines(m_request.chambers))
        codes << QString::number(lineToInteger(line));
    return codes.join(QLatin1Char(','));
}

// The argument's type picks the overload: an int is a row position, a double is a line id. This
// one also keeps the band mode of the first line's company, since lineChosen() reads only the
// emission flag again, while the row overload reads both.
void MapeamentoRun::startOnLine(double lineId)
{
    start();
    const int row = lineRow(lineId);
    if (row < 0)
        throw Error(QStringLiteral("A linha de produção %1 não está disponível para este usuário.")
                        .arg(QString::number(lineId, 'g', 15)));
    selectLineRow(row);
    lineChosen();
}

RunFilter MapeamentoRun::filter() const
{
    // The two flags are set while the filters are staged, so a call before that still returns
    // those of the previous run.
    return {m_request.lineId, m_request.slaughterDate, filtrarProcedencia, filtrarLote};
}

bool MapeamentoRun::exportReport(const MapeamentoRequest& request, const QString& pdfFileName,
                                 const QString& archiveFileName)
{
    return exportReport(request, MapeamentoFiles{pdfFileName, archiveFileName, {}, {}});
}

bool MapeamentoRun::isCurrentCompanyLine(int row) const
{
    const auto& lines = m_dataSets->cds_LinhaProducao;
    if (!lines.isOpen() || row < 0 || row >= lines.recordCount())
        return false;
    const int order = lines.fieldIndex(QStringLiteral("CAMPO_ORDEM"));
    // Without a CAMPO_ORDEM column, no line counts as one of the current company's.
    return order >= 0 && lines.value(row, order).toInt() == 1;
}

bool MapeamentoRun::exportReport(const MapeamentoRequest& request, const MapeamentoFiles& files)
{
    const QString& pdfFileName = files.pdf;
    const QString& archiveFileName = files.archive;
    // Set before any page is made, because the sheets take their rows from the production itself.
    m_sheets.setKeeping(!files.xlsx.isEmpty() || !files.csv.isEmpty());
    // Nothing is shown before the files are put in place: the whole run may
    // run once more.
    return runRetried([&] {
        // These are local to the retried work, so a second attempt starts with no pages and new
        // writers. The sinks are plain pointers into the two optionals, which must stay alive
        // until the commits below.
        platform::report::Document pages;
        std::optional<platform::report::PdfWriter> pdf;
        std::optional<platform::report::ArchiveWriter> archive;
        std::vector<platform::report::PageSink*> sinks;
        if (!prepare(request))
            return false;
        {
            // The guard covers page production and finish(); prepare() has a guard of its own for
            // the steps before.
            const OnFailure abandoned([this] { abandon(); });
            // Both files take each page as it is made, from the one production.
            if (!pdfFileName.isEmpty())
                sinks.push_back(&pdf.emplace(pdfFileName));
            if (!archiveFileName.isEmpty())
                sinks.push_back(&archive.emplace(archiveFileName));
            platform::report::producePages(report(), pages, sinks);
            finish();
        }
        // Every page is made and the snapshot closed: only the files remain to
        // be put in place, both from the one production.
        for (platform::report::PageSink* sink : sinks)
            sink->commit(pages);
        if (!files.xlsx.isEmpty())
            m_sheets.writeXlsx(files.xlsx);
        if (!files.csv.isEmpty())
            m_sheets.writeCsv(files.csv);
        return true;
    });
}

bool MapeamentoRun::prepareRetried(const MapeamentoRequest& request)
{
    return runRetried([&] { return prepare(request); });
}

bool MapeamentoRun::runRetried(const std::function<bool()>& work)
{
    try {
        // A false result is an answer, not a failure, and is returned without a second try. The
        // work must set up all its state again by itself, as it may be called twice; the second
        // call stands outside the try, so its exceptions reach the caller.
        return work();
    } catch (const platform::data::SessionLost&) {
        // The staged lists lived in the session that went away; its
        // replacement runs the whole of it once more, from the start.
    }
    return work();
}

const QImage& MapeamentoRun::companyLogo()
{
    // An optional without a value means not yet tried; one holding a null image means tried
    // without a result.
    if (!m_logo) {
        // The logo is decoration: a read that fails leaves the box empty and
        // the report goes on, and it is not tried again.
        m_logo = QImage();
        try {
            if (const std::optional<QImage> picture = session::CompanyLogo(m_connection))
                m_logo = *picture;
        } catch (const Error&) {
        }
    }
    return *m_logo;
}

bool MapeamentoRun::prepare(const MapeamentoRequest& request)
{
    // Stored first, since staging and filter() read the request from the member. The abandon()
    // that follows ends the snapshot of an earlier run that was never finished.
    m_request = request;
    abandon();
    // The summary is read on a second session, where the server allows,
    // which opens meanwhile (stageAndOpen).
    m_connection.openSideSession();
    // Read outside the snapshot: a failure there would end the snapshot's
    // transaction on a server that ends it at a failed statement, and count
    // as a failure of the run.
    companyLogo();
    m_connection.beginReadSnapshot();
    // Set only once the snapshot has begun, so a failure to begin leaves nothing for abandon() to
    // end.
    m_inRun = true;
    const OnFailure abandoned([this] { abandon(); });
    const bool found = stageAndOpen();
    // With nothing found the caller has no pages to make, so the snapshot is ended here and not
    // left to a later finish().
    if (!found)
        finish();
    return found;
}

void MapeamentoRun::finish()
{
    // The flag is cleared before the snapshot is ended. Should the ending throw, the abandon() of
    // a failure guard then finds nothing to do, and a repeated finish() returns at once.
    if (!std::exchange(m_inRun, false))
        return;
    try {
        m_connection.endReadSnapshot();
    } catch (const platform::data::ReadFailed&) {
        throw Error(QStringLiteral("Uma leitura do banco de dados falhou durante o relatório: ele não foi emitido."));
    }
}

void MapeamentoRun::abandon()
{
    if (std::exchange(m_inRun, false))
        m_connection.abandonReadSnapshot();
}

bool MapeamentoRun::stageAndOpen()
{
    // The order matters: the version's hook runs before any data is opened, and both filters are
    // staged before filter() copies their flags.
    runStarted();
    StageDestinationFilter(m_request.destinations);
    StageLotFilter(m_request.lots);
    m_layout->setVisible(QStringLiteral("ppRegionAssinatura"), m_request.showSignatures);
    stageLines(m_connection, 1, countedLines(m_request.chambers));

    const RunFilter runFilter = filter();
    // The summary needs nothing the other reads find: on a server that can
    // share this snapshot with a second session, it is read there meanwhile.
    m_dataSets->readResumoBeside(runFilter, ChamberFilterList());
    m_dataSets->openRelatorio(runFilter);
    // An empty main query ends the preparation here, before the carcass detail and the summary are
    // opened.
    if (m_dataSets->cds_Relatorio.isEmpty())
        return false;
    m_dataSets->OpenCarcassDetail(runFilter);
    carcassDetailOpened();
    openSummaryForRun();
    // Visibility is set on each run that finds data, to shown as well as hidden, because the
    // layout object is kept from run to run.
    for (const QString& name : conformeParaElements())
        m_layout->setVisible(name, m_request.showConformePara);
    return true;
}

MapeamentoRunV6::MapeamentoRunV6(platform::data::Connection& connection)
    : MapeamentoRun(std::make_unique<MapeamentoDataSetsV6>(connection), connection)
{
    createLayout();
}

void MapeamentoRunV6::start()
{
    MapeamentoRun::start();
    // The cast rests on the constructor below the base class, which creates the data sets as
    // MapeamentoDataSetsV6.
    auto& v6 = static_cast<MapeamentoDataSetsV6&>(dataSets());
    v6.sqlResumoOriginal = v6.Q_Resumo.sql();
}

void MapeamentoRunV6::runStarted()
{
    vCamara = true;
}

void MapeamentoRunV6::carcassDetailOpened()
{
    // A run that finds nothing returns before this step, so the flag then stays true until a later
    // run gets this far.
    vCamara = false;
}

void MapeamentoRunV6::openSummaryForRun()
{
    // Version 6 opens its summary during preparation, with the chamber list; version 8 leaves this
    // hook empty and opens it from its summary band.
    dataSets().openResumo(filter(), ChamberFilterList());
}

QStringList MapeamentoRunV6::conformeParaElements() const
{
    return {QStringLiteral("ppRegionConformePara"), QStringLiteral("ppLabel17"), QStringLiteral("ppShape33"),
            QStringLiteral("ppRegionDadosConformePara"), QStringLiteral("ppRegionTotalPorLote"),
            QStringLiteral("ppRegionResumoConformePara"), QStringLiteral("ppRegionResumoDadosConformePara"),
            QStringLiteral("ppRegionResumoTotalConformePara"), QStringLiteral("ppSubReport3")};
}

MapeamentoRunV8::MapeamentoRunV8(platform::data::Connection& connection)
    : MapeamentoRun(std::make_unique<MapeamentoDataSetsV8>(connection), connection)
{
    createLayout();
}

QStringList MapeamentoRunV8::conformeParaElements() const
{
    // The same parts as in version 6, except ppRegionConformePara.
    return {QStringLiteral("ppLabel17"), QStringLiteral("ppShape33"), QStringLiteral("ppRegionDadosConformePara"),
            QStringLiteral("ppRegionTotalPorLote"), QStringLiteral("ppRegionResumoConformePara"),
            QStringLiteral("ppRegionResumoDadosConformePara"), QStringLiteral("ppRegionResumoTotalConformePara"),
            QStringLiteral("ppSubReport3")};
}

} // namespace r08::reports
