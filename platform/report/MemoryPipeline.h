#pragma once

#include "platform/report/DataPipeline.h"

#include <QStringList>
#include <QVariantList>

#include <vector>

namespace r08::platform::report {

// Records held in memory. As a detail of a master pipeline it shows only the
// rows whose link field equals the master's current key, and starts again at
// its first row whenever that key changes.
class MemoryPipeline : public DataPipeline {
public:
    MemoryPipeline() = default;
    MemoryPipeline(QStringList fields, std::vector<QVariantList> rows);

    void setData(QStringList fields, std::vector<QVariantList> rows);
    void appendRow(QVariantList row);
    void setMaster(const DataPipeline* master, QString masterField, QString detailField);
    // Like closing and opening a data set: same rows, back at the first one.
    void reopen();
    int reopenCount() const { return m_reopens; }

    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;
    int position() const override;
    void moveTo(int position) override;
    QVariant value(const QString& field) const override;

private:
    void refilter() const;
    int column(const QString& field) const;

    QStringList m_fields;
    std::vector<QVariantList> m_rows;
    const DataPipeline* m_master = nullptr;
    QString m_masterField;
    QString m_detailField;
    mutable std::vector<int> m_visible;
    mutable QVariant m_key;
    mutable bool m_filtered = false;
    mutable int m_pos = 0;
    int m_reopens = 0;
};

} // namespace r08::platform::report
