#pragma once

#include <QDir>
#include <QString>

namespace r08::testing {

// Where a test leaves a picture for a person to look at: a folder of the
// system's temporary folder, never the build or the source tree.
inline QString pictureForALook(const QString& name)
{
    const QString dir = QDir::temp().filePath(QStringLiteral("r08-test-pictures"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

} // namespace r08::testing
