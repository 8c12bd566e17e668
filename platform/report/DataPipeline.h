#pragma once

#include <QString>
#include <QVariant>

namespace r08::platform::report {

// What a report walks: a cursor over records addressed by position. The engine
// remembers positions itself and moves back to them after every event, so a
// data set re-opened by an event resumes at the record after the last printed.
class DataPipeline {
public:
    virtual ~DataPipeline() = default;

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual int recordCount() const = 0;
    // Position of the current record, 0-based; recordCount() when past the end.
    virtual int position() const = 0;
    // Moves to a position; past the last record the pipeline is at eof.
    virtual void moveTo(int position) = 0;
    // Field of the current record, names compared without regard to case; an
    // invalid QVariant at eof or for an unknown field.
    virtual QVariant value(const QString& field) const = 0;
};

} // namespace r08::platform::report
