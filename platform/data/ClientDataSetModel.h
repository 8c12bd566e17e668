#pragma once

#include "platform/data/ClientDataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

namespace r08::platform::data {

// A grid's view of a client data set's visible rows. One column may be a check
// column over a field holding 1/0 (or true/false); ticking writes the field
// through a local edit.
class ClientDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ClientDataSetModel(ClientDataSet* dataSet, QObject* parent = nullptr);

    ClientDataSet* dataSet() const { return m_dataSet; }
    // The fields shown, in order; empty shows every field.
    void setColumns(const QStringList& fieldNames);
    void setCheckField(const QString& fieldName);
    QString checkField() const { return m_checkField; }
    int fieldOfColumn(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

private:
    void resolve();

    QPointer<ClientDataSet> m_dataSet;
    QStringList m_columnNames;
    QList<int> m_fields;
    QStringList m_titles;
    QStringList m_titleSources; // the field names the titles came from
    QString m_checkField;
    int m_checkColumn = -1;
};

} // namespace r08::platform::data
