/*
 * Runs the data sets of the chamber mapping report, in versions 6 and 8, against a small seeded
 * database and compares the rows they return. A test fills the tables through the scenario, opens
 * a version on the global connection, stages the lists it filters by under numeric keys, and then
 * opens the chamber list, carcass detail, summary, lots or legends. The staged lists live in the
 * session and not in the run's filter, so they have to be in place before the queries that use
 * them. The detail rows follow the current row of the chamber list, which is why the helpers take
 * care where they leave the cursors.
 */
#include "platform/data/Connection.h"
#include "platform/server/EmbeddedServer.h"
#include "reports/U_RMapeamentoCamaraResfriamento_DataSets.h"
#include "session/U_Global_Library.h"
#include "session/U_Global_Routines.h"
#include "tests/support/Fixture.h"
#include "tests/support/FixtureSession.h"
#include "tests/support/MapeamentoScenario.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <memory>

using namespace r08;
using namespace r08::reports;

namespace {

const QDate kDay = r08::testing::Scenario::kDay;
using r08::testing::Scenario;

// Holds the seeded database, a session on it and at most one data set object per version. Tests
// that cover both versions build them one after the other in a loop.
class DataSets : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the data sets go while the session and database
    // they were opened on still exist.
    void TearDown() override
    {
        v6.reset();
        v8.reset();
    }

    // Opens the global connection and builds the data sets for the version; a number other than 6
    // gives version 8. The fixture owns the result, so the reference holds until the same version
    // is opened again or the test ends.
    MapeamentoDataSets& open(int version)
    {
        session::Global_Library->DBXConnection.open();
        if (version == 6)
            return *(v6 = std::make_unique<MapeamentoDataSetsV6>(session::Global_Library->DBXConnection));
        return *(v8 = std::make_unique<MapeamentoDataSetsV8>(session::Global_Library->DBXConnection));
    }

    // Clears the key first, so a call replaces the earlier list instead of adding to it. An empty
    // list under key 1 means no chamber filter, which the report describes as "<Todas>".
    static void stage(int key, const QList<QVariant>& values)
    {
        session::ClearInClause(key);
        for (const auto& v : values)
            session::AddInClause(key, session::TaggedValue::fromVariant(v));
    }

    // "chamber:band:seq" for every detail row visible under each master row.
    static QStringList detail(MapeamentoDataSets& ds)
    {
        QStringList rows;
        // Moving the chamber list changes which rows cds_classificado shows, so the inner loop
        // starts again with first() for each chamber.
        for (ds.cds_Relatorio.first(); !ds.cds_Relatorio.eof(); ds.cds_Relatorio.next())
            for (ds.cds_classificado.first(); !ds.cds_classificado.eof(); ds.cds_classificado.next())
                rows << QString("%1:%2:%3")
                            .arg(ds.cds_Relatorio.fieldByName("NUMERO_CAMARA").asInteger())
                            .arg(ds.cds_classificado.fieldByName("BANDA").asString())
                            .arg(ds.cds_classificado.fieldByName("SEQUENCIA_ABATE").asInteger());
        // Back on the first chamber, so that a field read from cds_classificado after this call
        // belongs to that chamber and not to the last one.
        ds.cds_Relatorio.first();
        return rows;
    }

    // Reads one field from every row in the order of the data set, and leaves the cursor on the
    // first row for the checks that follow.
    static QStringList column(platform::data::ClientDataSet& cds, const char* name)
    {
        QStringList values;
        for (cds.first(); !cds.eof(); cds.next())
            values << cds.fieldByName(name).asString();
        cds.first();
        return values;
    }

    // With fp and fl at 0 the destination and lot lists are ignored, even when something is staged
    // under their keys.
    static RunFilter run(double line, int fp = 0, int fl = 0) { return {line, kDay, fp, fl}; }

    // Gives the chamber list and the detail the same filter, so the rows under each chamber belong
    // to the same run.
    void runAll(MapeamentoDataSets& ds, const RunFilter& f)
    {
        ds.openRelatorio(f);
        ds.OpenCarcassDetail(f);
    }

