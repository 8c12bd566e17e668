/*
 * Collects the values a print run puts on paper and turns them into spreadsheet tables. The
 * layout's events fill the store: the start of a production empties it and takes the request, each
 * printed carcass row is copied from the data sets' current rows, and the summary is read in one
 * go. The const methods build their tables from the stored values alone, so they do not need the
 * data sets' cursors. Cells are QVariants, and the helpers at the top decide whether a value
 * leaves as a number, a text, a moment or an empty cell. With keeping off, the events store
 * nothing.
 */
#include "reports/U_RMapeamentoCamaraResfriamento_Sheets.h"

#include "platform/data/ClientDataSet.h"
#include "platform/report/Format.h"
#include "reports/U_RMapeamentoCamaraResfriamento_Run.h"

#include <QDateTime>

namespace r08::reports {

namespace {

using platform::data::ClientDataSet;

// Reads the current row, so the caller must run while the cursor stands on the row it means. A
// field the result lacks and an empty data set both give a null value, which ends as a blank cell
// and not as an error.
QVariant valueOf(const ClientDataSet& set, const char* field)
{
    const int column = set.fieldIndex(QString::fromLatin1(field));
    return column < 0 || set.isEmpty() ? QVariant() : set.currentValue(column);
}

// A number as a number; a text that holds one (a database that hands
// numbers over as text) as well; nothing stays nothing.
QVariant number(const QVariant& v)
{
    // A typed null converts to 0 with success, so without this test a blank cell would turn into a
    // zero.
    if (v.isNull() || !v.isValid())
        return {};
    bool ok = false;
    const double d = v.toDouble(&ok);
    // A text that holds no number is kept as it is: "12" becomes 12.0, while "12A" stays a text.
    if (!ok)
        return v.toString();
    return d;
}

// A code as printed: its digits as text, never a number (leading zeros and
// fifteen digits stay).
QVariant code(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    return platform::report::formatValue(v, QString(), false);
}

// An empty text becomes a null value, so that a blank text and a missing one fill a cell alike.
QVariant text(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    const QString s = platform::report::formatValue(v, QString(), false);
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// A plain date gets midnight, so that dates and moments share one type in the column. A value that
// does not convert to a valid moment falls back to its text and is not lost.
QVariant moment(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    const QDateTime t = v.toDateTime();
    return t.isValid() ? QVariant(t) : text(v);
}

const QString kCarcasses = QStringLiteral("Carcaças");

} // namespace

// Clearing comes before the keeping test, so the rows of an earlier production do not survive into
// one that is not kept. The chambers and the run's last request must be in place when this is
// called.
void MapeamentoSheets::productionStarted()
{
    m_carcasses.clear();
    m_summary.clear();
    m_summaryTotals.clear();
    m_request.clear();
    if (!m_keeping)
        return;
    const ClientDataSet& chambers = m_run.dataSets().cds_Relatorio;
    // Reads row 0 and not the current row, so the request does not depend on where the cursor
    // stands.
    const auto first = [&](const char* field) {
        const int column = chambers.fieldIndex(QString::fromLatin1(field));
        return column < 0 || chambers.isEmpty() ? QVariant() : chambers.value(0, column);
    };
    const MapeamentoRequest& r = m_run.lastRequest();
    // To the second, as the footer prints it.
    QDateTime emitted = QDateTime::currentDateTime();
    // Cuts and does not round: 10:15:42.870 becomes 10:15:42.000.
    emitted = emitted.addMSecs(-emitted.time().msec());
    m_request = {
        {QStringLiteral("Linha Produção"), text(first("DESCRICAO_LINHA"))},
        {QStringLiteral("Data do Abate"), r.slaughterDate.isValid() ? QVariant(r.slaughterDate) : QVariant()},
        // The filters as the page header states them.
        {QStringLiteral("Habilitação"), m_run.listaProcedenciaFiltro},
        {QStringLiteral("Lote"), m_run.listaLoteFiltro},
        {QStringLiteral("Câmara"), text(first("DESCRICAOFILTROCAMARA"))},
        {QStringLiteral("Exibir Conforme Para"), r.showConformePara ? QStringLiteral("Sim") : QStringLiteral("Não")},
        {QStringLiteral("Usuário"), text(first("USUARIO"))},
        {QStringLiteral("Emissão"), emitted},
    };
}

// Both data sets must stand on the row being printed, as their record numbers form the key.
// Assigning to the map's entry replaces an earlier one, so a row stored twice as (2, 5) remains
// one row.
void MapeamentoSheets::carcassRowPrinted()
{
    if (!m_keeping)
        return;
    const MapeamentoDataSets& ds = m_run.dataSets();
    const ClientDataSet& chambers = ds.cds_Relatorio;
    const ClientDataSet& rows = ds.cds_classificado;
    const QVariant renderingPlant = valueOf(rows, "GRAXARIA");
    const bool showStatus = m_run.lastRequest().showConformePara;
    // The cells are matched to the headers of carcassTable by position alone, so both lists must
    // change together. A status that is not shown leaves an empty cell, which keeps the later
    // cells in their columns.
    m_carcasses[{chambers.recNo(), rows.recNo()}] = QVariantList{
        text(valueOf(chambers, "CAMARA")),
        moment(valueOf(chambers, "DATA_FECHAMENTO_CAMARA")),
        number(valueOf(rows, "SEQ_LOTE")),
        number(valueOf(rows, "SEQUENCIA_ABATE")),
        number(valueOf(rows, "BANDA")),
        text(valueOf(rows, "CLASSIFICACAO")),
        code(valueOf(rows, "NUMERO_DIA")),
        text(valueOf(rows, "ANOMALIAS")),
        showStatus ? text(valueOf(rows, "STATUS")) : QVariant(),
        !renderingPlant.isNull() && renderingPlant.toDouble() == 1.0 ? QStringLiteral("Sim") : QStringLiteral("Não"),
    };
}

// Reads the summary by row number instead of through its cursor. Clearing first makes a repeated
// call replace the rows and not double them.
void MapeamentoSheets::summaryPrinted()
{
    m_summary.clear();
    if (!m_keeping)
        return;
    const ClientDataSet& summary = m_run.dataSets().cds_Resumo;
    const bool showStatus = m_run.lastRequest().showConformePara;
    const int n = summary.recordCount();
    double total = 0, disqualified = 0, qualified = 0;
    const auto column = [&](const char* field) { return summary.fieldIndex(QString::fromLatin1(field)); };
    // Looked up once, before the loop. An index below 0 marks a field the summary lacks, which the
    // next lambda turns into an empty cell.
    const int camara = column("CAMARA"), habilitacao = column("classificacao_rastreabilidade"),
              status = column("STATUS"), anomalias = column("ANOMALIAS"), totalCamara = column("TOTAL_CAMARA"),
              desclassificados = column("DESCLASSIFICADOS"), classificados = column("CLASSIFICADOS");
    const auto at = [&](int row, int col) { return col < 0 ? QVariant() : summary.value(row, col); };
    for (int row = 0; row < n; ++row) {
        const QVariantList cells{text(at(row, camara)),
                                 text(at(row, habilitacao)),
                                 showStatus ? text(at(row, status)) : QVariant(),
                                 text(at(row, anomalias)),
                                 number(at(row, totalCamara)),
                                 number(at(row, desclassificados)),
                                 number(at(row, classificados))};
        // Cells 4, 5 and 6 are the three counts in the list above. An empty cell adds 0, so rows
        // with 12, nothing and 30 give 42.
        total += cells[4].toDouble();
        disqualified += cells[5].toDouble();
        qualified += cells[6].toDouble();
        m_summary.push_back(cells);
    }
    // The three empty cells keep the sums under their own columns. A summary without rows still
    // gets this line, with zeros.
    m_summaryTotals = {QStringLiteral("Total"), QVariant(), QVariant(), QVariant(), total, disqualified, qualified};
}

platform::report::SheetTable MapeamentoSheets::carcassTable() const
{
    platform::report::SheetTable t;
    t.name = kCarcasses;
    t.headers = {QStringLiteral("Câmara"),       QStringLiteral("Data Fechamento"), QStringLiteral("Lote"),
                 QStringLiteral("Seq."),         QStringLiteral("Banda"),           QStringLiteral("Habilitação"),
                 QStringLiteral("SISBOV"),       QStringLiteral("Motivo Desclassificação"),
                 QStringLiteral("Conforme Para"), QStringLiteral("Graxaria")};
    t.rows.reserve(m_carcasses.size());
    // The map walks its keys in order, chamber first and then row, whatever order the rows were
    // stored in.
    for (const auto& [key, cells] : m_carcasses)
        t.rows.push_back(cells);
    return t;
}

std::vector<platform::report::SheetTable> MapeamentoSheets::tables() const
{
    std::vector<platform::report::SheetTable> out;
    out.push_back(carcassTable());

    platform::report::SheetTable summary;
    summary.name = QStringLiteral("Resumo");
    summary.headers = {QStringLiteral("Câmara"),        QStringLiteral("Habilitação"),
                       QStringLiteral("Conforme Para"), QStringLiteral("Motivo Desclassificação"),
                       QStringLiteral("Total"),         QStringLiteral("Desclassificadas Abate"),
                       QStringLiteral("Habilitadas p/ Exportação")};
    // One format for each column, by position: none for the four texts, grouped thousands without
    // decimals for the three counts.
    summary.numberFormats = {QString(), QString(), QString(), QString(), QStringLiteral("#,##0"),
                             QStringLiteral("#,##0"), QStringLiteral("#,##0")};
    summary.rows = m_summary;
    // The list is empty when no summary was kept since the production started; the sheet then has
    // no totals line.
    if (!m_summaryTotals.isEmpty())
        summary.totals.push_back(m_summaryTotals);
    out.push_back(summary);

    platform::report::SheetTable request;
    request.name = QStringLiteral("Filtros");
    request.headers = {QStringLiteral("Filtro"), QStringLiteral("Valor")};
    for (const auto& [name, value] : m_request)
        request.rows.push_back({name, value});
    out.push_back(request);
    return out;
}

void MapeamentoSheets::writeXlsx(const QString& fileName) const
{
    // The qualified name is needed: unqualified, the call would find this class's own method of
    // the same name.
    platform::report::writeXlsx(tables(), fileName);
}

// A CSV file holds one table, so the summary, its totals and the filters are not written here.
void MapeamentoSheets::writeCsv(const QString& fileName) const
{
    platform::report::writeCsv(carcassTable(), fileName);
}

} // namespace r08::reports
