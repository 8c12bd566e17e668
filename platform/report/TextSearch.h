#pragma once

#include "platform/report/PageViewer.h"

#include <QFontMetricsF>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

namespace r08::platform::report {

struct Document;
struct Primitive;

// A text found on the pages: which text item of which page (both 0-based),
// and where in its text.
struct SearchHit {
    int page = 0;
    int item = 0;
    int from = 0;
    int length = 0;
};

// Finds a text in the texts of the page model, without regard to case or
// accents, page by page as the pages come: nothing is drawn to find it.
class TextSearch {
public:
    TextSearch();
    ~TextSearch();

    // A new text to find; the hits found so far go.
    void setQuery(const QString& text);
    QString query() const { return m_query; }
    // Whole words: a hit is bounded on both sides by the text's edge or a
    // character that is neither a letter nor a digit. Changing it finds again.
    void setWholeWords(bool whole);
    bool wholeWords() const { return m_wholeWords; }
    // What a text to find suggests: digits alone (a lot, a sequence, a SISBOV)
    // are meant as whole numbers, not as part of longer ones.
    static bool suggestsWholeWords(const QString& text);
    // Another document: nothing of it was looked at yet.
    void reset();

    // Looks at the pages of the document not looked at yet. True when hits came.
    bool scan(const Document& document);
    int scannedPages() const { return m_scanned; }

    const std::vector<SearchHit>& hits() const { return m_hits; }
    // The hit the user stands on, -1 when none.
    int current() const { return m_current; }
    void setCurrent(int index);
    // The first hit on page `page` (0-based) or after it, wrapping round to the
    // first hit; -1 when there is none.
    int firstFrom(int page) const;

    // Where a hit stands on its page, in millimetres.
    QRectF hitRect(const Document& document, const SearchHit& hit);
    // The hits of a page as the viewer marks them.
    QList<PageViewer::Highlight> highlights(const Document& document, int page);

    // The text as compared: letters without accents, case folded; one
    // character for each character of the text.
    static QString fold(const QString& text);

private:
    const QFontMetricsF& metrics(const Document& document, int font);

    QString m_query;
    QString m_folded;
    bool m_wholeWords = false;
    std::vector<SearchHit> m_hits;
    int m_current = -1;
    int m_scanned = 0;
    std::vector<std::unique_ptr<QFontMetricsF>> m_metrics;
};

} // namespace r08::platform::report
