#pragma once

#include "platform/server/PasswordHash.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

namespace r08::platform::server {

// The demo login. Its password is public on purpose: the demo file holds
// invented data only.
inline const QString kDemoUser = QStringLiteral("DEMO");
inline const QString kDemoPassword = QStringLiteral("demo");
// Used when neither the caller nor R08_ROLE_PASSWORD gives a role password.
inline const QString kDemoRolePassword = QStringLiteral("DEMO0ROLE0PASSWORD0R08000000X");

// Bounds of a demo: a year of the busiest plant's days, well beyond any test or
// benchmark, and far from filling a disk by a typo.
inline constexpr int kMaxDemoDays = 366;
inline constexpr int kMaxDemoAnimalsPerDay = 50000;

struct DemoOptions {
    quint32 seed = 1;
    int days = 5;
    int animalsPerDay = 300;
    QDate firstDay = QDate(2026, 3, 2);
    QString rolePassword = kDemoRolePassword;
    int hashIterations = kDefaultHashIterations;
    bool overwrite = false;
    // Asked between animals; true stops the work and removes the work files.
    std::function<bool()> interrupted;
};

struct DemoSummary {
    QList<QDate> days;
    int records = 0;
    QDate busiestDay;          // the day with most slaughter records
    int busiestDayRecords = 0;
    qint64 busiestLine = 0;    // the line with most records on that day
    int busiestLineRecords = 0;
};

// Writes a realistic demo database: two companies (the first classifies
// half-carcasses separately), lines, cooling chambers, slaughter days with
// lots, animals, classifications, destinations and anomalies. The same
// options always give the same rows (password hashes apart, they are salted).
// Throws r08::Error; the file appears complete or not at all.
DemoSummary createDemoDatabase(const QString& path, const DemoOptions& options);

} // namespace r08::platform::server
