#pragma once

#include "platform/data/DataType.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace r08::platform::data {

// One named parameter of a statement. A name that occurs several times in the
// text is one parameter: its value is sent for every occurrence.
class Param {
public:
    Param() = default;
    explicit Param(const QString& name) : m_name(name) {}

    const QString& name() const { return m_name; }
    DataType dataType() const { return m_type; }
    const QVariant& value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }

    void setInteger(int value);
    void setLargeInt(qint64 value);
    void setFloat(double value);
    void setCurrency(double value);
    void setString(const QString& value);
    void setDate(const QDate& value);
    void setDateTime(const QDateTime& value);
    void setBlob(const QByteArray& value);
    void setBoolean(bool value);
    // Sets the type from the variant's own type (int, double, QString, ...).
    void setValue(const QVariant& value);
    // A NULL of the given type.
    void clear(DataType type = DataType::Unknown);

private:
    QString m_name;
    DataType m_type = DataType::Unknown;
    QVariant m_value;
};

// The parameters of a statement, in order of first occurrence in its text.
class Params {
public:
    // Names of ":name" placeholders outside string literals, quoted names and
    // comments, in order of occurrence, repeats included.
    static QStringList placeholderNames(const QString& sql);

    // Rebuilds the list from a new text; values of names that remain are kept.
    void rebuild(const QString& sql);

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    Param& at(int index) { return m_items[index]; }
    const Param& at(int index) const { return m_items[index]; }

    // Case-insensitive. findParam returns nullptr when absent; paramByName throws
    // r08::Error naming the parameter.
    Param* findParam(const QString& name);
    const Param* findParam(const QString& name) const;
    Param& paramByName(const QString& name);
    const Param& paramByName(const QString& name) const;

private:
    QList<Param> m_items;
};

} // namespace r08::platform::data