    // Declared before the session, which is built from its database. Members are destroyed in
    // reverse order, so the session also ends first.
    Scenario s;
    r08::testing::FixtureSession session{s.db, false};
    std::unique_ptr<MapeamentoDataSetsV6> v6;
    std::unique_ptr<MapeamentoDataSetsV8> v8;
};

TEST_F(DataSets, BandModeSidesAndTheBandBAddressThatIsMissing)
{
    s.carcass(1, 500, 1, 1, 101, 102); // halves in two chambers
    s.carcass(2, 500, 1, 2, 101, 0);   // band B without address
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        auto& ds = open(version);
        stage(1, {});
        runAll(ds, run(10));
        EXPECT_EQ(column(ds.cds_Relatorio, "NUMERO_CAMARA"), (QStringList{"1", "2"}));
        // Without an address of its own, band B of record 2 stays with band A in
        // version 8 and is not selected in version 6.
        const QStringList expected = version == 6 ? QStringList{"1:A:1", "1:A:2", "2:B:1"}
                                                  : QStringList{"1:A:1", "1:A:2", "1:B:2", "2:B:1"};
        EXPECT_EQ(detail(ds), expected);
        // detail() left the list on chamber 1, so this is that chamber's total: 1:A:1 and 1:A:2
        // make 2 in version 6, and 1:B:2 makes it 3 in version 8.
        EXPECT_EQ(ds.cds_classificado.fieldByName("TOTAL_CAMARA").asInteger(), version == 6 ? 2 : 3);
        session::Global_Library->DBXConnection.close();
    }
}

TEST_F(DataSets, WithoutBandModeOneSideAndChambersReachedOnlyThroughBandB)
{
    s.carcass(1, 600, 2, 1, 101, 102);
    auto& ds = open(6);
    stage(1, {});
    runAll(ds, run(20));
    // The chamber list finds both addresses; the detail has one "AB" row.
    EXPECT_EQ(column(ds.cds_Relatorio, "NUMERO_CAMARA"), (QStringList{"1", "2"}));
    // Chamber 2 has a total of 1 although no detail row appears under it, since its only carcass
    // is listed once, under the chamber of band A.
    EXPECT_EQ(column(ds.cds_Relatorio, "TOTAL_CAMARA"), (QStringList{"1", "1"}));
    EXPECT_EQ(detail(ds), (QStringList{"1:AB:1"}));
    EXPECT_EQ(ds.cds_Relatorio.fieldByName("SIF").asString(), QString("Serviço de Inspeção Federal - 999 - Bagé-RS"));
    EXPECT_EQ(ds.cds_Relatorio.fieldByName("DESCRICAO_LINHA").asString(), QString("20 - Abate"));
}

