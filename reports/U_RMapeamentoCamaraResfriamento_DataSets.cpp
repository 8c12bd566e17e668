/*
 * Supplies the rows of a chamber report: it loads each query's SQL from the application's
 * resources, ties the query to the client table that the report reads, and re-reads the tables for
 * a run's line, date and filters. The chamber rows in cds_Relatorio come first, because the
 * carcass detail builds its chamber list from them and the lots add them to theirs. The summary
 * must be open before its codes are staged for the legends, and the legends are opened after that
 * staging. The version classes differ in how the summary is restricted to chambers and, for
 * version 8, in replacements made in the loaded texts.
 */
#include "reports/U_RMapeamentoCamaraResfriamento_DataSets.h"

#include "platform/Error.h"
#include "session/U_Global_Routines.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace r08::reports {

namespace {

// Drops one trailing newline before splitting, so a text ending in one gives no empty last line:
// "A\nB\n" becomes two lines, not three. A resource that can't be opened throws, so no query is
// left with an empty text.
QStringList readSql(const QString& resource)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Consulta não encontrada: %1").arg(resource));
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

} // namespace

MapeamentoDataSets::MapeamentoDataSets(platform::data::Connection& connection)
    : Q_LinhaProducao(connection)
    , Q_Relatorio(connection)
    , Q_Classificado(connection)
    , Q_Resumo(connection)
    , Q_Lotes(connection)
    , Q_Legenda(connection)
    , Q_LegendaAnomallias(connection)
    , Q_ConformePara(connection)
    , m_connection(connection)
{
}

// Called from the version constructors rather than the base one: designedSql goes through the
// virtual adaptSql, and while the base constructor runs, a version's override is not yet in
// effect.
void MapeamentoDataSets::loadQueries()
{
    // queryName also selects the resource, so its spelling has to match the file's:
    // Q_LegendaAnomallias is read from :/sql/Q_LegendaAnomallias.sql.
    const struct {
        platform::data::Query& query;
        const char* queryName;
        platform::data::ClientDataSet& cds;
        const char* cdsName;
    } chains[] = {
        {Q_LinhaProducao, "Q_LinhaProducao", cds_LinhaProducao, "cds_LinhaProducao"},
        {Q_Relatorio, "Q_Relatorio", cds_Relatorio, "cds_Relatorio"},
        {Q_Classificado, "Q_Classificado", cds_classificado, "cds_classificado"},
        {Q_Resumo, "Q_Resumo", cds_Resumo, "cds_Resumo"},
        {Q_Lotes, "Q_Lotes", cds_lotes, "cds_lotes"},
        {Q_Legenda, "Q_Legenda", cds_Legenda, "cds_Legenda"},
        {Q_LegendaAnomallias, "Q_LegendaAnomallias", cds_LegendaAnomalias, "cds_LegendaAnomalias"},
        {Q_ConformePara, "Q_ConformePara", cds_ConformePara, "cds_ConformePara"},
    };
    for (const auto& chain : chains) {
        chain.query.setSql(designedSql(QString::fromLatin1(chain.queryName)));
        chain.cds.setProvider(&chain.query);
        chain.cds.setObjectName(QString::fromLatin1(chain.cdsName));
    }
    // The carcass detail and the lots are read again at every page; their rows
    // depend on the tables and the staged lists alone, so an unchanged database
    // gives the rows of the last read without reading them again.
    Q_Classificado.setReuseUnchangedResult(true);
    Q_Lotes.setReuseUnchangedResult(true);
    // Its rows are the chamber's share of a read for many chambers (openLotes).
    cds_lotes.setProvider(nullptr);
    // Q_Lotes holds its designed text again, with no chamber list in it, so the next openLotes has
    // to build one.
    m_lotChambers.reset();
}

MapeamentoDataSets::~MapeamentoDataSets() = default;

// The lines are joined before adaptSql so that it searches the text as a whole. Each call reads
// the resource afresh and is unaffected by changes made to the query's current text.
QStringList MapeamentoDataSets::designedSql(const QString& queryName) const
{
    const QString text = readSql(QStringLiteral(":/sql/%1.sql").arg(queryName)).join(QLatin1Char('\n'));
    return adaptSql(queryName, text).split(QLatin1Char('\n'));
}

void MapeamentoDataSets::setRunParams(platform::data::Query& query, const RunFilter& filter)
{
    query.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setFloat(filter.lineId);
    query.paramByName(QStringLiteral("DATA_ABATE")).setDate(filter.slaughterDate);
    query.paramByName(QStringLiteral("filtrarProcedencia")).setInteger(filter.filtrarProcedencia);
    query.paramByName(QStringLiteral("FILTRARLOTE")).setInteger(filter.filtrarLote);
}

