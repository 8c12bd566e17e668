#pragma once

#include "platform/data/ClientDataSet.h"
#include "platform/data/Query.h"
#include "reports/U_RMapeamentoCamaraResfriamento_LegendItems.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace r08::platform::data {
class Connection;
}

namespace r08::reports {

// What a run of the report selects: the production line, the slaughter date and
// the two filter flags (1: restrict to the staged destinations / lots).
struct RunFilter {
    double lineId = 0;
    QDate slaughterDate;
    int filtrarProcedencia = 0;
    int filtrarLote = 0;
};

// The eight data sets behind report R08. Each chain is a query (Q_...) read by
// its client table (cds_...); the report pipelines read the client tables.
// What versions 6 and 8 share lives here; each version adds its differences.
class MapeamentoDataSets {
public:
    virtual ~MapeamentoDataSets();

    virtual int version() const = 0;

    platform::data::Query Q_LinhaProducao;
    platform::data::Query Q_Relatorio;
    platform::data::Query Q_Classificado;
    platform::data::Query Q_Resumo;
    platform::data::Query Q_Lotes;
    platform::data::Query Q_Legenda;
    platform::data::Query Q_LegendaAnomallias;
    platform::data::Query Q_ConformePara;

    platform::data::ClientDataSet cds_LinhaProducao;
    platform::data::ClientDataSet cds_Relatorio;
    platform::data::ClientDataSet cds_classificado;
    platform::data::ClientDataSet cds_Resumo;
    platform::data::ClientDataSet cds_lotes;
    platform::data::ClientDataSet cds_Legenda;
    platform::data::ClientDataSet cds_LegendaAnomalias;
    platform::data::ClientDataSet cds_ConformePara;

    // The production lines the user may choose, the current company's first.
    void openLinhaProducao();

    // The chamber rows of a run (the report's master rows).
    void openRelatorio(const RunFilter& filter);

    // The carcass detail of every chamber of cds_Relatorio at once, linked to
    // it so that a reader sees the current chamber's rows only. Rebuilt from the
    // designed text at every call.
    void OpenCarcassDetail(const RunFilter& filter);

    // Re-reads the carcass detail with new line, date and filters, keeping the
    // chamber list of the last OpenCarcassDetail. `idCamara` is bound only while
    // the query still has that parameter.
    void reopenCarcassDetail(const RunFilter& filter, const QVariant& idCamara = {});

    // The lot numbers of one chamber. The lots of every chamber of
    // cds_Relatorio (and of `idCamara`) are read in one statement, which the
    // following chambers' calls find unchanged; each call shows its own.
    void openLotes(double idCamara, const RunFilter& filter);

    // The summary; `chamberFilterList` is the chamber memo's codes joined by ","
    // (read by version 6 only; version 8 takes the staged key 1).
    void openResumo(const RunFilter& filter, const QString& chamberFilterList);
    // Starts reading the same summary beside the run's other reads, where the
    // database allows (Query::readBeside); openResumo then takes its rows.
    void readResumoBeside(const RunFilter& filter, const QString& chamberFilterList);

    // Stages the codes that the summary rows use (keys 5, 6 and 7) for the legends.
    void FillLegendKeys();
    // Re-opens the three legends from the staged keys.
    void openLegends();

    // The designed SQL text of a query of this version.
    QStringList designedSql(const QString& queryName) const;

protected:
    explicit MapeamentoDataSets(platform::data::Connection& connection);
    platform::data::Connection& m_connection;
    // Sets up the eight chains; each version's constructor calls it.
    void loadQueries();
    // A version's differences from the shared query texts.
    virtual QString adaptSql(const QString& queryName, QString text) const { return text; }
    static void setRunParams(platform::data::Query& query, const RunFilter& filter);
    // The summary's text and values for a run.
    virtual void prepareResumo(const RunFilter& filter, const QString& chamberFilterList) = 0;

private:
    std::optional<QList<qint64>> m_lotChambers;  // the chambers Q_Lotes reads, in its text
};

class MapeamentoDataSetsV6 : public MapeamentoDataSets {
public:
    explicit MapeamentoDataSetsV6(platform::data::Connection& connection);
    int version() const override { return 6; }

    // The summary query as designed; each run starts from it.
    QStringList sqlResumoOriginal;

protected:
    void prepareResumo(const RunFilter& filter, const QString& chamberFilterList) override;
};

class MapeamentoDataSetsV8 : public MapeamentoDataSets {
public:
    explicit MapeamentoDataSetsV8(platform::data::Connection& connection);
    int version() const override { return 8; }

protected:
    void prepareResumo(const RunFilter& filter, const QString& chamberFilterList) override;
    QString adaptSql(const QString& queryName, QString text) const override;
};

} // namespace r08::reports