TEST_F(DataSets, ChamberRulesAndOpeningRecords)
{
    // No offset on the server's clock, because the last check of this test compares a report date
    // with the current server time.
    platform::server::setClockSkewSeconds(0);
    s.carcass(1, 500, 1, 1, 101, 101);
    s.carcass(2, 500, 1, 2, 102, 102);
    s.carcass(3, 500, 1, 3, 103, 103); // inactive chamber
    s.carcass(4, 500, 1, 4, 104, 104); // not a cooling chamber
    s.carcass(5, 500, 1, 5, 110, 110);
    // Chamber 1 gets one opening record with maturation, chamber 10 gets two without it, and
    // chamber 2 gets none. The two records make chamber 10 appear twice in the list.
    s.db.insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", 101}, {"DATA_ABATE", kDay}, {"MATURACAO", 1},
                                              {"DATA_FECHAMENTO_CAMARA", QDateTime(kDay, QTime(18, 30))}})
        .insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", 110}, {"DATA_ABATE", kDay},
                                              {"DATA_FECHAMENTO_CAMARA", QDateTime(kDay, QTime(20, 0))}})
        .insert("HISTORICO_ABERTURA_CAMARA", {{"ID_CAMARA", 110}, {"DATA_ABATE", kDay},
                                              {"DATA_FECHAMENTO_CAMARA", QDateTime(kDay, QTime(22, 0))}});
    auto& ds = open(6);

    // Chambers 3 and 4 hold carcasses but are inactive or of another kind, so they stay out even
    // when they are asked for by number.
    struct {
        QList<QVariant> chambers;
        QStringList numbers;
        QString description;
    } cases[] = {
        {{}, {"1", "2", "10", "10"}, "<Todas>"},
        {{1, 10}, {"1", "10", "10"}, "1,10"},
        {{3, 4}, {}, "3,4"},
    };
    for (const auto& c : cases) {
        stage(1, c.chambers);
        ds.openRelatorio(run(10));
        EXPECT_EQ(column(ds.cds_Relatorio, "NUMERO_CAMARA"), c.numbers);
        // The description is a column of the result, so there is nothing to read when no chamber
        // is found.
        if (!ds.cds_Relatorio.isEmpty()) {
            QString description = ds.cds_Relatorio.fieldByName("DESCRICAOFILTROCAMARA").asString();
            QStringList parts = description.split(',');
            // The order of the numbers in the description is left open: "10,1" becomes "1,10"
            // before it is compared. "<Todas>" is compared as it is.
            std::sort(parts.begin(), parts.end(), [](auto& a, auto& b) { return a.toInt() < b.toInt(); });
            EXPECT_EQ(description == "<Todas>" ? description : parts.join(','), c.description);
        }
    }

    stage(1, {});
    ds.openRelatorio(run(10));
    ds.cds_Relatorio.first();
    EXPECT_EQ(ds.cds_Relatorio.fieldByName("DESC_MATURACAO").asString(), QString("MATURAÇÃO"));
    // With an opening record the report's date is the closing time of the chamber. Without one, as
    // for chamber 2 below, it is the current server time, with five seconds allowed for the run
    // itself.
    EXPECT_EQ(ds.cds_Relatorio.fieldByName("DATA").asDateTime(), QDateTime(kDay, QTime(18, 30)));
    ds.cds_Relatorio.next(); // chamber 2: no opening record
    EXPECT_EQ(ds.cds_Relatorio.fieldByName("DESC_MATURACAO").asString(), QString("SEM MATURAÇÃO"));
    EXPECT_TRUE(ds.cds_Relatorio.fieldByName("DATA_FECHAMENTO_CAMARA").isNull());
    EXPECT_LE(qAbs(ds.cds_Relatorio.fieldByName("DATA").asDateTime().secsTo(session::ServerDateTime())), 5);
}

TEST_F(DataSets, DestinationAndLotFilters)
{
    s.carcass(1, 500, 1, 1, 101, 102); // lot 1, destination EU (lot's)
    s.carcass(2, 501, 1, 2, 101, 101); // lot 2, destination CHI (lot's)
    // Gives band A of record 1 a destination of its own, 2 (CHI), over the lot's EU. With fp at 1
    // and EU staged, band A drops out and only 2:B:1 is left.
    s.db.exec("UPDATE REGISTRO_ABATE SET PROCEDENCIA_CAMARA = 2 WHERE ID_REGISTRO_ABATE = 1");
    auto& ds = open(6);
    stage(1, {});
    stage(3, {QString("EU")});
    stage(4, {2});

    // With both filters on, nothing is left: the one band bound for EU is in lot 1, while the
    // staged lot 2 goes to CHI.
    struct {
        int fp, fl;
        QStringList detail;
    } cases[] = {
        {0, 0, {"1:A:1", "1:A:2", "1:B:2", "2:B:1"}},
        {1, 0, {"2:B:1"}},            // chamber 2 by band B's own (lot's) destination
        {0, 1, {"1:A:2", "1:B:2"}},
        {1, 1, {}},
        {2, 0, {}},                    // neither 0 nor 1: nothing passes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("fp=%1 fl=%2").arg(c.fp).arg(c.fl).toStdString());
        runAll(ds, run(10, c.fp, c.fl));
        // detail() is called only when there are chambers; otherwise the case must be one that
        // expects no rows.
        if (ds.cds_Relatorio.isEmpty())
            EXPECT_TRUE(c.detail.isEmpty());
        else
            EXPECT_EQ(detail(ds), c.detail);
    }
}

