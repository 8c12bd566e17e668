#include "platform/data/EmbeddedDatabase.h"
#include "platform/server/EmbeddedServer.h"

namespace r08::server {

void install()
{
    data::setEmbeddedDatabaseServer({&attach, schemaNames()});
}

} // namespace r08::server
