#pragma once

#include "platform/report/TextStyle.h"

#include <QFont>
#include <QHash>
#include <QStringList>

#include <memory>
#include <vector>

namespace r08::platform::report {

// Text is measured and drawn in reference pixels of 1/7200 inch, whatever the
// device: a font of p points is 100 p pixels, so screen, printer and PDF break
// lines alike. Arial resolves to Liberation Sans.
constexpr double kRefPixelsPerMm = 7200.0 / 25.4;

QFont referenceFont(const Font& font);

class TextMetrics {
public:
    TextMetrics();
    ~TextMetrics();

    int fontIndex(const Font& font);
    const QFont& qfont(int font) const;
    double advance(int font, const QString& text);   // millimetres
    double lineHeight(int font);
    double ascent(int font);
    // Lines of a text in a width, broken at words (a word wider than the width
    // at any character) or at any character; '\n' always breaks. Linear in the
    // text's length.
    QStringList wrap(int font, const QString& text, double width, Wrap mode);
    const std::vector<Font>& fonts() const { return m_specs; }

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> m_fonts;
    std::vector<Font> m_specs;
};

} // namespace r08::platform::report
