#pragma once

#include "platform/report/Page.h"

#include <QByteArray>
#include <QFont>
#include <QRawFont>

#include <array>
#include <map>
#include <memory>
#include <utility>
#include <vector>

struct hb_face_t;
struct hb_font_t;

namespace r08::platform::report::pdf {

class ObjectFile;

// A TrueType face as embedded: the tables of the font Qt resolved for a text
// style (the one the engine measured with), the glyphs used so far and which
// character each stands for.
struct Face {
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    unsigned upem = 1000;
    bool cff = false;  // PostScript outlines (else TrueType)
    QByteArray postscriptName;
    // By glyph: the character it stands for; 0: unused; kShaped: used, made by
    // shaping from characters that the text's own map gives back.
    std::vector<char32_t> unicode;
    static constexpr char32_t kShaped = 0xffffffff;
    std::array<int, 0x250> latin{};  // glyph of each Latin character, -1: not looked up

    Face() { latin.fill(-1); }
    ~Face();
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    // The face's glyph of a character, 0 when it has none.
    unsigned glyph(char32_t u);
};

// A text style of the document: its face at a size, a font of the PDF of its
// own. Its glyph widths are the advances the painter sets glyphs by at that
// size, so that the glyphs of a string land where the painter puts them.
struct Style {
    Font spec;
    QFont font;         // as the engine measured with it
    Face* face = nullptr;
    QRawFont raw;       // the face at the style's size in reference pixels
    double size = 0;    // millimetres
    double ascent = 0;  // millimetres
    double lineHeight = 0;
    QByteArray resource;
    int object = 0;  // the Type0 font
    std::vector<bool> used;  // by glyph
    std::vector<double> advances;  // by glyph, in millimetres; -1: not looked up

    double advance(unsigned glyph);
};

// The fonts of one PDF: a face per family and style, embedded once as a
// subset of the glyphs used with its Unicode map, and a font of the PDF per
// text style of the document.
class FontSet {
public:
    FontSet();
    ~FontSet();
    FontSet(const FontSet&) = delete;
    FontSet& operator=(const FontSet&) = delete;

    // The style of Document::fonts[index], made when first asked for.
    Style& style(const Document& document, int index);
    // Appends a line as a string of two-byte glyph numbers and its show
    // operator, marking the glyphs used; false, with nothing appended, when
    // the line needs more than the style's face set side by side (characters
    // it lacks, or right-to-left text).
    bool text(QByteArray& out, Style& style, const QString& line);
    // The style standing in for `base` in another face at the same size:
    // `base` itself for its own face.
    Style& fallback(Style& base, const QRawFont& raw);
    // Appends one glyph of a style as a string with its show operator, marking
    // it used for the character `u` (Face::kShaped when none of its own).
    void glyph(QByteArray& out, Style& style, unsigned glyph, char32_t u);
    // A face of PostScript outlines was embedded (a PDF 1.6 feature).
    bool embedsOpenType() const;
    // The width of a line in millimetres.
    double width(Style& style, const QString& line);
    // Gives an object number to every style that has none yet.
    void number(ObjectFile& file);
    // Writes every face's subset and the fonts of its styles; returns the
    // entries of the resources' font dictionary.
    QByteArray write(ObjectFile& file);

private:
    Face& face(const QRawFont& raw);
    void writeFace(ObjectFile& file, Face& face, const std::vector<Style*>& styles);

    std::map<QString, std::unique_ptr<Face>> m_faces;  // by family and style name
    std::vector<std::unique_ptr<Style>> m_styles;       // by Document::fonts index
    std::vector<std::unique_ptr<Style>> m_retired;      // written on pages, replaced in m_styles since
    std::vector<std::unique_ptr<Style>> m_fallbacks;    // in other faces, for what the styles' faces lack
    std::map<std::pair<const Style*, const Face*>, Style*> m_fallbackOf;
    int m_fonts = 0;
};

} // namespace r08::platform::report::pdf