TEST_F(DataSets, ConformityByControlPointOrderAndStatusTexts)
{
    s.carcass(1, 500, 1, 1, 101, 101);
    s.carcass(2, 500, 1, 2, 101, 101);
    s.carcass(3, 500, 1, 3, 101, 101, 2, 1); // band A to the rendering plant
    s.anomaly(1, "A", "CAM");                // order 5: not conforming
    s.anomaly(1, "B", "EXP");                // order 8: does not count
    s.anomaly(2, "B", "XYZ", 2, "NE");       // not in the view: order 0
    s.anomaly(2, "A", "CAM", 1, "OK");       // another result: conforming, reason listed
    // Destination 2 is inserted before 1, yet the status of 1B reads "EU,CHI", so the text does
    // not follow the order of insertion.
    s.db.insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", 1}, {"BANDA", "B"}, {"ID_DESTINO_ABATE", 2}})
        .insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", 1}, {"BANDA", "B"}, {"ID_DESTINO_ABATE", 1}});
    auto& ds = open(8);
    stage(1, {});
    runAll(ds, run(10));

    QStringList rows;
    // All three carcasses are in chamber 1, so the rows under the first chamber are the whole
    // detail, two bands for each carcass.
    for (auto& c = ds.cds_classificado; !c.eof(); c.next())
        rows << QString("%1%2 %3 [%4] [%5]")
                    .arg(c.fieldByName("SEQUENCIA_ABATE").asInteger())
                    .arg(c.fieldByName("BANDA").asString(), c.fieldByName("TIPO").asString(),
                         c.fieldByName("STATUS").asString(), c.fieldByName("ANOMALIAS").asString());
    // Control point orders 5 and 0 make a band not conforming, and order 8 does not. The reasons
    // at orders 8 and 0 are not listed, so 2B is not conforming with an empty list.
    EXPECT_EQ(rows, (QStringList{
                        "1A Carcaças não Conforme [] [11]",
                        "1B Carcaças Conforme [EU,CHI] []",
                        "2A Carcaças Conforme [] [11]", // the reason is listed whatever the result
                        "2B Carcaças não Conforme [] []",
                        "3A Carcaças Conforme [" + QString(100, u'G') + "] []",
                        "3B Carcaças Conforme [] []",
                    }));
}

TEST_F(DataSets, SummarySortsChambersAsTextAndFollowsEachRunsChambers)
{
    s.carcass(1, 500, 1, 1, 102, 102);
    s.carcass(2, 500, 1, 2, 110, 110);
    s.anomaly(2, "A", "CAM");
    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        auto& ds = open(version);
        stage(1, {});
        ds.openResumo(run(10), QString());
        // As text "10" sorts before "2". Chamber 10 takes two rows because its band A has an
        // anomaly and its band B has none, each with a total of 1; chamber 2 has both bands in one
        // row with a total of 2.
        EXPECT_EQ(column(ds.cds_Resumo, "CAMARA"), (QStringList{"10 - Câmara 10", "10 - Câmara 10", "2 - Câmara 2"}));
        EXPECT_EQ(column(ds.cds_Resumo, "DESCLASSIFICADOS"), (QStringList{"0", "1", "0"}));
        EXPECT_EQ(column(ds.cds_Resumo, "TOTAL_CAMARA"), (QStringList{"1", "1", "2"}));

        // Each run sees only its own chambers (version 6 through the marker,
        // version 8 through the staged chamber codes).
        stage(1, {2});
        // The chamber text passed here matches the list staged just before; the run over all
        // chambers above passes an empty one.
        ds.openResumo(run(10), "2");
        EXPECT_EQ(column(ds.cds_Resumo, "CAMARA"), (QStringList{"2 - Câmara 2"}));
        stage(1, {10});
        ds.openResumo(run(10), "10");
        EXPECT_EQ(column(ds.cds_Resumo, "CAMARA"), (QStringList{"10 - Câmara 10", "10 - Câmara 10"}));

        // Two detail runs with different chamber sets.
        stage(1, {2});
        // The same data set object is opened twice, so rows of chamber 2 left from the first run
        // would show up in the second.
        runAll(ds, run(10));
        EXPECT_EQ(detail(ds), (QStringList{"2:A:1", "2:B:1"}));
        stage(1, {10});
        runAll(ds, run(10));
        EXPECT_EQ(detail(ds), (QStringList{"10:A:2", "10:B:2"}));
        session::Global_Library->DBXConnection.close();
    }
}

