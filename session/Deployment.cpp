#include "session/Deployment.h"

#include "platform/data/Backend.h"
#include "platform/data/Query.h"

namespace r08::session {

void install()
{
    platform::data::PostgresDeployment deployment;
    deployment.schemaNames = {QStringLiteral("VORNA"), QStringLiteral("VORNA_PEC"), QStringLiteral("VORNA_PCP"),
                              QStringLiteral("VORNA_MAT"), QStringLiteral("VORNA_FIS")};
    deployment.routineSchema = QStringLiteral("VORNA");
    // The per-record lists the report reads for every side.
    deployment.rowSourceRoutines = {QStringLiteral("PKG_DESTINO_ABATE_CONCATENA_DESTINO_CAMARA"),
                                    QStringLiteral("PKG_HISTORICO_ANOMALIA_CONCATENA_ANOMALIAS_PONTO_CTRL")};
    // The role step's second half: made by this version of the server script.
    deployment.objectsProbe = QStringLiteral("SELECT pg_catalog.to_regproc('vorna.papel_provar') IS NOT NULL");
    deployment.missingObjects =
        QStringLiteral("O banco de dados \"%1\" não tem os objetos do módulo R08 (ou os tem de uma versão anterior): "
                       "aplique-os com \"r08 init-db %1\" (ou o script postgresql/r08_server_objects.sql).");
    platform::data::setPostgresDeployment(std::move(deployment));
    // The lists a run stages for its statements (AddInClause).
    platform::data::setStagingTable({"CLAUSULA_IN", "CHAVE",
                                     QStringLiteral("SELECT CHAVE, NUMERO, DATA, CARACTER FROM VORNA.CLAUSULA_IN "
                                                    "WHERE %1 ORDER BY 1, 2, 3, 4"),
                                     QStringLiteral("INSERT INTO VORNA.CLAUSULA_IN (CHAVE, NUMERO, DATA, CARACTER) "
                                                    "VALUES (:CHAVE, :NUMERO, :DATA, :CARACTER)")});
}

} // namespace r08::session
