/*
 * Chooses the database backend from the form of the server name, and keeps the one PostgreSQL
 * deployment record the process shares.
 */
#include "platform/data/Backend.h"

#include "platform/data/Backends_p.h"
#include "platform/data/PostgresUrl.h"

namespace r08::platform::data {

std::unique_ptr<Backend> makeBackend(const QString& database)
{
    const QString name = database.trimmed();
    if (name.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        return std::make_unique<detail::EmbeddedBackend>();
    if (PostgresUrl::matches(name))
        return std::make_unique<detail::PostgresBackend>();
    return std::make_unique<detail::OracleBackend>();
}

namespace {

PostgresDeployment& deployment()
{
    // Created on first use, so it exists however early it is registered or read; until something
    // is registered, its fields are empty.
    static PostgresDeployment registered;
    return registered;
}

} // namespace

void setPostgresDeployment(PostgresDeployment value)
{
    deployment() = std::move(value);
}

const PostgresDeployment& postgresDeployment()
{
    return deployment();
}

} // namespace r08::platform::data
