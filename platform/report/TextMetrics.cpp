#include "platform/report/TextMetrics.h"

#include <QFontMetricsF>

namespace r08::platform::report {

QFont referenceFont(const Font& font)
{
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        return true;
    }();
    Q_UNUSED(substituted);
    QFont f(font.family);
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize * 100.0))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

struct TextMetrics::Entry {
    explicit Entry(const Font& spec) : font(referenceFont(spec)), metrics(font) {}
    QFont font;
    QFontMetricsF metrics;
    QHash<QString, double> advances;
};

TextMetrics::TextMetrics() = default;
TextMetrics::~TextMetrics() = default;

int TextMetrics::fontIndex(const Font& font)
{
    for (int i = 0; i < int(m_specs.size()); ++i)
        if (m_specs[i] == font)
            return i;
    m_specs.push_back(font);
    m_fonts.push_back(std::make_unique<Entry>(font));
    return int(m_specs.size()) - 1;
}

const QFont& TextMetrics::qfont(int font) const { return m_fonts[font]->font; }

double TextMetrics::advance(int font, const QString& text)
{
    Entry& e = *m_fonts[font];
    auto it = e.advances.constFind(text);
    if (it != e.advances.cend())
        return *it;
    const double w = e.metrics.horizontalAdvance(text) / kRefPixelsPerMm;
    if (e.advances.size() > 20000)
        e.advances.clear();
    e.advances.insert(text, w);
    return w;
}

double TextMetrics::lineHeight(int font) { return m_fonts[font]->metrics.height() / kRefPixelsPerMm; }
double TextMetrics::ascent(int font) { return m_fonts[font]->metrics.ascent() / kRefPixelsPerMm; }

QStringList TextMetrics::wrap(int font, const QString& text, double width, Wrap mode)
{
    QStringList out;
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString& para : paragraphs) {
        if (mode == Wrap::None || advance(font, para) <= width) {
            out << para;
            continue;
        }
        QString line;
        auto breakChars = [&](QString piece) {
            // Fill the current line character by character; a line that a
            // break started does not begin with the blank the break fell on.
            bool broken = false;
            for (QChar c : piece) {
                if (!line.isEmpty() && advance(font, line + c) > width) {
                    out << line;
                    line.clear();
                    broken = true;
                }
                if (broken && line.isEmpty() && c == u' ')
                    continue;
                line += c;
            }
        };
        if (mode == Wrap::AnyCharacter) {
            breakChars(para);
        } else {
            const QStringList words = para.split(u' ');
            for (int i = 0; i < words.size(); ++i) {
                const QString& w = words[i];
                const QString candidate = line.isEmpty() ? w : line + u' ' + w;
                if (advance(font, candidate) <= width) {
                    line = candidate;
                    continue;
                }
                if (!line.isEmpty()) {
                    out << line;
                    line.clear();
                }
                if (advance(font, w) <= width)
                    line = w;
                else
                    breakChars(w);
            }
        }
        out << line;
    }
    return out;
}

} // namespace r08::platform::report
