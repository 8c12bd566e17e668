/*
 * Presents a client data set to the report engine by forwarding cursor calls and turning record
 * numbers that start at 1 into positions that start at 0. Column lookups are cached until the data
 * set opens or closes.
 */
#include "reports/ClientDataSetPipeline.h"

#include "platform/data/ClientDataSet.h"

#include <algorithm>

namespace r08::reports {

ClientDataSetPipeline::ClientDataSetPipeline(platform::data::ClientDataSet& dataSet)
    : m_dataSet(dataSet)
{
    m_opened = QObject::connect(&dataSet, &platform::data::ClientDataSet::opened, [this] { m_columns.clear(); });
    m_closed = QObject::connect(&dataSet, &platform::data::ClientDataSet::closed, [this] { m_columns.clear(); });
}

ClientDataSetPipeline::~ClientDataSetPipeline()
{
    // The lambdas hold a bare `this`, so a data set that outlives the pipeline would otherwise
    // call into a destroyed object.
    QObject::disconnect(m_opened);
    QObject::disconnect(m_closed);
}

void ClientDataSetPipeline::first() { m_dataSet.first(); }

void ClientDataSetPipeline::next() { m_dataSet.next(); }

bool ClientDataSetPipeline::eof() const { return !m_dataSet.isOpen() || m_dataSet.eof(); }

int ClientDataSetPipeline::recordCount() const { return m_dataSet.recordCount(); }

// With 3 rows the positions are 0, 1 and 2, and 3 means the end.
int ClientDataSetPipeline::position() const { return eof() ? recordCount() : m_dataSet.recNo() - 1; }

void ClientDataSetPipeline::moveTo(int position)
{
    const int count = recordCount();
    if (position >= count) {
        // Past the last row: the data set's own end, as a walk leaves it.
        m_dataSet.last();
        return;
    }
    // A negative position goes to the first row.
    m_dataSet.setRecNo(std::max(position, 0) + 1);
}

QVariant ClientDataSetPipeline::value(const QString& field) const
{
    if (eof())
        return {};
    const int c = column(field);
    return c < 0 ? QVariant() : m_dataSet.currentValue(c);
}

int ClientDataSetPipeline::column(const QString& field) const
{
    // A kept copy shares the caller's text: the same data means the same name.
    for (const Known& known : m_columns)
        if (known.field.constData() == field.constData() && known.field.size() == field.size())
            return known.column;
    for (const Known& known : m_columns)
        if (known.field == field)
            return known.column;
    const int c = m_dataSet.fieldIndex(field);
    // The kept copy holds the text's memory, so its address cannot pass to another name while
    // listed.
    m_columns.push_back({field, c});
    return c;
}

} // namespace r08::reports
