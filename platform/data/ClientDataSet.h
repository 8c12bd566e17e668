#pragma once

#include "platform/data/RowSet.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace r08::platform::data {

class ClientDataSet;
class Query;

// A value as a grid or a caption shows it: "" for NULL, numbers with the
// locale's decimal separator, dates as dd/MM/yyyy (with HH:mm:ss when not midnight).
QString valueText(const QVariant& value);

// A field of a client data set: a column reference that reads the data set's
// current row each time it is asked. Resolve it once, read it per row.
class Field {
public:
    Field() = default;
    Field(const ClientDataSet* dataSet, int column) : m_dataSet(dataSet), m_column(column) {}

    bool isValid() const;
    int index() const { return m_column; }
    QString name() const;
    DataType dataType() const;

    QVariant value() const; // null QVariant on an empty data set
    bool isNull() const;
    QString asString() const; // "" for NULL; dates as dd/MM/yyyy[ HH:mm:ss]
    int asInteger() const;
    qint64 asLargeInt() const;
    double asFloat() const;
    bool asBoolean() const;
    QDateTime asDateTime() const;
    QDate asDate() const;

private:
    const ClientDataSet* m_dataSet = nullptr;
    int m_column = -1;
};

// All rows of a result held in memory, with a cursor over the visible rows.
// Index fields sort the rows (stable, NULLs first). A master link shows only
// the rows whose link fields equal the master's current row and follows the
// master's cursor. Local edits change the rows in memory only.
class ClientDataSet : public QObject {
    Q_OBJECT
public:
    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    void setProvider(Query* provider);
    Query* provider() const { return m_provider; }

    // Closes, runs the provider and holds all its rows. Without a provider,
    // opens the rows given by setRows.
    void open();
    void close();
    bool isOpen() const { return m_open; }
    // Replaces the data and opens it.
    void setRows(RowSet rows);
    const RowSet& data() const { return m_data; }

    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    void first();
    void next();
    void prior();
    void last();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const; // 1-based, 0 when empty
    void setRecNo(int recNo);

    int fieldCount() const { return int(m_data.columns.size()); }
    QStringList fieldNames() const;
    int fieldIndex(const QString& name) const; // case-insensitive, -1 when absent
    Field fieldByName(const QString& name) const; // throws "Field 'X' not found"
    Field field(int index) const { return Field(this, index); }
    // A visible row's value without moving the cursor (row 0-based).
    const QVariant& value(int row, int column) const;
    QVariant currentValue(int column) const;
    // A local edit of a visible row (0-based) without moving the cursor.
    void setValue(int row, int column, const QVariant& value);

    // "A;B;C"; empty keeps the provider's order.
    void setIndexFieldNames(const QString& names);
    QString indexFieldNames() const { return m_indexFieldNames; }

    // Links to a master: "FIELD1;FIELD2" name the master's fields, matched with
    // the first index fields of this data set (or fields of the same names when
    // there are fewer index fields). nullptr unlinks.
    void setMasterSource(ClientDataSet* master, const QString& masterFields);
    ClientDataSet* masterSource() const { return m_master; }
    QString masterFields() const { return m_masterFields.join(QLatin1Char(';')); }

    // Local edits of the current row. setFieldValue starts an edit when none is
    // open; post keeps the changes, cancel drops them.
    void edit();
    void setFieldValue(const QString& name, const QVariant& value);
    void setFieldValue(int column, const QVariant& value);
    void post();
    void cancel();
    bool isEditing() const { return m_editing; }

signals:
    void opened();
    void closed();
    void cursorMoved();
    // The visible rows are about to change / have changed (open, close, index,
    // master move, a post that moved a row).
    void rowsAboutToChange();
    void rowsChanged();
    // A posted edit changed the visible row (0-based) in place.
    void dataChanged(int row);

private:
    friend class Field;
    int dataRow(int visibleRow) const { return m_order[size_t(m_lo + visibleRow)]; }
    void rebuildOrder();
    void rebuildOrderFromScratch();
    void applyMasterRange();
    void onMasterMoved();
    void setCursor(int visibleRow);
    void postRow(int dataRow, const QVariantList& values, const QList<int>& changed);
    void resetRows(); // recompute the visible rows and put the cursor on the first
    QList<int> resolveFields(const QStringList& names) const;

    Query* m_provider = nullptr;
    RowSet m_data;
    bool m_open = false;
    QString m_indexFieldNames;
    QList<int> m_indexColumns;
    QList<int> m_linkColumns;       // in this data set
    QList<int> m_sortColumns;       // link columns, then index columns
    std::vector<int> m_order;       // data rows in sort order
    // The rows last sorted, shared, with their order: kept while unchanged.
    QList<QVariantList> m_sortedRows;
    QList<int> m_sortedBy;
    std::vector<int> m_sortedOrder;
    int m_lo = 0, m_hi = 0;         // visible range in m_order
    int m_cursor = 0;               // visible row, 0-based
    bool m_eof = true, m_bof = true;
    QPointer<ClientDataSet> m_master;
    QStringList m_masterFields;
    QList<QMetaObject::Connection> m_masterConnections;
    bool m_editing = false;
    QVariantList m_editBuffer;
};

} // namespace r08::platform::data
