/*
 * Presents a ClientDataSet as a table for Qt views without copying its values. m_fields maps each
 * table column to a field number, and resolve() rebuilds that map whenever the data set or the
 * column choice changes. Cells are read straight from the data set's visible rows. The one thing a
 * view can write to a cell is a tick in the check column, which goes back through setValue.
 */
#include "platform/data/ClientDataSetModel.h"

#include "platform/data/ClientDataSet.h"

namespace r08::platform::data {

ClientDataSetModel::ClientDataSetModel(ClientDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), m_dataSet(dataSet)
{
    if (!dataSet)
        return;
    // The data set's signal pair becomes one model reset. The columns are resolved inside it, so
    // views find the new column count when the reset ends.
    connect(dataSet, &ClientDataSet::rowsAboutToChange, this, [this] { beginResetModel(); });
    connect(dataSet, &ClientDataSet::rowsChanged, this, [this] {
        resolve();
        endResetModel();
    });
    connect(dataSet, &ClientDataSet::dataChanged, this, [this](int row) {
        emit QAbstractTableModel::dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    // Without fields the table has no columns left, so views stop asking for cells.
    connect(dataSet, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_fields.clear();
        endResetModel();
    });
    // The data set may already be open, in which case no signal would come to fill the columns.
    resolve();
}

void ClientDataSetModel::setColumns(const QStringList& fieldNames)
{
    beginResetModel();
    m_columnNames = fieldNames;
    // Drops titles set by hand too: resolve() grows the list again with null titles and fills each
    // from its column's name.
    m_titles.clear();
    resolve();
    endResetModel();
}

void ClientDataSetModel::setCheckField(const QString& fieldName)
{
    beginResetModel();
    m_checkField = fieldName;
    resolve();
    endResetModel();
}

void ClientDataSetModel::resolve()
{
    m_fields.clear();
    m_checkColumn = -1;
    if (!m_dataSet)
        return;
    // Without chosen names, every field of the data set gets a column.
    if (m_columnNames.isEmpty()) {
        for (int i = 0; i < m_dataSet->fieldCount(); ++i)
            m_fields.append(i);
    } else {
        for (const QString& name : std::as_const(m_columnNames))
            m_fields.append(m_dataSet->fieldIndex(name)); // -1 shows an empty column
    }
    if (!m_checkField.isEmpty()) {
        const int f = m_dataSet->fieldIndex(m_checkField);
        // Turns the field number into a table column: with m_fields {4, 2}, check field 2 is
        // column 1. A check field that is not among the shown columns gives -1 and no check boxes.
        m_checkColumn = f < 0 ? -1 : int(m_fields.indexOf(f));
    }
    // A title follows its column's name until it is set by hand; a column
    // that now shows another field (another result) takes that field's name.
    m_titles.resize(m_fields.size());
    m_titleSources.resize(m_fields.size());
    for (qsizetype c = 0; c < m_fields.size(); ++c) {
        const int f = m_fields.at(c);
        // A name the data set lacks still heads its empty column.
        const QString source = f >= 0 ? m_dataSet->data().columns.at(f).name : m_columnNames.value(c);
        // A title typed over PRICE survives a reload as long as the column shows PRICE; once it
        // shows QTY, the title becomes QTY.
        if (m_titleSources.at(c) != source || m_titles.at(c).isNull()) {
            m_titleSources[c] = source;
            m_titles[c] = source;
        }
    }
}

// Gives -1 for a column outside the map as well as for a name that was not found.
int ClientDataSetModel::fieldOfColumn(int column) const { return m_fields.value(column, -1); }

int ClientDataSetModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, so a valid parent has no rows; Qt asks this of table models.
    return parent.isValid() || !m_dataSet ? 0 : m_dataSet->recordCount();
}

int ClientDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

namespace {

bool isTicked(const QVariant& v)
{
    if (v.isNull())
        return false;
    // Text ticks the box when it is exactly 1 after trimming; numbers do so with any value but
    // zero.
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed() == QLatin1String("1");
    return v.toDouble() != 0.0;
}

} // namespace

QVariant ClientDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataSet || !index.isValid())
        return {};
    const int field = fieldOfColumn(index.column());
    if (field < 0)
        return {};
    const QVariant& v = m_dataSet->value(index.row(), field);
    if (index.column() == m_checkColumn) {
        if (role == Qt::CheckStateRole)
            return isTicked(v) ? Qt::Checked : Qt::Unchecked;
        // No text is given for the check column, so the stored 1 or 0 is not drawn beside the box.
        return {};
    }
    switch (role) {
    case Qt::DisplayRole: return valueText(v);
    case Qt::EditRole: return v;
    case Qt::TextAlignmentRole: {
        const int t = v.typeId();
        // Decided per cell from the value's type, so one column can mix both alignments.
        const bool number = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default: return {};
    }
}

bool ClientDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Without a check column m_checkColumn is -1, which no valid index matches, so the table is
    // read-only.
    if (!m_dataSet || !index.isValid() || index.column() != m_checkColumn || role != Qt::CheckStateRole)
        return false;
    const int field = fieldOfColumn(index.column());
    const bool ticked = value.toInt() == Qt::Checked;
    const QVariant old = m_dataSet->value(index.row(), field);
    // Keep the field's own kind of value.
    QVariant stored;
    // Keeping the type lets sorting go on comparing like with like. A NULL without a type becomes
    // the number 1 or 0.
    if (old.typeId() == QMetaType::Bool)
        stored = ticked;
    else if (old.typeId() == QMetaType::QString)
        stored = ticked ? QStringLiteral("1") : QStringLiteral("0");
    else if (old.typeId() == QMetaType::Double)
        stored = ticked ? 1.0 : 0.0;
    else
        stored = ticked ? 1 : 0;
    // When this stores the row, the data set's signals reach the views through the constructor's
    // connections. A tick in a sort column can move the row and reset the model.
    m_dataSet->setValue(index.row(), field, stored);
    return true;
}

Qt::ItemFlags ClientDataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Checkable but not editable: a click toggles the box and no cell opens an editor.
    if (index.column() == m_checkColumn)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ClientDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers are left to Qt, which numbers them from 1.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_titles.value(section);
}

bool ClientDataSetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Both roles are accepted because Qt's default for setting is EditRole while headerData
    // answers DisplayRole.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_titles.size()
        || (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_titles[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

} // namespace r08::platform::data
