/*
 * Gives GoogleTest overloads it finds by argument type, so they stay in the global namespace
 * beside the Qt classes and must be included before the assertions that print them.
 */
#pragma once

// Readable Qt values in test failure messages.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QStringList& value, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < value.size(); ++i)
        *os << (i ? ", \"" : "\"") << value.at(i).toStdString() << '"';
    *os << '}';
}

inline void PrintTo(const QDate& value, std::ostream* os)
{
    *os << (value.isValid() ? value.toString(Qt::ISODate).toStdString() : std::string("(no date)"));
}

// The type name tells an int 1 from a string "1".
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << value.typeName() << '(' << value.toString().toStdString() << ')';
}
