/*
 * Gives the tests the cluster's state folder from a build-time macro.
 */
#include "tests/postgres/PostgresServer.h"

QString r08::testing::clusterStateDir()
{
    return QStringLiteral(R08_PG_STATE);
}