void MapeamentoDataSets::openLinhaProducao()
{
    cds_LinhaProducao.close();
    cds_LinhaProducao.open();
}

// Goes before OpenCarcassDetail, which walks these rows to collect its chambers.
void MapeamentoDataSets::openRelatorio(const RunFilter& filter)
{
    cds_Relatorio.close();
    setRunParams(Q_Relatorio, filter);
    cds_Relatorio.open();
}

void MapeamentoDataSets::OpenCarcassDetail(const RunFilter& filter)
{
    // Every chamber of the run, in row order; the detail is read once for all.
    QStringList chambers;
    // The walk begins at the current row, so cds_Relatorio must stand on its first row here, as it
    // does after a fresh open.
    const platform::data::Field idCamara = cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA"));
    for (; !cds_Relatorio.eof(); cds_Relatorio.next())
        chambers << QString::number(idCamara.asLargeInt());
    // Back to the first chamber: this table is the master of the detail, whose visible rows follow
    // its cursor.
    cds_Relatorio.first();

    cds_classificado.close();
    cds_classificado.setMasterSource(&cds_Relatorio, QStringLiteral("ID_CAMARA"));
    // The index begins with the link field, so a chamber's rows lie together, ordered within it by
    // lot, slaughter sequence and side.
    cds_classificado.setIndexFieldNames(QStringLiteral("ID_CAMARA;SEQ_LOTE;SEQUENCIA_ABATE;BANDA"));

    // The designed text restricts one chamber; each run restricts its own list.
    const QString list = chambers.isEmpty() ? QStringLiteral("NULL") : chambers.join(u',');
    // Starts from the designed text because an earlier call has already replaced the placeholder
    // in the query's own text.
    QString text = designedSql(QStringLiteral("Q_Classificado")).join(u'\n');
    // For chambers 12 and 15, " = :ID_CAMARA" becomes " IN (12,15)". With no chambers it becomes "
    // IN (NULL)", which is still valid SQL and matches no row.
    text.replace(QStringLiteral(" = :ID_CAMARA"), QStringLiteral(" IN (") + list + u')', Qt::CaseInsensitive);
    Q_Classificado.setSqlText(text);

    setRunParams(Q_Classificado, filter);
    cds_classificado.open();
}

void MapeamentoDataSets::reopenCarcassDetail(const RunFilter& filter, const QVariant& idCamara)
{
    cds_classificado.close();
    setRunParams(Q_Classificado, filter);
    if (idCamara.isValid()) {
        // Once OpenCarcassDetail has put its list in place of the parameter, nothing is found here
        // and idCamara has no effect.
        if (auto* param = Q_Classificado.params().findParam(QStringLiteral("ID_CAMARA")))
            param->setFloat(idCamara.toDouble());
    }
    cds_classificado.open();
}

