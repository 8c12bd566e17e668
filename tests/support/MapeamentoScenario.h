/*
 * Fills a fixture database with two companies whose settings differ, and offers helpers that add
 * lots, carcasses and anomalies to it. The constructor writes the fixed part: companies, lines,
 * purchase orders, destinations, classifications, reasons, chambers and three lots. Tests then add
 * carcasses, which point to a lot, and anomalies, which point to a carcass. A lot names no company
 * itself but reaches one through its order, whereas a carcass carries its own company code, so the
 * caller must keep the two in agreement.
 */
#pragma once

// A small database for the report's tests.

#include "tests/support/Fixture.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace r08::testing {

// Two companies on one database: company 1 classifies the bands separately
// (line 10), company 2 does not (line 20). Chambers: 1, 2 and 10 are active
// cooling chambers, 3 is inactive, 4 is of another kind. Each chamber's storage
// address has the id 1000 + the chamber id.
struct Scenario {
    // Lots and carcasses share this date, so a report asked for the day finds everything the
    // helpers add.
    static inline const QDate kDay = QDate(2026, 3, 2);

    r08::testing::FixtureBuilder db;

    Scenario()
    {
        db.allowCompany(1).allowCompany(2);
        db.insert("EMPRESA", {{"CODIGO_EMPRESA", 1}, {"SIF", "111"}, {"CIDADE", "Lins"}, {"UF", "SP"}})
            .insert("EMPRESA", {{"CODIGO_EMPRESA", 2}, {"SIF", "222"}, {"CIDADE", "Bagé"}, {"UF", "RS"}})
            .insert("PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"UTILIZA_DESCLASSIFICACAO_BANDA", 1}})
            .insert("PARAMETROS", {{"CODIGO_EMPRESA", 2}, {"UTILIZA_DESCLASSIFICACAO_BANDA", 0}})
            .insert("LINHA_PRODUCAO", {{"ID_LINHA_PRODUCAO", 10}, {"CODIGO_EMPRESA", 1}, {"DESCRICAO", "Bovinos"},
                                       {"ATIVA", 1}, {"TIPO_PROCESSO", "M"}})
            .insert("LINHA_PRODUCAO", {{"ID_LINHA_PRODUCAO", 20}, {"CODIGO_EMPRESA", 2}, {"DESCRICAO", "Abate"},
                                       {"ATIVA", 1}, {"TIPO_PROCESSO", "M"}, {"SIF", "999"},
                                       {"LOCAL_PRODUCAO", "Bagé-RS"}})
            .insert("ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 900}, {"CODIGO_EMPRESA", 1}, {"ID_LINHA_PRODUCAO", 10}})
            .insert("ORDEM_COMPRA_GADO", {{"ID_ORDEM_COMPRA_GADO", 901}, {"CODIGO_EMPRESA", 2}, {"ID_LINHA_PRODUCAO", 20}})
            .insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 1}, {"SIGLA", "EU"}, {"DESCRICAO", "União Europeia"},
                                      {"TIPO_DESTINO", "P"}, {"PRIORIDADE", 1}, {"LIMITE_PH", 5.8}})
            .insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 2}, {"SIGLA", "CHI"}, {"DESCRICAO", "China"},
                                      {"TIPO_DESTINO", "P"}, {"PRIORIDADE", 2}, {"LIMITE_PH", 6.0}})
            .insert("DESTINO_ABATE", {{"ID_DESTINO_ABATE", 3}, {"SIGLA", "MI"}, {"DESCRICAO", "Mercado Interno"},
                                      {"TIPO_DESTINO", "P"}, {"PRIORIDADE", 3}})
            .insert("TIPIFICACAO_GADO", {{"ID_TIPIFICACAO_GADO", 1}, {"GRAXARIA", 0}})
            .insert("TIPIFICACAO_GADO", {{"ID_TIPIFICACAO_GADO", 2}, {"GRAXARIA", 1},
                                         {"MOTIVO_DESCLASSIFICACAO", QString(120, u'G')}})
            .insert("PONTO_CONTROLE", {{"PONTO_CONTROLE", "CAM"}, {"ORDEM", 5}})
            .insert("PONTO_CONTROLE", {{"PONTO_CONTROLE", "EXP"}, {"ORDEM", 8}})
            .insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 1}, {"CODIGO", 11}, {"SIGLA", "HEM"},
                                                {"DESCRICAO", "Hematoma"}})
            .insert("MOTIVO_DESCLASSIFICACAO", {{"ID_MOTIVO_DESCLASSIFICACAO", 2}, {"CODIGO", 7}, {"SIGLA", "CON"},
                                                {"DESCRICAO", "Contusão"}});
        for (int id : {101, 102, 103, 104, 110}) {
            // The id and the visible number differ: id 101 is chamber 1 and id 110 is chamber 10.
            // Its storage address is counted from the id, so chamber 1 is stored at address 1101.
            // Helpers take the id, never the number.
            const int number = id == 110 ? 10 : id - 100;
            db.insert("CAMARA", {{"ID_CAMARA", id}, {"CODIGO_CAMARA", number}, {"NUMERO_CAMARA", number},
                                 {"DESCRICAO", QString("Câmara %1").arg(number)}, {"ATIVO", id == 103 ? 0 : 1},
                                 {"TIPO_CAMARA", id == 104 ? "S" : "C"}});
            db.insert("ENDERECO_ALMOXARIFADO", {{"ID_ENDERECO_ALMOXARIFADO", 1000 + id}, {"ID_CAMARA", id}});
        }
        // Order 900 belongs to company 1 and order 901 to company 2. Company 1 thus starts with
        // lot sequences 1 (EU) and 2 (CHI), and company 2 with sequence 7 (MI).
        lot(500, 900, 1, 1);
        lot(501, 900, 2, 2);
        lot(600, 901, 7, 3);
    }

    void lot(int id, int order, int sequence, int destination)
    {
        db.insert("LOTE_ABATE", {{"ID_LOTE_ABATE", id}, {"ID_ORDEM_COMPRA_GADO", order}, {"SEQUENCIA", sequence},
                                 {"DATA", kDay}, {"ID_DESTINO_ABATE", destination}});
    }

    // Company 1's lot number `number`, made by the test (id 510 + number, EU).
    void companyLot(int number) { lot(510 + number, 900, number, 1); }

    // A carcass of company 1 with both bands in one chamber (id), in a lot made
    // by companyLot; typeA 2 sends band A to the rendering plant.
    void carcassInLot(int id, int lotNumber, int sequence, int chamber, int typeA = 1)
    {
        // Lot number 3 means lot id 513, the same sum companyLot uses; a change to one must be
        // made in the other. Band B keeps classification 1 even when typeA is 2, so the two bands
        // can differ.
        carcass(id, 510 + lotNumber, 1, sequence, chamber, chamber, typeA);
    }

    // A carcass record with its band-A and band-B storage (chamber ids; 0 = none).
    void carcass(int id, int lotId, int company, int sequence, int chamberA, int chamberB, int typeA = 1,
                 int typeB = 1)
    {
        // Chamber 101 becomes address 1101, while 0 becomes a null QVariant and so NULL, meaning
        // the band is not stored. The ear tag is made from the id, so record 7 shows as BR7.
        db.insert("REGISTRO_ABATE",
                  {{"ID_REGISTRO_ABATE", id}, {"CODIGO_EMPRESA", company}, {"ID_LOTE_ABATE", lotId},
                   {"DATA_ABATE", kDay}, {"SEQUENCIA_ABATE", sequence}, {"NUMERO_BRINCO", QString("BR%1").arg(id)},
                   {"RESULTADO_CLASSIFICACAO", "OK"}, {"ID_TIPIFICACAO", typeA}, {"ID_TIPIFICACAO_B", typeB},
                   {"ID_ENDERECO_ALMOXARIFADO", chamberA ? QVariant(1000 + chamberA) : QVariant()},
                   {"ID_ENDERECO_ALMOXARIFADO_B", chamberB ? QVariant(1000 + chamberB) : QVariant()}});
    }

    // The carcass row itself keeps its result "OK"; the anomaly is a separate row, and several may
    // be added for one record. The default reason is 1, HEM.
    void anomaly(int record, const char* band, const char* point, int reason = 1, const char* result = "NR")
    {
        db.insert("HISTORICO_ANOMALIA", {{"ID_REGISTRO_ABATE", record}, {"BANDA", band}, {"PONTO_CONTROLE", point},
                                         {"RESULTADO_CLASSIFICACAO", result},
                                         {"ID_MOTIVO_DESCLASSIFICACAO", reason}});
    }
};

} // namespace r08::testing
