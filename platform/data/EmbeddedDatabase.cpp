/*
 * Holds the process's single embedded server in a function-local static: the setter replaces it,
 * and the getter throws until one with an attach function has been stored.
 */
#include "platform/data/EmbeddedDatabase.h"

#include "platform/Error.h"

#include <optional>

namespace r08::platform::data {

namespace {

std::optional<EmbeddedDatabaseServer>& registered()
{
    static std::optional<EmbeddedDatabaseServer> server;
    return server;
}

} // namespace

void setEmbeddedDatabaseServer(EmbeddedDatabaseServer server)
{
    registered() = std::move(server);
}

const EmbeddedDatabaseServer& embeddedDatabaseServer()
{
    if (!registered() || !registered()->attach)
        throw Error(QStringLiteral("O banco de dados embutido não está disponível neste programa."));
    return *registered();
}

} // namespace r08::platform::data
