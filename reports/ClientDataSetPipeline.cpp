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
    QObject::disconnect(m_opened);
    QObject::disconnect(m_closed);
}

void ClientDataSetPipeline::first() { m_dataSet.first(); }

void ClientDataSetPipeline::next() { m_dataSet.next(); }

bool ClientDataSetPipeline::eof() const { return !m_dataSet.isOpen() || m_dataSet.eof(); }

int ClientDataSetPipeline::recordCount() const { return m_dataSet.recordCount(); }

int ClientDataSetPipeline::position() const { return eof() ? recordCount() : m_dataSet.recNo() - 1; }

void ClientDataSetPipeline::moveTo(int position)
{
    const int count = recordCount();
    if (position >= count) {
        // Past the last row: the data set's own end, as a walk leaves it.
        m_dataSet.last();
        return;
    }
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
    const QString key = field.toUpper();
    auto it = m_columns.constFind(key);
    if (it == m_columns.constEnd())
        it = m_columns.insert(key, m_dataSet.fieldIndex(field));
    return *it;
}

} // namespace r08::reports