void MapeamentoDataSets::openLotes(double idCamara, const RunFilter& filter)
{
    // One statement per chamber would walk the whole day's carcasses for each.
    QList<qint64> chambers;
    if (cds_Relatorio.isOpen()) {
        // Reads the stored rows directly instead of stepping the table, since moving its cursor
        // would also move the linked carcass detail.
        const int column = cds_Relatorio.fieldIndex(QStringLiteral("ID_CAMARA"));
        for (const QVariantList& row : cds_Relatorio.data().rows)
            if (column >= 0 && !row.at(column).isNull())
                chambers << row.at(column).toLongLong();
    }
    // A code that is no whole number matches no chamber: it reads no lots.
    if (std::isfinite(idCamara) && std::trunc(idCamara) == idCamara && std::abs(idCamara) < 1e15)
        chambers << qint64(idCamara);
    // std::unique drops adjacent duplicates only, and std::includes below needs sorted ranges: 15,
    // 12, 12 becomes 12, 15.
    std::sort(chambers.begin(), chambers.end());
    chambers.erase(std::unique(chambers.begin(), chambers.end()), chambers.end());
    // The text is kept while its list covers the chambers wanted: one built for 12, 15 and 18 also
    // serves 12 and 15, while chamber 20 forces a rebuild. Keeping it unchanged is what lets the
    // last result be reused from page to page.
    if (!m_lotChambers
        || !std::includes(m_lotChambers->cbegin(), m_lotChambers->cend(), chambers.cbegin(), chambers.cend())) {
        QString text = designedSql(QStringLiteral("Q_Lotes")).join(u'\n');
        // A fragment that is not found throws; otherwise the statement would run without the
        // chamber list or without the column used to share out its rows.
        const auto replace = [&](const QString& find, const QString& by) {
            if (!text.contains(find, Qt::CaseInsensitive))
                throw Error(QStringLiteral("Consulta Q_Lotes sem o trecho \"%1\".").arg(find));
            text.replace(find, by, Qt::CaseInsensitive);
        };
        QStringList list;
        for (const qint64 c : std::as_const(chambers))
            list << QString::number(c);
        replace(QStringLiteral(" = :ID_CAMARA"),
                QStringLiteral(" IN (") + (list.isEmpty() ? QStringLiteral("NULL") : list.join(u',')) + u')');
        // Both selects gain the chamber, so each row can be traced to its own. DISTINCT then works
        // per chamber: lot 7 lying in chambers 12 and 15 gives two rows, one for each.
        replace(QStringLiteral("SELECT L.SEQUENCIA LOTE"), QStringLiteral("SELECT E.ID_CAMARA, L.SEQUENCIA LOTE"));
        replace(QStringLiteral("SELECT DISTINCT S.LOTE"), QStringLiteral("SELECT DISTINCT S.ID_CAMARA, S.LOTE"));
        Q_Lotes.setSqlText(text);
        // Recorded after the text is set, so if a replacement throws, the list still describes the
        // text that Q_Lotes holds.
        m_lotChambers = chambers;
    }
    setRunParams(Q_Lotes, filter);
    const platform::data::RowSet all = Q_Lotes.fetchAll();
    const int chamberColumn = all.columnIndex(QStringLiteral("ID_CAMARA"));
    const int lotColumn = all.columnIndex(QStringLiteral("LOTE"));
    if (chamberColumn < 0 || lotColumn < 0)
        throw Error(QStringLiteral("Consulta Q_Lotes sem as colunas ID_CAMARA e LOTE."));
    platform::data::RowSet mine;
    mine.columns = {all.columns.value(lotColumn)};
    for (const QVariantList& row : all.rows)
        if (!row.at(chamberColumn).isNull() && row.at(chamberColumn).toDouble() == idCamara)
            mine.rows.append(QVariantList{row.at(lotColumn)});
    cds_lotes.close();
    cds_lotes.setRows(std::move(mine));
}

void MapeamentoDataSets::openResumo(const RunFilter& filter, const QString& chamberFilterList)
{
    cds_Resumo.close();
    prepareResumo(filter, chamberFilterList);
    cds_Resumo.open();
}

// Prepares the statement just as openResumo does, so both calls need the same filter and chamber
// list for the rows read ahead to be the ones wanted.
void MapeamentoDataSets::readResumoBeside(const RunFilter& filter, const QString& chamberFilterList)
{
    prepareResumo(filter, chamberFilterList);
    Q_Resumo.readBeside();
}

// Needs cds_Resumo open and must run before openLegends. It leaves the summary's cursor past the
// last row.
void MapeamentoDataSets::FillLegendKeys()
{
    // Emptied first, so that codes staged by an earlier run don't add entries to this run's
    // legends.
    session::ClearInClause(m_connection, 5);
    session::ClearInClause(m_connection, 6);
    session::ClearInClause(m_connection, 7);

    const platform::data::Field classificacao = cds_Resumo.fieldByName(QStringLiteral("CLASSIFICACAO_RASTREABILIDADE"));
    const platform::data::Field anomalias = cds_Resumo.fieldByName(QStringLiteral("ANOMALIAS"));
    const platform::data::Field status = cds_Resumo.fieldByName(QStringLiteral("STATUS"));

    // The legends read their lists as sets: each code is staged once, however
    // many summary rows carry it.
    QSet<QString> destinations;
    QSet<int> anomalyCodes;
    QSet<QString> conformePara;
    // Inserting a value already in the set leaves its size unchanged, which marks it as staged
    // before.
    const auto stageOnce = [](auto& staged, const auto& value) {
        const qsizetype before = staged.size();
        staged.insert(value);
        return staged.size() != before;
    };
    for (cds_Resumo.first(); !cds_Resumo.eof(); cds_Resumo.next()) {
        if (stageOnce(destinations, classificacao.asString()))
            session::AddInClause(m_connection, 5, session::TaggedValue::text(classificacao.asString()));

        // An item that is no code is left out of its legend; a database that
        // fails to stage one fails the report, which would otherwise print a
        // legend short of an entry.
        if (!anomalias.isNull()) {
            for (const QString& item : splitLegendItems(anomalias.asString())) {
                bool ok = false;
                // Compared as numbers, so "3" and "03" are one anomaly and are staged once. The
                // STATUS items below are compared as text and would count as two.
                const int code = item.toInt(&ok);
                if (ok && stageOnce(anomalyCodes, code))
                    session::AddInClause(m_connection, 6, session::TaggedValue::integer(code));
            }
        }
        if (!status.isNull()) {
            for (const QString& item : splitLegendItems(status.asString()))
                if (stageOnce(conformePara, item))
                    session::AddInClause(m_connection, 7, session::TaggedValue::text(item));
        }
    }
}

