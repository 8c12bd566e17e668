/*
 * Searches folded page text for a folded query and turns the hits into rectangles and highlights.
 * setQuery drops all results, then scan walks the pages it has not reached yet and appends hits in
 * page, item and position order; firstFrom and highlights rely on that order for their binary
 * search by page. The current hit is an index into the same list, so setQuery clears it too.
 * hitRect works on the original item text, which it can do because folding keeps each character at
 * its index.
 */
#include "platform/report/TextSearch.h"

#include "platform/report/Page.h"
#include "platform/report/TextMetrics.h"

#include <algorithm>

namespace r08::platform::report {

TextSearch::TextSearch() = default;
TextSearch::~TextSearch() = default;

QString TextSearch::fold(const QString& text)
{
    // Only the first character of a canonical decomposition is kept: é, which is e plus a
    // combining acute, becomes e. A part that is half of a surrogate pair is not used, since one
    // QChar cannot hold the whole character. The length never changes, so a position in the folded
    // text also holds in the original.
    QString out = text;
    for (QChar& c : out) {
        if (c.decompositionTag() == QChar::Canonical) {
            const QString parts = c.decomposition();
            if (!parts.isEmpty() && !parts.at(0).isSurrogate())
                c = parts.at(0);
        }
        c = c.toCaseFolded();
    }
    return out;
}

void TextSearch::setQuery(const QString& text)
{
    // The text is kept untrimmed, because setWholeWords and reset pass it back through here to
    // start over.
    m_query = text;
    m_folded = fold(text.trimmed());
    m_hits.clear();
    m_current = -1;
    m_scanned = 0;
}

void TextSearch::setWholeWords(bool whole)
{
    if (whole == m_wholeWords)
        return;
    m_wholeWords = whole;
    setQuery(m_query);
}

bool TextSearch::suggestsWholeWords(const QString& text)
{
    const QString t = text.trimmed();
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

namespace {

bool wordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

// The hit at `at` stands alone: no letter or digit touches either end.
bool wholeAt(const QString& text, qsizetype at, qsizetype length)
{
    return (at == 0 || !wordCharacter(text.at(at - 1)))
        && (at + length == text.size() || !wordCharacter(text.at(at + length)));
}

} // namespace

void TextSearch::reset()
{
    setQuery(m_query);
    // The cached metrics are found by font index of the old document and would be wrong for the
    // next one.
    m_metrics.clear();
}

bool TextSearch::scan(const Document& document)
{
    const size_t before = m_hits.size();
    const int pages = int(document.pages.size());
    // An empty query matches nothing, so the pages count as looked at; setQuery sets the count
    // back to 0 for the next text.
    if (m_folded.isEmpty()) {
        m_scanned = pages;
        return false;
    }
    for (; m_scanned < pages; ++m_scanned) {
        const auto& items = document.pages[size_t(m_scanned)].items;
        for (int i = 0; i < int(items.size()); ++i) {
            const Primitive& p = items[size_t(i)];
            if (p.kind != Primitive::Kind::Text || p.text.size() < m_folded.size())
                continue;
            const QString text = fold(p.text);
            const qsizetype n = m_folded.size();
            // A whole-word search steps one character on after a hit refused,
            // so that "11" still finds the second token of "111 11".
            for (qsizetype at = text.indexOf(m_folded); at >= 0;) {
                if (!m_wholeWords || wholeAt(text, at, n)) {
                    m_hits.push_back({m_scanned, i, int(at), int(n)});
                    // Hits never overlap: "11" in "1111" is found at 0 and 2, not at 1.
                    at = text.indexOf(m_folded, at + n);
                } else {
                    at = text.indexOf(m_folded, at + 1);
                }
            }
        }
    }
    return m_hits.size() != before;
}

void TextSearch::setCurrent(int index)
{
    m_current = index >= 0 && index < int(m_hits.size()) ? index : -1;
}

int TextSearch::firstFrom(int page) const
{
    if (m_hits.empty())
        return -1;
    const auto it = std::lower_bound(m_hits.begin(), m_hits.end(), page,
                                     [](const SearchHit& h, int p) { return h.page < p; });
    return it == m_hits.end() ? 0 : int(it - m_hits.begin());
}

const QFontMetricsF& TextSearch::metrics(const Document& document, int font)
{
    // Slots are filled on first use. Each sits behind a unique_ptr, so a returned reference
    // survives the resize when the document gains fonts.
    if (m_metrics.size() < document.fonts.size())
        m_metrics.resize(document.fonts.size());
    auto& slot = m_metrics[size_t(font)];
    if (!slot)
        slot = std::make_unique<QFontMetricsF>(referenceFont(document.fonts[size_t(font)]));
    return *slot;
}

// As the renderer sets the text: lines from the top, each aligned in the box.
QRectF TextSearch::hitRect(const Document& document, const SearchHit& hit)
{
    const Primitive& p = document.pages[size_t(hit.page)].items[size_t(hit.item)];
    if (p.font < 0 || p.font >= int(document.fonts.size()))
        return p.rect;
    const QFontMetricsF& fm = metrics(document, p.font);
    constexpr double k = kRefPixelsPerMm;
    const int lineStart = int(p.text.lastIndexOf(u'\n', hit.from - 1 < 0 ? 0 : hit.from - 1) + 1);
    const int line = int(p.text.left(lineStart).count(u'\n'));
    const qsizetype lineEnd = p.text.indexOf(u'\n', lineStart);
    const QString lineText = p.text.mid(lineStart, lineEnd < 0 ? -1 : lineEnd - lineStart);
    const bool single = !p.text.contains(u'\n');
    const double width = single ? p.advance * k : fm.horizontalAdvance(lineText);
    double x = p.rect.left() * k;
    if (p.align == HAlign::Right)
        x = p.rect.right() * k - width;
    else if (p.align == HAlign::Center)
        x = p.rect.left() * k + (p.rect.width() * k - width) / 2;
    const int column = hit.from - lineStart;
    x += fm.horizontalAdvance(lineText.left(column));
    // mid stops at the end of the line, so the rectangle never runs past it.
    const double w = fm.horizontalAdvance(lineText.mid(column, hit.length));
    const double y = p.rect.top() * k + line * fm.height();
    return QRectF(x / k, y / k, w / k, fm.height() / k);
}

QList<PageViewer::Highlight> TextSearch::highlights(const Document& document, int page)
{
    QList<PageViewer::Highlight> out;
    const auto from = std::lower_bound(m_hits.begin(), m_hits.end(), page,
                                       [](const SearchHit& h, int p) { return h.page < p; });
    for (auto it = from; it != m_hits.end() && it->page == page; ++it)
        out.append({hitRect(document, *it), int(it - m_hits.begin()) == m_current});
    return out;
}

} // namespace r08::platform::report
