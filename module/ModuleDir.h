#pragma once

#include <QString>

namespace r08::module {

// The folder of the file this code was loaded from (the shared library, or the
// program when linked statically).
QString libraryDir();

// The report's fonts from a "fonts" folder in `dir`, where the Windows folder
// a plant copies keeps them: the pages' metrics must not depend on the fonts a
// desktop has installed (Linux gets them from the system's packages). Adds
// them once per process; needs the application object. Returns how many it
// added.
int addBundledFonts(const QString& dir);

// Throws r08::Error naming what is missing when a face the pages are laid out
// with (Liberation Sans, Serif and Mono) is neither installed nor in `dir`'s
// "fonts" folder: a report laid out in a stand-in would not be this report
// (and Qt's font engine on Windows may fail on a stand-in's tables).
void requireReportFonts(const QString& dir);

} // namespace r08::module