void MapeamentoDataSets::openLegends()
{
    for (platform::data::ClientDataSet* cds : {&cds_Legenda, &cds_LegendaAnomalias, &cds_ConformePara}) {
        cds->close();
        cds->open();
    }
}

MapeamentoDataSetsV6::MapeamentoDataSetsV6(platform::data::Connection& connection)
    : MapeamentoDataSets(connection)
{
    loadQueries();
    // Taken right after loading, while the text still has its chamber placeholder.
    sqlResumoOriginal = Q_Resumo.sql();
}

void MapeamentoDataSetsV6::prepareResumo(const RunFilter& filter, const QString& chamberFilterList)
{
    // Restores the placeholder that a previous run may have replaced, so one run's chambers don't
    // carry over to the next.
    Q_Resumo.setSql(sqlResumoOriginal);
    // The list "12,15" adds " AND C.CODIGO_CAMARA IN ( 12,15 ) ". With a blank list the
    // placeholder stays, and being an SQL comment it restricts nothing.
    if (!chamberFilterList.trimmed().isEmpty())
        session::ReplaceInQuerySQL(Q_Resumo, QStringLiteral("/*FILTRO_ID_CAMARAS*/"),
                          QStringLiteral(" AND C.CODIGO_CAMARA IN ( ") + chamberFilterList + QStringLiteral(" ) "));
    setRunParams(Q_Resumo, filter);
}

MapeamentoDataSetsV8::MapeamentoDataSetsV8(platform::data::Connection& connection)
    : MapeamentoDataSets(connection)
{
    loadQueries();
}

// Applied whenever a designed text is requested, so the texts rebuilt by OpenCarcassDetail and
// openLotes carry these changes too. Q_Resumo gets both replacements, and queries not named here
// pass through unchanged. With NVL, a side B without an address takes side A's 40, while one with
// its own 41 keeps 41.
QString MapeamentoDataSetsV8::adaptSql(const QString& queryName, QString text) const
{
    const auto replace = [&](const QString& find, const QString& by) {
        // The match is exact, including case and spacing. A missing fragment throws, which during
        // loading makes the constructor fail.
        if (!text.contains(find))
            throw Error(QStringLiteral("Consulta %1 sem o trecho \"%2\".").arg(queryName, find));
        text.replace(find, by);
    };
    // A band-B side without an address of its own lies where band A lies.
    if (queryName == QLatin1String("Q_Classificado") || queryName == QLatin1String("Q_Resumo")
        || queryName == QLatin1String("Q_Lotes"))
        replace(QStringLiteral("E.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO_B"),
                QStringLiteral("E.ID_ENDERECO_ALMOXARIFADO = NVL(R.ID_ENDERECO_ALMOXARIFADO_B, "
                               "R.ID_ENDERECO_ALMOXARIFADO)"));
    // The summary takes its chambers from the staged chamber codes, as the
    // chamber list does, instead of a list written into its text.
    if (queryName == QLatin1String("Q_Resumo"))
        replace(QStringLiteral("/*FILTRO_ID_CAMARAS*/"),
                QStringLiteral("AND ( NOT EXISTS ( SELECT 1 FROM VORNA.CLAUSULA_IN CI WHERE CI.CHAVE = 1 ) "
                               "OR C.CODIGO_CAMARA IN ( SELECT CI.NUMERO FROM VORNA.CLAUSULA_IN CI "
                               "WHERE CI.CHAVE = 1 ) )"));
    return text;
}

// The list is ignored because the text reads the codes staged under key 1, so they must be staged
// before the summary is read. With none staged, NOT EXISTS holds and no chamber is excluded. The
// text is the same for each run, so only the values are set.
void MapeamentoDataSetsV8::prepareResumo(const RunFilter& filter, const QString&)
{
    setRunParams(Q_Resumo, filter);
}

} // namespace r08::reports
