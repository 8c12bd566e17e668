/*
 * Hands attach and the schema names to the data layer's hook.
 */
#include "platform/data/EmbeddedDatabase.h"
#include "platform/server/EmbeddedServer.h"

namespace r08::platform::server {

void install()
{
    platform::data::setEmbeddedDatabaseServer({&attach, schemaNames()});
}

} // namespace r08::platform::server
