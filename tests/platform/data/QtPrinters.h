/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they must stay in the
 * global namespace, where the Qt types live.
 */
#pragma once

#include <QDateTime>
#include <QDebug>
#include <QString>
#include <QVariant>
#include <ostream>

// Readable failure output for Qt values.
inline void PrintTo(const QString& value, std::ostream* os) { *os << '"' << value.toStdString() << '"'; }

inline void PrintTo(const QVariant& value, std::ostream* os)
{
    QString text;
    // The temporary QDebug ends with this statement, so text is complete before it is read.
    QDebug(&text) << value;
    *os << text.toStdString();
}

inline void PrintTo(const QDateTime& value, std::ostream* os)
{
    *os << value.toString(Qt::ISODate).toStdString();
}
