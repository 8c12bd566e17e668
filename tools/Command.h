#pragma once

#include <QStringList>
#include <QTextStream>

namespace r08::tools {

// One sub-command of the r08 tool. run() receives the arguments after the
// sub-command name and returns the process exit code; it may throw r08::Error.
struct Command {
    const char* name;
    const char* summary;
    int (*run)(const QStringList& arguments);
};

QTextStream& out();
QTextStream& err();

// Exit codes shared by the sub-commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

int initDb(const QStringList& arguments);
int demoDb(const QStringList& arguments);
int exportReport(const QStringList& arguments);

} // namespace r08::tools
