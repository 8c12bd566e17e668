/*
 * Holds the tool's two output streams, each built on first use.
 */
#include "tools/Command.h"

namespace r08::tools {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace r08::tools
