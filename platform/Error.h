#pragma once

#include <QString>
#include <stdexcept>

namespace r08 {

// The one exception type of the module. Every failure that reaches the user or
// the host carries its message here, already in the words the user should read.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}

    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

} // namespace r08
