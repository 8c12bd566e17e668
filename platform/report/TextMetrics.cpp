#include "platform/report/TextMetrics.h"

#include <QFontMetricsF>

#include <array>
#include <functional>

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
    // What the face lacks comes from Unifont (every script of the basic plane;
    // its upper part beyond it), on every device alike, before any other font
    // the system would pick.
    // (A list of families takes no substitutes: the face's own name leads it.)
    f.setFamilies({QFont::substitute(font.family), QStringLiteral("Unifont"), QStringLiteral("Unifont Upper")});
    f.setPixelSize(std::max(1, int(std::lround(font.pointSize * 100.0))));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

namespace {

// Latin letters, digits and signs: with kerning off, shaping sets them side by
// side, so a text of them is as wide as its characters' advances add up to.
// Controls, the soft hyphen and other scripts may be shaped otherwise.
constexpr char16_t kLatinEnd = 0x250;
bool addsUp(QChar c)
{
    const char16_t u = c.unicode();
    return u >= 0x20 && u < kLatinEnd && (u < 0x7f || u >= 0xa0) && u != 0xad;
}

} // namespace

struct TextMetrics::Entry {
    explicit Entry(const Font& spec) : font(referenceFont(spec)), metrics(font) { latin.fill(-1); }
    QFont font;
    QFontMetricsF metrics;
    QHash<QString, double> advances;
    // Advances of single characters in reference pixels.
    std::array<double, kLatinEnd> latin;
    QHash<char16_t, double> others;

    double charAdvance(const QString& text, qsizetype i)
    {
        const QChar c = text[i];
        if (c.isLowSurrogate() && i > 0 && text[i - 1].isHighSurrogate())
            return 0;  // counted with its high surrogate
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return metrics.horizontalAdvance(text.mid(i, 2));
        if (c.unicode() < latin.size()) {
            double& w = latin[c.unicode()];
            if (w < 0)
                w = metrics.horizontalAdvance(c);
            return w;
        }
        auto it = others.constFind(c.unicode());
        if (it == others.cend())
            it = others.insert(c.unicode(), metrics.horizontalAdvance(c));
        return *it;
    }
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
    double sum = 0;
    qsizetype i = 0;
    for (; i < text.size() && addsUp(text[i]); ++i)
        sum += e.charAdvance(text, i);
    if (i == text.size())
        return sum / kRefPixelsPerMm;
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

namespace {

// Whether pieces of one paragraph fit a width. The advances of Latin characters
// add up to the advance of the piece; in other scripts shaping may change
// them, and a piece whose sum lies near the width is measured whole. Each test
// costs a constant, so breaking a text is linear in its length however long
// its words are.
class PieceFit {
public:
    PieceFit(const QString& text, double widthPx, const QFontMetricsF& metrics,
             const std::function<double(qsizetype)>& charAdvance)
        : m_text(text), m_width(widthPx), m_metrics(metrics), m_prefix(size_t(text.size()) + 1, 0.0)
    {
        bool latin = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            m_prefix[size_t(i) + 1] = m_prefix[size_t(i)] + charAdvance(i);
            latin = latin && addsUp(text[i]);
        }
        m_margin = latin ? 1e-3 : 0.05 * widthPx + 1.0;
    }

    // Whether text[from, to) fits the width.
    bool operator()(qsizetype from, qsizetype to) const
    {
        const double estimate = m_prefix[size_t(to)] - m_prefix[size_t(from)];
        if (estimate <= m_width - m_margin)
            return true;
        if (estimate > m_width + m_margin)
            return false;
        return m_metrics.horizontalAdvance(QString::fromRawData(m_text.constData() + from, to - from)) <= m_width;
    }

private:
    const QString& m_text;
    double m_width;
    const QFontMetricsF& m_metrics;
    std::vector<double> m_prefix;
    double m_margin = 0;
};

// A line under way: text[start, end), or none.
struct Span {
    qsizetype start = 0;
    qsizetype end = -1;
    bool empty() const { return end <= start; }
};

} // namespace

QStringList TextMetrics::wrap(int font, const QString& text, double width, Wrap mode)
{
    Entry& entry = *m_fonts[font];
    QStringList out;
    const QStringList paragraphs = QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(u'\n');
    for (const QString& para : paragraphs) {
        if (mode == Wrap::None) {
            out << para;
            continue;
        }
        const PieceFit fits(para, width * kRefPixelsPerMm, entry.metrics,
                            [&](qsizetype i) { return entry.charAdvance(para, i); });
        if (fits(0, para.size())) {
            out << para;
            continue;
        }
        Span line;
        const auto endLine = [&] {
            out << para.mid(line.start, line.empty() ? 0 : line.end - line.start);
            line = Span{};
        };
        // Fills the current (empty) line character by character from text[from, to);
        // a line that a break started does not begin with the blank the break fell on.
        auto breakChars = [&](qsizetype from, qsizetype to) {
            bool broken = false;
            for (qsizetype k = from; k < to; ++k) {
                if (!line.empty() && !fits(line.start, k + 1)) {
                    endLine();
                    broken = true;
                }
                if (broken && line.empty() && para[k] == u' ')
                    continue;
                if (line.empty())
                    line.start = k;
                line.end = k + 1;
            }
        };
        if (mode == Wrap::AnyCharacter) {
            breakChars(0, para.size());
        } else {
            qsizetype wordStart = 0;
            while (wordStart <= para.size()) {
                qsizetype wordEnd = para.indexOf(u' ', wordStart);
                if (wordEnd < 0)
                    wordEnd = para.size();
                // The line and the word are neighbours in the paragraph, one blank apart.
                const qsizetype candidateStart = line.empty() ? wordStart : line.start;
                if (fits(candidateStart, wordEnd)) {
                    if (candidateStart < wordEnd)
                        line = Span{candidateStart, wordEnd};
                } else {
                    if (!line.empty())
                        endLine();
                    if (fits(wordStart, wordEnd))
                        line = Span{wordStart, wordEnd};
                    else
                        breakChars(wordStart, wordEnd);
                }
                wordStart = wordEnd + 1;
            }
        }
        endLine();
    }
    return out;
}

} // namespace r08::platform::report
