#pragma once

#include <QString>

namespace r08::platform::report {

// How a text looks and is set, shared by the report model and the page model,
// so that the pages and the devices drawing them need nothing of the model.
struct Font {
    QString family = QStringLiteral("Arial");
    double pointSize = 8;
    bool bold = false;
    bool italic = false;
    bool operator==(const Font&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class Wrap { None, Words, AnyCharacter };

} // namespace r08::platform::report