TEST_F(DataSets, LotsOfAChamber)
{
    s.carcass(1, 501, 1, 1, 101, 102);
    s.carcass(2, 500, 1, 2, 101, 101);
    s.carcass(3, 500, 1, 3, 102, 102);
    auto& ds = open(6);
    ds.openLotes(101, run(10));
    EXPECT_EQ(column(ds.cds_lotes, "LOTE"), (QStringList{"1", "2"}));
    ds.openLotes(102, run(10));
    EXPECT_EQ(column(ds.cds_lotes, "LOTE"), (QStringList{"1", "2"})); // lot 2 through band B

    // The lots of every chamber are read together: a lot in one chamber only
    // stays under it, in whichever order the chambers are asked for.
    s.companyLot(7);
    s.carcassInLot(4, 7, 4, 102);
    // Chamber 102 was also the last one read above with the same filter, so lot 7 must appear on a
    // repeated request. Coming back to 102 after 101 checks that reading one chamber does not
    // disturb the lots of another.
    for (const double chamber : {102.0, 101.0, 102.0}) {
        ds.openLotes(chamber, run(10));
        const QStringList expected = chamber == 101 ? QStringList{"1", "2"} : QStringList{"1", "2", "7"};
        EXPECT_EQ(column(ds.cds_lotes, "LOTE"), expected) << chamber;
    }
    // Chamber 103 has no carcass, so its list is empty and not that of the chamber read before.
    ds.openLotes(103, run(10));
    EXPECT_TRUE(ds.cds_lotes.isEmpty());
}

TEST_F(DataSets, DatesWrittenInOtherFormsAreStoredInTheOneTheQueriesRead)
{
    // Another program writes the day without its time, or in ISO form.
    s.db.insert("LOTE_ABATE", {{"ID_LOTE_ABATE", 520}, {"ID_ORDEM_COMPRA_GADO", 900}, {"SEQUENCIA", 20},
                               {"DATA", "2026-03-02"}, {"ID_DESTINO_ABATE", 1}});
    // The day alone, with a T and a time, with milliseconds and a Z, and with a time that lacks
    // seconds.
    const char* forms[] = {"2026-03-02", "2026-03-02T00:00:00", "2026-03-02T00:00:00.000Z", "2026-03-02 00:00"};
    int id = 1;
    for (const char* form : forms) {
        s.carcass(id, 520, 1, id, 101, 101);
        s.db.exec(QString("UPDATE REGISTRO_ABATE SET DATA_ABATE = '%1' WHERE ID_REGISTRO_ABATE = %2").arg(form).arg(id));
        ++id;
    }
    // The loop above changes the date of rows already there; this one carries the other form in
    // the INSERT itself, so both ways of writing are covered.
    s.db.exec("INSERT INTO REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, DATA_ABATE, "
              "SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, ID_TIPIFICACAO, ID_TIPIFICACAO_B, ID_ENDERECO_ALMOXARIFADO, "
              "ID_ENDERECO_ALMOXARIFADO_B) VALUES (9, 1, 520, '2026-03-02T00:00:00', 9, 'OK', 1, 1, 1101, 1101)");
    // Four updated rows and the inserted one make 5.
    EXPECT_EQ(s.db.value("SELECT COUNT(*) FROM REGISTRO_ABATE WHERE DATA_ABATE = '2026-03-02 00:00:00'").toInt(), 5);
    EXPECT_EQ(s.db.value("SELECT DATA FROM LOTE_ABATE WHERE ID_LOTE_ABATE = 520"), QVariant("2026-03-02 00:00:00"));
    // Text that names no real date is left as written.
    s.db.exec("UPDATE REGISTRO_ABATE SET DATA_ABATE = 'amanhã' WHERE ID_REGISTRO_ABATE = 9");
    EXPECT_EQ(s.db.value("SELECT DATA_ABATE FROM REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 9"), QVariant("amanhã"));

    for (int version : {6, 8}) {
        SCOPED_TRACE(version);
        auto& ds = open(version);
        // Record 9 now has a date that is no day and drops out, which leaves four records with two
        // bands each.
        runAll(ds, run(10));
        // Four records, both bands, every one of them in the chamber's list.
        EXPECT_EQ(detail(ds).size(), 8) << detail(ds).join(' ').toStdString();
    }
}

