#pragma once

#include <QString>
#include <QStringList>

namespace r08 {

// The settings text a host hands to DBSyncXE, split into lines at CR, LF or
// CR LF; a line break at the very end adds no empty line.
QStringList splitSettingsLines(const QString& text);

// The value of `key` in name=value lines: names compare without regard to case,
// neither part is trimmed, the first line with the name counts, and a missing
// key gives an empty value.
QString settingValue(const QStringList& lines, const QString& key);

struct ConnectionSettings {
    QString serverName;
    QString userName;
    QString password;
    QString defaultCompany;
};

ConnectionSettings parseConnectionSettings(const QString& text);

} // namespace r08
