/*
 * Serves rows held in memory as a data pipeline, optionally limited to those matching the current
 * record of a master pipeline. Reads and moves go through refilter, which rebuilds the list of
 * visible row indices only when needed; m_pos counts within that list, not within m_rows.
 */
#include "platform/report/MemoryPipeline.h"

namespace r08::platform::report {

MemoryPipeline::MemoryPipeline(QStringList fields, std::vector<QVariantList> rows)
{
    setData(std::move(fields), std::move(rows));
}

void MemoryPipeline::setData(QStringList fields, std::vector<QVariantList> rows)
{
    m_fields = std::move(fields);
    m_rows = std::move(rows);
    m_filtered = false;
    m_pos = 0;
}

void MemoryPipeline::appendRow(QVariantList row)
{
    m_rows.push_back(std::move(row));
    m_filtered = false;
}

// The master is read again at each refilter, so it must stay alive while linked.
void MemoryPipeline::setMaster(const DataPipeline* master, QString masterField, QString detailField)
{
    m_master = master;
    m_masterField = std::move(masterField);
    m_detailField = std::move(detailField);
    m_filtered = false;
    m_pos = 0;
}

void MemoryPipeline::reopen()
{
    ++m_reopens;
    m_filtered = false;
    m_pos = 0;
}

int MemoryPipeline::column(const QString& field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void MemoryPipeline::refilter() const
{
    QVariant key;
    if (m_master)
        key = m_master->value(m_masterField);
    if (m_filtered && (!m_master || key == m_key))
        return;
    // An earlier valid filter means the master's key has moved, so reading restarts at the first
    // match. After appendRow the flag is false and the position stays.
    const bool keyChanged = m_filtered;
    m_filtered = true;
    m_key = key;
    m_visible.clear();
    const int link = m_master ? column(m_detailField) : -1;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        // An unknown detail field or a null key matches no rows, rather than all of them.
        if (m_master && (link < 0 || key.isNull() || m_rows[i].value(link) != key))
            continue;
        m_visible.push_back(i);
    }
    if (keyChanged)
        m_pos = 0;
}

void MemoryPipeline::first() { refilter(); m_pos = 0; }
void MemoryPipeline::next()
{
    refilter();
    if (m_pos < int(m_visible.size()))
        ++m_pos;
}
bool MemoryPipeline::eof() const { refilter(); return m_pos >= int(m_visible.size()); }
int MemoryPipeline::recordCount() const { refilter(); return int(m_visible.size()); }
int MemoryPipeline::position() const { refilter(); return m_pos; }
void MemoryPipeline::moveTo(int position)
{
    refilter();
    // The upper bound is one past the last row, so a caller can move there and have eof() report
    // the end.
    m_pos = std::clamp(position, 0, int(m_visible.size()));
}

QVariant MemoryPipeline::value(const QString& field) const
{
    refilter();
    if (m_pos >= int(m_visible.size()))
        return {};
    const int c = column(field);
    return c < 0 ? QVariant() : m_rows[m_visible[m_pos]].value(c);
}

} // namespace r08::platform::report