TEST_F(DataSets, LegendsFollowTheDestinationsPriority)
{
    // Priority neither in the order of the codes nor of the rows.
    s.db.exec("UPDATE DESTINO_ABATE SET PRIORIDADE = 4 - ID_DESTINO_ABATE");
    // Added after the UPDATE, so it keeps no priority. The others get 4 minus their id: MI 1, CHI
    // 2 and EU 3. The entry without a priority comes after them.
    s.db.insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 4}, {"SIGLA", "AAA"}, {"DESCRICAO", "Sem prioridade"},
                                  {"TIPO_DESTINO", "P"}});
    auto& ds = open(6);
    // EU is staged twice and must appear once in the legend.
    stage(5, {"EU", "MI", "CHI", "AAA", "EU"});
    stage(6, {});
    stage(7, {"GRAX", "EU", "AAA", "CHI", "MI"});
    ds.openLegends();
    EXPECT_EQ(column(ds.cds_Legenda, "DESCRICAO"),
              (QStringList{"MI - Mercado Interno", "CHI - China", "EU - União Europeia", "AAA - Sem prioridade"}));
    // GRAX is staged first but comes last, after the destination without a priority.
    EXPECT_EQ(column(ds.cds_ConformePara, "DESCRICAO"),
              (QStringList{"MI - Mercado Interno", "CHI - China", "EU - União Europeia", "AAA - Sem prioridade",
                           "GRAX - GRAXARIA"}));
}

TEST(LegendItems, SplitLikeACommaList)
{
    // Commas and white space both separate, and empty items are dropped. Quotes keep "A B"
    // together as one item, and a doubled quote inside them stands for a single one.
    struct {
        QString text;
        QStringList items;
    } cases[] = {
        {"EU,CHI", {"EU", "CHI"}},
        {"EU, CHI", {"EU", "CHI"}},
        {"EU  CHI\tMI", {"EU", "CHI", "MI"}},
        {"  EU,,CHI,", {"EU", "CHI"}},
        {"\"A B\",C", {"A B", "C"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitLegendItems(c.text), c.items) << c.text.toStdString();
}

TEST_F(DataSets, LegendKeysFromTheSummary)
{
    auto& ds = open(6);
    platform::data::RowSet rows;
    // The columns are added in the order in which the rows below give their values.
    for (const char* name : {"CLASSIFICACAO_RASTREABILIDADE", "ANOMALIAS", "STATUS"})
        rows.columns.append({name, platform::data::DataType::String});
    // Covers a repeated code, a list with an item that is no number, and null and empty cells,
    // which add no key.
    rows.rows = {
        {QString("EU"), QString("7, x,11"), QString("CHI,MI")},
        {QString("EU"), QVariant(), QString("GRAX")},
        {QString("CHI"), QString(""), QVariant()},
    };
    ds.cds_Resumo.setRows(rows);
    // Takes the keys from the summary rows and stages them, so it has to run before openLegends(),
    // which reads the staged lists.
    ds.FillLegendKeys();
    ds.openLegends();

    QStringList legend = column(ds.cds_Legenda, "DESCRICAO");
    // Sorted here because the order of the legend is not what this test checks.
    std::sort(legend.begin(), legend.end());
    EXPECT_EQ(legend, (QStringList{"CHI - China", "EU - União Europeia"}));
    // The item that is not a number is skipped; the others are staged.
    EXPECT_EQ(column(ds.cds_LegendaAnomalias, "DESCRICAO"), (QStringList{"7 - Contusão", "11 - Hematoma"}));
    QStringList conforme = column(ds.cds_ConformePara, "DESCRICAO");
    std::sort(conforme.begin(), conforme.end());
    // "CHI,MI" in one row and "GRAX" in another give three separate entries.
    EXPECT_EQ(conforme, (QStringList{"CHI - China", "GRAX - GRAXARIA", "MI - Mercado Interno"}));
}

} // namespace
