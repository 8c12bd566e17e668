#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace r08::tools {

// The largest settings file read: a settings text is a few short lines, and a
// device such as /dev/zero would otherwise be read until memory runs out.
inline constexpr qint64 kMaxSettingsBytes = 64 * 1024;

// The contents of a settings file: a regular file (a link to one will do) of at
// most kMaxSettingsBytes. Throws r08::Error.
QByteArray readSettingsFile(const QString& path);

// Checked before a report is run, so that a bad target costs no run and never
// takes an input's place: the folder exists and takes new files, and the
// target, when it exists, is a regular file (a link to one will do) and not the
// same file, by device and inode, as any of `inputs`. Throws r08::Error.
void checkOutputFile(const QString& target, const QStringList& inputs);

// The files a database named in the settings consists of ("sqlite:<path>":
// the file and the journal files beside it); none for a server.
QStringList databaseFiles(const QString& serverName);

} // namespace r08::tools
