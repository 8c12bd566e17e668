/*
 * Holds sample rows for the server routines together with a table of calls and the results those
 * rows must give. The two helpers insert the rows, and the table's expected values are worked out
 * from them, so a change to either side must be carried to the other. The anomaly and destination
 * rows hang on record 10, which the slaughter day creates. The permission cases also need company
 * 1 allowed for the user, which neither helper does.
 */
#include "tests/support/RoutineCases.h"

#include <QDate>

namespace r08::testing {

void addSlaughterDay(FixtureBuilder& db)
{
    db.insert("PECUARISTA", {{"ID_PECUARISTA", 1}, {"NOME", "João Araújo"}})
        .insert("PROPRIEDADE_RURAL", {{"ID_PROPRIEDADE_RURAL", 2}, {"NOME", "Fazenda Boa Esperança"}})
        .insert("ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 3}, {"ID_LINHA_PRODUCAO", 7}, {"CODIGO_EMPRESA", 1},
                                      {"ID_PECUARISTA", 1}, {"ID_PROPRIEDADE_RURAL", 2}})
        .insert("ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 4}, {"ID_LINHA_PRODUCAO", 8}, {"CODIGO_EMPRESA", 1}})
        .insert("LOTE_ABATE", {{"ID_LOTE_ABATE", 5}, {"ID_ORDEM_COMPRA_GADO", 3}})
        .insert("LOTE_ABATE", {{"ID_LOTE_ABATE", 6}, {"ID_ORDEM_COMPRA_GADO", 4}});
    const QDate day(2026, 3, 2);
    const auto record = [&](int id, int lot, const QDate& date, const QVariant& dayId) {
        db.insert("REGISTRO_ABATE", {{"ID_REGISTRO_ABATE", id}, {"CODIGO_EMPRESA", 1}, {"ID_LOTE_ABATE", lot},
                                     {"DATA_ABATE", date}, {"ID_DIA", dayId}});
    };
    record(10, 5, day, 1);
    record(11, 5, day, 2);
    record(12, 5, day, QVariant());
    record(13, 5, day.addDays(1), 3);
    record(14, 6, day, 4);
}

void addDestinationsAndAnomalies(FixtureBuilder& db)
{
    db.insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 1}, {"SIGLA", "UE"}, {"PRIORIDADE", 2}})
        .insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 2}, {"SIGLA", "CHI"}, {"PRIORIDADE", 1}})
        .insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 3}, {"SIGLA", "MI"}, {"PRIORIDADE", 3}});
    // Inserted in an order that is neither by id nor by priority. The priorities are 2, 1 and 3
    // for the ids 1, 2 and 3, so the expected text "CHI,UE,MI" can only come from sorting by
    // priority.
    for (int destination : {3, 1, 2})
        db.insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", 10}, {"BANDA", "A"}, {"ID_DESTINO_ABATE", destination}});
    db.insert("REGISTRO_ABATE_DESTINO", {{"ID_REGISTRO_ABATE", 10}, {"BANDA", "B"}, {"ID_DESTINO_ABATE", 3}});

    db.insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 1}, {"CODIGO", 12}})
        .insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 2}, {"CODIGO", 3}})
        .insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 3}, {"CODIGO", 40}});
    // At CAM, band A has the motives 1, 2 and 1 again, whose codes are 12, 3 and 12. The expected
    // "3,12" shows that repeats are dropped and that codes sort as numbers, since as text 12 would
    // come first. The rows for band B and for SAN must stay out of it.
    struct {
        int motive;
        const char* point;
        const char* band;
    } anomalies[] = {{1, "CAM", "A"}, {2, "CAM", "A"}, {1, "CAM", "A"}, {3, "CAM", "B"}, {3, "SAN", "A"}};
    for (const auto& a : anomalies)
        db.insert("HISTORICO_ANOMALIA", {{"ID_REGISTRO_ABATE", 10}, {"ID_MOTIVO_DESCLASSIFICACAO", a.motive},
                                         {"PONTO_CONTROLE", a.point}, {"BANDA", a.band}});
}

QString RoutineCase::call() const
{
    // The arguments are ready SQL text and are pasted in as they stand, giving for example
    // VORNA.PERMISSAO_EMPRESA(1).
    return QStringLiteral("%1(%2)").arg(QString::fromUtf8(routine), QString::fromUtf8(arguments));
}

QString RoutineCase::embeddedCall() const
{
    // Every dot of the routine name becomes an underscore, as in VORNA_PERMISSAO_EMPRESA(1); dots
    // in the arguments, such as 1.5, are left alone.
    return QString::fromUtf8(routine).replace(u'.', u'_') + u'(' + QString::fromUtf8(arguments) + u')';
}

const std::vector<RoutineCase>& routineCases()
{
    static const char* const permissao = "VORNA.PERMISSAO_EMPRESA";
    static const char* const total = "VORNA_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO";
    static const char* const destinos = "VORNA_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO_CAMARA";
    static const char* const anomalias = "VORNA_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL";
    static const char* const pecuarista = "VORNA_PEC.PKG_LOTE_ABATE.NOME_PECUARISTA_LOTE";
    static const char* const propriedade = "VORNA_PEC.PKG_LOTE_ABATE.PROPRIEDADE_RURAL_LOTE";
    // Built on the first call and shared by all callers. A QVariant() as the result stands for
    // NULL, which differs from the 0 that the permission and total cases expect when nothing fits.
    // Lot 6 exists but its order names no rancher, while lot 99 does not exist; both must give
    // NULL.
    static const std::vector<RoutineCase> cases = {
        {permissao, "1", 1},
        {permissao, "1.0", 1},
        {permissao, "2", 0},
        {permissao, "NULL", 0},
        {permissao, "1.5", 0},
        {total, "7, '2026-03-02 00:00:00'", 2},
        {total, "7, '2026-03-02T00:00:00.000'", 2},
        {total, "7, '2026-03-03'", 1},
        {total, "8, '2026-03-02 00:00:00'", 1},
        {total, "9, '2026-03-02 00:00:00'", 0},
        {total, "NULL, '2026-03-02 00:00:00'", 0},
        {destinos, "10, 'A'", "CHI,UE,MI"},
        {destinos, "10, 'B'", "MI"},
        {destinos, "10, 'AB'", QVariant()},
        {destinos, "11, 'A'", QVariant()},
        {destinos, "NULL, 'A'", QVariant()},
        {anomalias, "10, 'CAM', 0, 0, 'A'", "3,12"},
        {anomalias, "10, 'CAM', 0, 0, 'B'", "40"},
        {anomalias, "10, 'SAN', 0, 0, 'A'", "40"},
        {anomalias, "11, 'CAM', 0, 0, 'A'", QVariant()},
        {anomalias, "10, NULL, 0, 0, 'A'", QVariant()},
        {pecuarista, "5", "João Araújo"},
        {propriedade, "5", "Fazenda Boa Esperança"},
        {pecuarista, "6", QVariant()},
        {propriedade, "99", QVariant()},
        {pecuarista, "-1", QVariant()},
    };
    return cases;
}

} // namespace r08::testing
