#pragma once

#include "platform/report/DataPipeline.h"

#include <QMetaObject>
#include <QString>

#include <vector>

namespace r08::platform::data {
class ClientDataSet;
}

namespace r08::reports {

// A report pipeline over a client data set: positions count the data set's
// visible rows, so a detail linked to its master walks the master's current
// rows only. Re-opening the data set keeps the pipeline usable.
class ClientDataSetPipeline : public platform::report::DataPipeline {
public:
    explicit ClientDataSetPipeline(platform::data::ClientDataSet& dataSet);
    ~ClientDataSetPipeline() override;
    ClientDataSetPipeline(const ClientDataSetPipeline&) = delete;
    ClientDataSetPipeline& operator=(const ClientDataSetPipeline&) = delete;

    platform::data::ClientDataSet& dataSet() const { return m_dataSet; }

    void first() override;
    void next() override;
    bool eof() const override;
    int recordCount() const override;
    int position() const override;
    void moveTo(int position) override;
    QVariant value(const QString& field) const override;

private:
    int column(const QString& field) const;

    platform::data::ClientDataSet& m_dataSet;
    // Field positions by name as the callers spell it; the columns may change
    // on every open. Few fields, asked for once per printed value: a short
    // list, mostly matched by the very string the caller keeps.
    struct Known {
        QString field;
        int column;
    };
    mutable std::vector<Known> m_columns;
    QMetaObject::Connection m_opened;
    QMetaObject::Connection m_closed;
};

} // namespace r08::reports
