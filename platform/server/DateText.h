#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace r08::platform::server {

// A date as the embedded database stores or receives it as text: the stored
// form 'YYYY-MM-DD HH:MM:SS', a date alone, or ISO with 'T', seconds optional,
// fractions of a second and a final 'Z' ignored; blanks around are allowed.
// ASCII digits only. The wall time stands for itself (no time zone): the
// result is in UTC so that a time the local clock skips still reads as written.
std::optional<QDateTime> readDateText(const QString& text);

// The stored form of a date and time.
QString dateText(const QDateTime& value);

} // namespace r08::platform::server
