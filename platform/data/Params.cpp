/*
 * Keeps a statement's named parameters in step with its text and holds the typed values bound to
 * them. A new text goes through the SQL lexer, its placeholders are reduced to one entry per name,
 * and entries already known carry their type and value over. Lookups ignore case and hand out
 * pointers or references into the list itself, so none of them may be kept across a rebuild, which
 * replaces that list.
 */
#include "platform/data/Params.h"

#include "platform/Error.h"
#include "platform/data/SqlLexer_p.h"

namespace r08::platform::data {

void Param::setInteger(int value) { m_type = DataType::Integer; m_value = value; }
void Param::setLargeInt(qint64 value) { m_type = DataType::LargeInt; m_value = qlonglong(value); }
void Param::setFloat(double value) { m_type = DataType::Float; m_value = value; }
// Held as a double just like a Float; only the type tag tells the two apart.
void Param::setCurrency(double value) { m_type = DataType::Currency; m_value = value; }
void Param::setString(const QString& value) { m_type = DataType::String; m_value = value; }
void Param::setDate(const QDate& value) { m_type = DataType::Date; m_value = value; }
void Param::setDateTime(const QDateTime& value) { m_type = DataType::DateTime; m_value = value; }
void Param::setBlob(const QByteArray& value) { m_type = DataType::Blob; m_value = value; }
void Param::setBoolean(bool value) { m_type = DataType::Boolean; m_value = value; }

void Param::setValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool: setBoolean(value.toBool()); return;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: setInteger(value.toInt()); return;
    // Unsigned int goes to the 64-bit type because its upper half does not fit an int: 3000000000
    // is above 2147483647.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: setLargeInt(value.toLongLong()); return;
    case QMetaType::Float:
    case QMetaType::Double: setFloat(value.toDouble()); return;
    case QMetaType::QDate: setDate(value.toDate()); return;
    case QMetaType::QDateTime: setDateTime(value.toDateTime()); return;
    case QMetaType::QByteArray: setBlob(value.toByteArray()); return;
    // An invalid variant carries no type, so the parameter becomes NULL and keeps the type it had.
    case QMetaType::UnknownType: clear(); return;
    // Strings land here, and so does a type without a case above, which is stored as its text
    // form.
    default: setString(value.toString()); return;
    }
}

void Param::clear(DataType type)
{
    // Without an argument the earlier type survives: after setInteger(5), clear() leaves a NULL
    // that is still an Integer.
    if (type != DataType::Unknown)
        m_type = type;
    m_value = QVariant();
}

QStringList Params::placeholderNames(const QString& sql)
{
    QStringList names;
    for (const auto& token : detail::tokenizeSql(sql)) {
        if (token.kind == detail::SqlToken::Placeholder)
            names.append(detail::placeholderName(sql, token));
    }
    return names;
}

void Params::rebuild(const QString& sql)
{
    // Built aside because findParam below still searches the old m_items. A text with :A, :b and
    // :a gives two entries, A and b, in that order.
    QList<Param> items;
    for (const QString& name : placeholderNames(sql)) {
        bool seen = false;
        for (const Param& p : items) {
            if (p.name().compare(name, Qt::CaseInsensitive) == 0) {
                seen = true;
                break;
            }
        }
        if (seen)
            continue;
        // The copy keeps the old entry's spelling of the name, even if the new text writes it in
        // another case.
        if (const Param* old = findParam(name))
            items.append(*old);
        else
            items.append(Param(name));
    }
    // Parameters the new text no longer mentions are dropped here together with their values.
    m_items = std::move(items);
}

Param* Params::findParam(const QString& name)
{
    for (Param& p : m_items) {
        if (p.name().compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    }
    return nullptr;
}

const Param* Params::findParam(const QString& name) const
{
    return const_cast<Params*>(this)->findParam(name);
}

Param& Params::paramByName(const QString& name)
{
    if (Param* p = findParam(name))
        return *p;
    throw Error(QStringLiteral("Parameter '%1' not found").arg(name));
}

const Param& Params::paramByName(const QString& name) const
{
    return const_cast<Params*>(this)->paramByName(name);
}

} // namespace r08::platform::data
