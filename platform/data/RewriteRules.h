#pragma once

#include <QLatin1String>
#include <QList>
#include <QStringList>

#include <utility>

namespace r08::platform::data::detail {

// What a dialect changes of Oracle's words, as a table.
struct RewriteRules {
    QStringList schemas; // upper case: the prefixes that name the production server's objects
    // Words standing alone (neither called nor qualified): SYSDATE, USER.
    QList<std::pair<QLatin1String, QLatin1String>> values;
    // Words called as functions, under another name: NVL.
    QList<std::pair<QLatin1String, QLatin1String>> calls;
};

} // namespace r08::platform::data::detail
