#pragma once

#include <QString>
#include <QStringList>

namespace r08::reports {

// Splits a comma list as the legends read it: items separated by commas and by
// runs of blanks or control characters; an item that starts with a double quote
// runs to the matching quote (a doubled quote inside stands for one); empty
// items carry nothing.
QStringList splitLegendItems(const QString& text);

} // namespace r08::reports
