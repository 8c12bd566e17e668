/*
 * Collects the fonts a PDF's text uses and embeds them as glyph subsets. While pages are written,
 * FontSet::style and FontSet::fallback pair a face with a size, and FontSet::text and
 * FontSet::glyph append glyph codes to the content and mark those glyphs as used. FontSet::write
 * must come after the last page, because it cuts the faces down to the glyphs marked so far. Sizes
 * of one face share its Face and embedded program, while a Style has its own resource name and
 * widths.
 */
#include "platform/report/PdfFonts_p.h"

#include "platform/Error.h"
#include "platform/report/PdfObjects_p.h"
#include "platform/report/TextMetrics.h"

#include <QCryptographicHash>
#include <QFontMetricsF>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <cctype>

namespace r08::platform::report::pdf {

namespace {

// Reads a signed big-endian value, so the bytes FF FE give -2. An offset past the end gives 0,
// which also covers a table the font does not have.
int be16(const QByteArray& table, int offset)
{
    if (offset + 2 > table.size())
        return 0;
    return int(qint16((uchar(table[offset]) << 8) | uchar(table[offset + 1])));
}

QByteArray faceTable(hb_face_t* face, const char* tag)
{
    // The bytes belong to the blob, so they are copied before the reference to it is given back.
    hb_blob_t* t = hb_face_reference_table(face, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
    unsigned n = 0;
    const char* bytes = hb_blob_get_data(t, &n);
    QByteArray copy(bytes, qsizetype(n));
    hb_blob_destroy(t);
    return copy;
}

// The subset of a face that holds the glyphs used, their numbers kept.
QByteArray subsetProgram(Face& f)
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        throw Error(QStringLiteral("Memória insuficiente para gravar o PDF."));
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_t* chars = hb_subset_input_unicode_set(input);
    // Glyph 0, drawn for a missing character, goes in here because the loop below starts at 1.
    hb_set_add(glyphs, 0);
    for (unsigned g = 1; g < f.unicode.size(); ++g) {
        if (f.unicode[g] == 0)
            continue;
        hb_set_add(glyphs, g);
        // A glyph marked kShaped is used but has no single character to its name, so it is kept by
        // number only.
        if (f.unicode[g] != Face::kShaped)
            hb_set_add(chars, f.unicode[g]);
    }
    // The content streams already hold the source font's glyph numbers. Without RETAIN_GIDS the
    // subset would be renumbered and the text would show other glyphs.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_face_t* subset = hb_subset_or_fail(f.face, input);
    hb_subset_input_destroy(input);
    if (!subset)
        throw Error(QStringLiteral("Não foi possível incluir a fonte \"%1\" no PDF.")
                        .arg(QString::fromLatin1(f.postscriptName)));
    hb_blob_t* blob = hb_face_reference_blob(subset);
    hb_face_destroy(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    const QByteArray program(data, qsizetype(length));
    hb_blob_destroy(blob);
    return program;
}

// The CMap that maps the glyphs used back to their characters, so that text
// can be extracted and searched.
QByteArray toUnicodeCMap(const Face& f)
{
    QByteArray cmap;
    int entries = 0;
    for (unsigned g = 1; g < f.unicode.size(); ++g) {
        if (f.unicode[g] == 0 || f.unicode[g] == Face::kShaped)
            continue;
        // A bfchar block may hold at most 100 entries, so a new one starts at entry 0, 100, 200
        // and so on. With 250 entries the first two blocks keep their count of 100 and the last
        // one is changed to 50.
        if (entries % 100 == 0) {
            if (entries > 0)
                cmap += "endbfchar\n";
            cmap += "100 beginbfchar\n";  // the count is fixed below
        }
        ++entries;
        // The target is UTF-16, so a character beyond U+FFFF takes two units: U+1F600 becomes D83D
        // followed by DE00 inside one pair of brackets.
        const QString text = QString::fromUcs4(&f.unicode[g], 1);
        cmap += '<' + hex4(g) + "> <";
        for (QChar c : text)
            cmap += hex4(c.unicode());
        cmap += ">\n";
    }
    if (entries > 0) {
        cmap += "endbfchar\n";
        // The last block holds what is left of a hundred.
        const int last = entries % 100 == 0 ? 100 : entries % 100;
        const qsizetype at = cmap.lastIndexOf("100 beginbfchar\n");
        cmap.replace(at, 3, QByteArray::number(last));
    }
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
        + cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// A style's glyph widths in thousandths of its size; consecutive glyphs share
// one list.
QByteArray widthsOf(Style& style)
{
    QByteArray widths;
    unsigned previous = 0;
    for (unsigned g = 1; g < style.used.size(); ++g) {
        if (!style.used[g])
            continue;
        // Used glyphs 5, 6 and 9 give two lists, one from 5 with two widths and one from 9 with a
        // single width. Zero can mean "none yet" because the loop starts at glyph 1.
        if (previous == 0 || g != previous + 1) {
            if (previous != 0)
                widths += "] ";
            widths += QByteArray::number(g) + " [";
        }
        // Advance and size are both in millimetres, so an advance of 2 at a size of 4 gives 500.
        num(widths, style.advance(g) / style.size * 1000, 6);
        previous = g;
    }
    if (previous != 0)
        widths += ']';
    return widths;
}

// A character that runs right to left, or that steers the direction of
// others: the line needs the bidirectional algorithm. None below Hebrew.
bool reordered(char32_t u)
{
    if (u < 0x590)
        return false;
    switch (QChar::direction(u)) {
    case QChar::DirR: case QChar::DirAL: case QChar::DirAN:
    case QChar::DirRLE: case QChar::DirRLO: case QChar::DirRLI:
    case QChar::DirLRE: case QChar::DirLRO: case QChar::DirLRI:
    case QChar::DirFSI: case QChar::DirPDF: case QChar::DirPDI:
        // FontSet::text then gives up the whole line, and PageContent has Qt lay it out instead.
        return true;
    default:
        return false;
    }
}

} // namespace

// Gives back the references FontSet::face took, also when that method throws before the face is
// stored.
Face::~Face()
{
    hb_font_destroy(font);
    hb_face_destroy(face);
}

// Looks a character up in the font, giving 0 when it has no glyph. Low characters are remembered
// in latin, where a negative entry means not looked up yet; a stored 0 is a known miss and is not
// looked up again.
unsigned Face::glyph(char32_t u)
{
    if (u < latin.size() && latin[u] >= 0)
        return unsigned(latin[u]);
    hb_codepoint_t g = 0;
    if (!hb_font_get_nominal_glyph(font, u, &g))
        g = 0;
    if (u < latin.size())
        latin[u] = int(g);
    return g;
}

// Asks the raw font for a glyph's advance on first use and keeps it in millimetres, with -1 for
// not asked yet. The glyph number must be below used.size(), which is also the length of advances.
double Style::advance(unsigned glyph)
{
    if (advances.empty())
        advances.assign(used.size(), -1);
    double& a = advances[glyph];
    if (a < 0) {
        const QList<QPointF> found = raw.advancesForGlyphIndexes(QList<quint32>{quint32(glyph)});
        a = found.isEmpty() ? 0 : found.first().x() / kRefPixelsPerMm;
    }
    return a;
}

FontSet::FontSet() = default;
FontSet::~FontSet() = default;

// Finds or builds the face of a raw font. The key is family and style name without the size, so
// two sizes of one face are loaded and embedded once. The map holds pointers, so references handed
// out stay valid as it grows.
Face& FontSet::face(const QRawFont& raw)
{
    const QString key = raw.familyName() + u'|' + raw.styleName();
    if (const auto known = m_faces.find(key); known != m_faces.end())
        return *known->second;
    // The tables a TrueType font needs in a PDF, gathered into a font file
    // the subsetter can read.
    hb_face_t* builder = hb_face_builder_create();
    for (const char* tag : {"head", "hhea", "maxp", "hmtx", "cmap", "loca", "glyf", "cvt ", "fpgm", "prep", "name",
                            "OS/2", "post", "CFF "}) {
        const QByteArray table = raw.fontTable(tag);
        if (table.isEmpty())
            continue;
        // The table's bytes go away at the end of this pass, so the blob needs a copy of its own.
        hb_blob_t* blob = hb_blob_create(table.constData(), unsigned(table.size()), HB_MEMORY_MODE_DUPLICATE,
                                         nullptr, nullptr);
        hb_face_builder_add_table(builder, HB_TAG(tag[0], tag[1], tag[2], tag[3]), blob);
        hb_blob_destroy(blob);
    }
    hb_blob_t* whole = hb_face_reference_blob(builder);
    hb_face_destroy(builder);
    auto f = std::make_unique<Face>();
    f->face = hb_face_create(whole, 0);
    hb_blob_destroy(whole);
    f->font = hb_font_create(f->face);
    f->upem = hb_face_get_upem(f->face);
    // TrueType outlines take precedence: cff is set only when the font has no glyf table.
    f->cff = raw.fontTable("glyf").isEmpty() && !raw.fontTable("CFF ").isEmpty();
    // Nothing has entered m_faces yet, so a refused font leaves no entry behind.
    if ((raw.fontTable("glyf").isEmpty() && !f->cff) || hb_face_get_glyph_count(f->face) == 0)
        throw Error(QStringLiteral("A fonte \"%1\" não tem contornos TrueType nem PostScript e não pode ser incluída "
                                   "no PDF.")
                        .arg(key));
    // One entry per glyph: 0 for unused, kShaped for used without a known character, otherwise the
    // character it stands for.
    f->unicode.assign(hb_face_get_glyph_count(f->face), 0);
    char name[64];
    unsigned length = sizeof name;
    hb_ot_name_get_utf8(f->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name);
    // The name is written into the PDF without escaping, so spaces, slashes and brackets have to
    // go.
    for (unsigned i = 0; i < length; ++i)
        if (std::isalnum(uchar(name[i])) || name[i] == '-')
            f->postscriptName += name[i];
    // With no usable name the face is numbered by its place in the set, Font1 for the first.
    if (f->postscriptName.isEmpty())
        f->postscriptName = "Font" + QByteArray::number(m_faces.size() + 1);
    return *m_faces.emplace(key, std::move(f)).first->second;
}

// Gives the style of a font index, which must lie within document.fonts. The index alone does not
// identify a font: when the document has another specification there than the cached style, a new
// style is made.
Style& FontSet::style(const Document& document, int index)
{
    const size_t i = size_t(index);
    if (i < m_styles.size() && m_styles[i] && m_styles[i]->spec == document.fonts[i])
        return *m_styles[i];
    // Indexes may come in any order; skipped ones stay null, which the loops over m_styles test
    // for.
    m_styles.resize(std::max(m_styles.size(), i + 1));
    auto made = std::make_unique<Style>();
    Style& s = *made;
    s.spec = document.fonts[i];
    const QFont qfont = referenceFont(s.spec);
    const QFontMetricsF metrics(qfont);
    s.font = qfont;
    s.raw = QRawFont::fromFont(qfont);
    s.face = &face(s.raw);
    s.used.assign(s.face->unicode.size(), false);
    // The counter is shared with FontSet::fallback, so resource names do not collide.
    s.resource = "F" + QByteArray::number(++m_fonts);
    // Reference pixels become millimetres, the unit the page content is drawn in.
    s.size = qfont.pixelSize() / kRefPixelsPerMm;
    s.ascent = metrics.ascent() / kRefPixelsPerMm;
    s.lineHeight = metrics.height() / kRefPixelsPerMm;
    // A font of the PDF may stand for an earlier one of this index.
    if (m_styles[i])
        m_retired.push_back(std::move(m_styles[i]));
    // The style replaced here lives on in m_retired, because content already written may name its
    // resource, which FontSet::write still has to define.
    m_styles[i] = std::move(made);
    return s;
}

// Appends the line as one string of two-byte glyph numbers, or nothing at all: on a character
// without a glyph, or one that needs reordering, the output is cut back to where it started and
// the caller shapes the line.
bool FontSet::text(QByteArray& out, Style& s, const QString& line)
{
    const qsizetype start = out.size();
    out += '(';
    for (qsizetype i = 0; i < line.size(); ++i) {
        char32_t u = line[i].unicode();
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(line[i], line[i + 1]);
            ++i;
        }
        const unsigned g = s.face->glyph(u);
        if (g == 0 || reordered(u)) {
            out.truncate(start);
            return false;
        }
        // When several characters share a glyph, the first one met is what extraction gives back.
        if (s.face->unicode[g] == 0)
            s.face->unicode[g] = u;
        s.used[g] = true;
        // The codes are raw bytes and may match the string's own syntax: glyph 0x0128 ends in
        // 0x28, an opening bracket, and is escaped. An unescaped carriage return would be read as
        // a line feed, giving another glyph.
        for (const char b : {char(g >> 8), char(g & 0xff)}) {
            switch (b) {
            case '(': case ')': case '\\': out += '\\'; out += b; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default: out += b;
            }
        }
    }
    out += ")Tj\n";
    return true;
}

// Gives the style that draws glyphs of another face at the size of base. When Qt chose the base's
// own face, base itself is returned and no second font is made.
Style& FontSet::fallback(Style& base, const QRawFont& raw)
{
    Face& f = face(raw);
    if (&f == base.face)
        return base;
    // A reference into the map: a new pair gets a null entry here, which is filled once the style
    // is built.
    Style*& known = m_fallbackOf[{&base, &f}];
    if (known)
        return *known;
    auto made = std::make_unique<Style>();
    Style& s = *made;
    s.spec = base.spec;
    s.font = base.font;
    s.face = &f;
    s.raw = raw;
    s.used.assign(f.unicode.size(), false);
    s.resource = "F" + QByteArray::number(++m_fonts);
    s.size = base.size;
    s.ascent = base.ascent;
    s.lineHeight = base.lineHeight;
    known = &s;
    m_fallbacks.push_back(std::move(made));
    return s;
}

// Shows one glyph by number, for text placed glyph by glyph. A number outside the face becomes
// glyph 0.
void FontSet::glyph(QByteArray& out, Style& s, unsigned g, char32_t u)
{
    if (g >= s.used.size())
        g = 0;
    // A real character may replace the kShaped mark, but a character already recorded is kept.
    if (g != 0 && (s.face->unicode[g] == 0 || s.face->unicode[g] == Face::kShaped))
        s.face->unicode[g] = u;
    s.used[g] = true;
    out += '<' + hex4(g) + ">Tj\n";
}

bool FontSet::embedsOpenType() const
{
    for (const auto& [key, face] : m_faces)
        if (face->cff)
            return true;
    return false;
}

// Adds up the plain advances without kerning, which matches how FontSet::text sets glyphs side by
// side. A character the face lacks counts with the advance of glyph 0.
double FontSet::width(Style& s, const QString& line)
{
    double width = 0;
    for (char32_t u : line.toUcs4())
        width += s.advance(s.face->glyph(u));
    return width;
}

// Reserves object numbers for the styles known so far, so they can be referred to before
// FontSet::write defines them. Styles that have a number keep it, so repeated calls are harmless.
void FontSet::number(ObjectFile& file)
{
    for (const auto* list : {&m_styles, &m_retired, &m_fallbacks})
        for (const auto& style : *list)
            if (style && style->object == 0)
                style->object = file.newObject();
}

// Writes the faces with their styles and returns the entries for the resources' font dictionary.
// Styles that came after the last FontSet::number call get their object number here.
QByteArray FontSet::write(ObjectFile& file)
{
    QByteArray fonts;
    for (const auto& [key, face] : m_faces) {
        std::vector<Style*> styles;
        for (const auto* list : {&m_styles, &m_retired, &m_fallbacks})
            for (const auto& style : *list)
                if (style && style->face == face.get()) {
                    if (style->object == 0)
                        style->object = file.newObject();
                    styles.push_back(style.get());
                    fonts += " /" + style->resource + ' ' + ref(style->object);
                }
        writeFace(file, *face, styles);
    }
    return fonts;
}

// Writes what the styles of a face share once, namely font file, descriptor and character map, and
// then a pair of font objects per style, as widths are kept by style.
void FontSet::writeFace(ObjectFile& file, Face& f, const std::vector<Style*>& styles)
{
    QByteArray used;
    for (unsigned g = 1; g < f.unicode.size(); ++g)
        if (f.unicode[g] != 0) {
            used += char(g >> 8);
            used += char(g);
        }
    const QByteArray program = subsetProgram(f);

    // The subset's tag: six capitals that follow from the glyphs it holds.
    QByteArray name;
    // The same glyphs of the same font give the same tag, and another selection almost surely a
    // different one. A digest byte of 200 gives 200 % 26 = 18, the letter S.
    const QByteArray digest = QCryptographicHash::hash(used + f.postscriptName, QCryptographicHash::Sha1);
    for (int i = 0; i < 6; ++i)
        name += char('A' + uchar(digest[i]) % 26);
    name += '+' + f.postscriptName;

    const QByteArray head = faceTable(f.face, "head"), hhea = faceTable(f.face, "hhea"),
                     os2 = faceTable(f.face, "OS/2"), post = faceTable(f.face, "post");
    const double scale = 1000.0 / f.upem;
    // Converts font units to thousandths of the size: with 2048 units per em, 1536 becomes 750.
    // The chop removes the separator num leaves after a number.
    const auto units = [&](int v) {
        QByteArray n;
        num(n, v * scale);
        n.chop(1);
        return n;
    };
    const int ascent = be16(hhea, 4), descent = be16(hhea, 6);
    // The OS/2 table has a capital height from version 2 on; an older or absent table falls back
    // to the ascent.
    const int capHeight = be16(os2, 0) >= 2 ? be16(os2, 88) : ascent;
    // The angle is 16.16 fixed point with a signed whole part and an unsigned fraction, hence the
    // mask: FFF3 8000 is -13 + 0.5 = -12.5.
    const double italicAngle = be16(post, 4) + (be16(post, 6) & 0xffff) / 65536.0;
    int flags = 32;  // non-symbolic
    if (italicAngle != 0)
        flags |= 64;

    const int fontFile = file.newObject(), descriptor = file.newObject(), toUnicode = file.newObject();
    // TrueType outlines as a TrueType program, PostScript ones in their
    // OpenType file.
    file.stream(fontFile, f.cff ? QByteArray(" /Subtype /OpenType") : " /Length1 " + QByteArray::number(program.size()),
                program);
    file.object(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(flags)
                                + " /FontBBox [" + units(be16(head, 36)) + ' ' + units(be16(head, 38)) + ' '
                                + units(be16(head, 40)) + ' ' + units(be16(head, 42)) + "] /ItalicAngle "
                                + QByteArray::number(italicAngle, 'f', 2) + " /Ascent " + units(ascent)
                                + " /Descent " + units(descent) + " /CapHeight " + units(capHeight)
                                + " /StemV 80 " + (f.cff ? "/FontFile3 " : "/FontFile2 ") + ref(fontFile) + " >>");
    file.stream(toUnicode, QByteArray(), toUnicodeCMap(f));
    // One font of the PDF for each size, all on the one embedded subset.
    for (Style* style : styles) {
        const int cidFont = file.newObject();
        // The string's codes are glyph numbers: CIDs of a TrueType font
        // mapped one to one, the glyphs of a PostScript one by number.
        file.object(cidFont, "<< /Type /Font /Subtype " + QByteArray(f.cff ? "/CIDFontType0" : "/CIDFontType2")
                                 + " /BaseFont /" + name
                                 + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                                   "/FontDescriptor "
                                 + ref(descriptor) + " /DW 0 /W [" + widthsOf(*style) + "]"
                                 + (f.cff ? "" : " /CIDToGIDMap /Identity") + " >>");
        // This is the object the page resources name. Identity-H reads the strings as two-byte
        // codes and passes them on unchanged.
        file.object(style->object, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                                       + " /Encoding /Identity-H /DescendantFonts [" + ref(cidFont)
                                       + "] /ToUnicode " + ref(toUnicode) + " >>");
    }
}

} // namespace r08::platform::report::pdf
