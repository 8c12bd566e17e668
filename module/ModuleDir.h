#pragma once

#include <QString>

namespace r08::module {

// The folder of the file this code was loaded from (the shared library, or the
// program when linked statically).
QString libraryDir();

} // namespace r08::module
