#include "platform/report/PdfWriter.h"

#include "platform/Error.h"
#include "platform/report/Renderer.h"
#include "platform/report/TextMetrics.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QSaveFile>

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <array>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace r08::platform::report {

namespace {

// Millimetres to PDF points.
constexpr double kPtPerMm = 72.0 / 25.4;

// Fixed objects; the others are numbered as they come.
enum : int { kCatalog = 1, kPageTree, kResources, kInfo, kFirstFree };

// Appends a number with up to `decimals` decimals (trailing zeros left out,
// to keep the page streams small) and a blank.
void num(QByteArray& out, double v, int decimals = 4)
{
    long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    long long m = std::llround(v * double(unit));
    char buf[48];
    int n = sizeof buf;
    buf[--n] = ' ';
    if (m < 0) {
        out += '-';
        m = -m;
    }
    long long frac = m % unit;
    if (frac != 0) {
        int digits = decimals;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        for (int i = 0; i < digits; ++i, frac /= 10)
            buf[--n] = char('0' + frac % 10);
        buf[--n] = '.';
    }
    long long whole = m / unit;
    do {
        buf[--n] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    out.append(buf + n, qsizetype(sizeof buf) - n);
}

// The painter truncates a text's origin to a grid of 1/64 reference pixel;
// the PDF does the same, so that both put every glyph on the same device
// pixel.
double onTextGrid(double mm)
{
    constexpr double kSteps = 64 * kRefPixelsPerMm;
    return std::floor(mm * kSteps) / kSteps;
}

void colour(QByteArray& out, const QColor& c, const char* op)
{
    num(out, c.redF());
    num(out, c.greenF());
    num(out, c.blueF());
    out += op;
    out += '\n';
}

// At the fastest level: page streams repeat themselves so much that it
// packs them nearly as well as the default one, in half the time.
QByteArray deflated(const QByteArray& data)
{
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_BEST_SPEED)
        != Z_OK)
        throw Error(QStringLiteral("Falha ao compactar o conteúdo do PDF."));
    out.truncate(qsizetype(size));
    return out;
}

// Four upper-case hex digits, as CMaps and text strings write a 16-bit code.
QByteArray hex4(unsigned code)
{
    return QByteArray::number((code & 0xffff) + 0x10000, 16).mid(1).toUpper();
}

QByteArray hexUtf16(const QString& text)
{
    QByteArray out("<FEFF");
    for (QChar c : text)
        out += hex4(c.unicode());
    return out + '>';
}

int be16(const QByteArray& table, int offset)
{
    if (offset + 2 > table.size())
        return 0;
    return int(qint16((uchar(table[offset]) << 8) | uchar(table[offset + 1])));
}

// A TrueType face as embedded: the tables of the font Qt resolved for a text
// style (the one the engine measured with), the glyphs used so far and which
// character each stands for.
struct Face {
    hb_face_t* face = nullptr;
    hb_font_t* font = nullptr;
    unsigned upem = 1000;
    QByteArray postscriptName;
    std::vector<char32_t> unicode;  // by glyph; 0: unused
    std::array<int, 0x250> latin{};   // glyph of each Latin character, -1: not looked up

    Face() { latin.fill(-1); }
    ~Face()
    {
        hb_font_destroy(font);
        hb_face_destroy(face);
    }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    unsigned glyph(char32_t u)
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
};

// A text style of the document: its face at a size, a font of the PDF of its
// own. Its glyph widths are the advances the painter sets glyphs by at that
// size, so that the glyphs of a string land where the painter puts them.
struct Style {
    Font spec;
    Face* face = nullptr;
    QRawFont raw;       // the face at the style's size in reference pixels
    double size = 0;    // millimetres
    double ascent = 0;  // millimetres
    double lineHeight = 0;
    QByteArray resource;
    int object = 0;  // the Type0 font
    std::vector<bool> used;  // by glyph

    std::vector<double> advances;  // by glyph, in millimetres; -1: not looked up

    double advance(unsigned glyph)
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
};

// Compresses and writes the file's objects on a thread of its own, in the
// order they were handed over, so that the pages are packed and written while
// the next ones are produced. A failure there stops the writing; the owner
// finds it at its next hand-over or at finish().
class FileWriter {
public:
    explicit FileWriter(const QString& name) : m_fileName(name), m_file(name) {}
    ~FileWriter()
    {
        // Abandoned: what is still queued would only be thrown away with the file.
        {
            std::lock_guard lock(m_mutex);
            m_jobs.clear();
        }
        stop();
    }
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void open()
    {
        if (!m_file.open(QIODevice::WriteOnly))
            throw failure();
        put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        m_thread = std::thread([this] { run(); });
    }

    // Queues an object: `data` deflated into a stream with `dictionary`
    // when `packed`, else `data` as the object's body.
    void add(int object, QByteArray dictionary, QByteArray data, bool packed)
    {
        std::unique_lock lock(m_mutex);
        // A few objects ahead at most, so that memory stays that of a page or two.
        m_room.wait(lock, [&] { return m_jobs.size() < kAhead || m_failure; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_jobs.push_back({object, std::move(dictionary), std::move(data), packed});
        m_work.notify_one();
    }

    // Waits for everything queued to be written; the file is the caller's
    // again afterwards (offsets(), written(), put(), commit()).
    void finish()
    {
        stop();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    const std::vector<qint64>& offsets() const { return m_offsets; }
    qint64 written() const { return m_written; }

    void put(const QByteArray& bytes)
    {
        if (m_file.write(bytes) != bytes.size())
            throw failure();
        m_written += bytes.size();
    }

    void commit()
    {
        // commit() would not see a failure of its own last flush.
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError || !m_file.commit())
            throw failure();
    }

private:
    static constexpr size_t kAhead = 8;

    struct Job {
        int object;
        QByteArray dictionary;
        QByteArray data;
        bool packed;
    };

    Error failure() const
    {
        if (m_file.error() == QFileDevice::NoError)
            return Error(QCoreApplication::translate("r08::platform::report::Renderer",
                                                     "Não foi possível gravar o arquivo \"%1\".")
                             .arg(m_fileName));
        return Error(QCoreApplication::translate("r08::platform::report::Renderer",
                                                 "Não foi possível gravar o arquivo \"%1\": %2")
                         .arg(m_fileName, m_file.errorString()));
    }

    void begin(int object)
    {
        if (size_t(object) >= m_offsets.size())
            m_offsets.resize(size_t(object) + 1, 0);
        m_offsets[size_t(object)] = m_written;
        put(QByteArray::number(object) + " 0 obj\n");
    }

    void writeObject(int object, const QByteArray& body)
    {
        begin(object);
        put(body);
        put("\nendobj\n");
    }

    void writeStream(int object, const QByteArray& dictionary, const QByteArray& data)
    {
        const QByteArray packed = deflated(data);
        begin(object);
        put("<<" + dictionary + " /Filter /FlateDecode /Length " + QByteArray::number(packed.size())
            + " >>\nstream\n");
        put(packed);
        put("\nendstream\nendobj\n");
    }

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_work.wait(lock, [&] { return !m_jobs.empty() || m_stopping; });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            try {
                if (job.packed)
                    writeStream(job.object, job.dictionary, job.data);
                else
                    writeObject(job.object, job.data);
            } catch (...) {
                std::lock_guard lock(m_mutex);
                m_failure = std::current_exception();
                m_jobs.clear();
                m_room.notify_all();
                return;
            }
            std::lock_guard lock(m_mutex);
            m_room.notify_all();
        }
    }

    void stop()
    {
        if (!m_thread.joinable())
            return;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_work.notify_one();
        m_thread.join();
    }

    QString m_fileName;
    QSaveFile m_file;
    // The file's state: the writing thread's while it runs, the owner's after finish().
    qint64 m_written = 0;
    std::vector<qint64> m_offsets;  // by object number, 0: not yet written

    std::mutex m_mutex;
    std::condition_variable m_work, m_room;
    std::deque<Job> m_jobs;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::thread m_thread;
};

} // namespace

struct PdfWriter::Private {
    explicit Private(const QString& name) : file(name) {}

    FileWriter file;
    int objects = kFirstFree - 1;  // the highest object number given out
    std::vector<int> pages;
    std::map<QString, std::unique_ptr<Face>> faces;  // by family and style name
    std::vector<std::unique_ptr<Style>> styles;       // by Document::fonts index
    std::vector<std::unique_ptr<Style>> retired;      // written on pages, replaced in styles since
    int fonts = 0;
    QHash<qint64, int> images;                        // image objects by QImage::cacheKey()
    QByteArray content;

    int newObject() { return ++objects; }

    void object(int object, const QByteArray& body) { file.add(object, {}, body, false); }

    void stream(int object, const QByteArray& dictionary, const QByteArray& data)
    {
        file.add(object, dictionary, data, true);
    }

    Style& style(const Document& document, int index);
    Face& face(const QRawFont& raw);
    int image(const QImage& image);
    void text(Style& s, const QString& line);
    void writeFont(Face& face, const std::vector<Style*>& styles);
};

Face& PdfWriter::Private::face(const QRawFont& raw)
{
    const QString key = raw.familyName() + u'|' + raw.styleName();
    if (const auto known = faces.find(key); known != faces.end())
        return *known->second;
    // The tables a TrueType font needs in a PDF, gathered into a font file
    // the subsetter can read.
    hb_face_t* builder = hb_face_builder_create();
    for (const char* tag : {"head", "hhea", "maxp", "hmtx", "cmap", "loca", "glyf", "cvt ", "fpgm", "prep", "name",
                            "OS/2", "post"}) {
        const QByteArray table = raw.fontTable(tag);
        if (table.isEmpty())
            continue;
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
    if (raw.fontTable("glyf").isEmpty() || hb_face_get_glyph_count(f->face) == 0)
        throw Error(QStringLiteral("A fonte \"%1\" não tem contornos TrueType e não pode ser incluída no PDF.")
                        .arg(key));
    f->unicode.assign(hb_face_get_glyph_count(f->face), 0);
    char name[64];
    unsigned length = sizeof name;
    hb_ot_name_get_utf8(f->face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &length, name);
    for (unsigned i = 0; i < length; ++i)
        if (std::isalnum(uchar(name[i])) || name[i] == '-')
            f->postscriptName += name[i];
    if (f->postscriptName.isEmpty())
        f->postscriptName = "Font" + QByteArray::number(faces.size() + 1);
    return *faces.emplace(key, std::move(f)).first->second;
}

Style& PdfWriter::Private::style(const Document& document, int index)
{
    if (size_t(index) < styles.size() && styles[size_t(index)] && styles[size_t(index)]->spec == document.fonts[size_t(index)])
        return *styles[size_t(index)];
    styles.resize(std::max(styles.size(), size_t(index) + 1));
    auto made = std::make_unique<Style>();
    Style& s = *made;
    s.spec = document.fonts[size_t(index)];
    const QFont qfont = referenceFont(s.spec);
    const QFontMetricsF metrics(qfont);
    s.raw = QRawFont::fromFont(qfont);
    s.face = &face(s.raw);
    s.used.assign(s.face->unicode.size(), false);
    s.resource = "F" + QByteArray::number(++fonts);
    s.size = qfont.pixelSize() / kRefPixelsPerMm;
    s.ascent = metrics.ascent() / kRefPixelsPerMm;
    s.lineHeight = metrics.height() / kRefPixelsPerMm;
    // A font of the PDF may stand for an earlier one of this index.
    if (styles[size_t(index)])
        retired.push_back(std::move(styles[size_t(index)]));
    styles[size_t(index)] = std::move(made);
    return s;
}

// Appends a line as one string of two-byte glyph numbers, escaped where a
// literal string needs it.
void PdfWriter::Private::text(Style& s, const QString& line)
{
    content += '(';
    for (qsizetype i = 0; i < line.size(); ++i) {
        char32_t u = line[i].unicode();
        if (line[i].isHighSurrogate() && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(line[i], line[i + 1]);
            ++i;
        }
        const unsigned g = s.face->glyph(u);
        if (g == 0)
            continue;  // nothing the face can draw
        if (s.face->unicode[g] == 0)
            s.face->unicode[g] = u;
        s.used[g] = true;
        for (const char b : {char(g >> 8), char(g & 0xff)}) {
            switch (b) {
            case '(': case ')': case '\\': content += '\\'; content += b; break;
            case '\r': content += "\\r"; break;
            case '\n': content += "\\n"; break;
            default: content += b;
            }
        }
    }
    content += ")Tj\n";
}

int PdfWriter::Private::image(const QImage& source)
{
    auto it = images.constFind(source.cacheKey());
    if (it != images.cend())
        return *it;
    const bool alpha = source.hasAlphaChannel();
    const QImage rgb = source.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    QByteArray pixels;
    pixels.reserve(qsizetype(w) * h * 3);
    for (int y = 0; y < h; ++y)
        pixels.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(w) * 3);
    const QByteArray size = " /Width " + QByteArray::number(w) + " /Height " + QByteArray::number(h)
        + " /BitsPerComponent 8";
    QByteArray mask;
    if (alpha) {
        const QImage a = source.convertToFormat(QImage::Format_Alpha8);
        QByteArray values;
        values.reserve(qsizetype(w) * h);
        for (int y = 0; y < h; ++y)
            values.append(reinterpret_cast<const char*>(a.constScanLine(y)), w);
        if (values.count(char(0xff)) != values.size()) {
            const int m = newObject();
            stream(m, " /Type /XObject /Subtype /Image /ColorSpace /DeviceGray" + size, values);
            mask = " /SMask " + QByteArray::number(m) + " 0 R";
        }
    }
    const int object = newObject();
    stream(object, " /Type /XObject /Subtype /Image /ColorSpace /DeviceRGB" + size + mask, pixels);
    images.insert(source.cacheKey(), object);
    return object;
}

void PdfWriter::Private::writeFont(Face& f, const std::vector<Style*>& styles)
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        throw Error(QStringLiteral("Memória insuficiente para gravar o PDF."));
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    hb_set_t* chars = hb_subset_input_unicode_set(input);
    hb_set_add(glyphs, 0);
    QByteArray cmap, used;
    int entries = 0;
    const double scale = 1000.0 / f.upem;
    for (unsigned g = 1; g < f.unicode.size(); ++g) {
        if (f.unicode[g] == 0)
            continue;
        hb_set_add(glyphs, g);
        hb_set_add(chars, f.unicode[g]);
        used += char(g >> 8);
        used += char(g);
        if (entries % 100 == 0) {
            if (entries > 0)
                cmap += "endbfchar\n";
            cmap += "100 beginbfchar\n";  // the count is fixed below
        }
        ++entries;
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

    // The subset's tag: six capitals that follow from the glyphs it holds.
    QByteArray name;
    const QByteArray digest = QCryptographicHash::hash(used + f.postscriptName, QCryptographicHash::Sha1);
    for (int i = 0; i < 6; ++i)
        name += char('A' + uchar(digest[i]) % 26);
    name += '+' + f.postscriptName;

    const auto table = [&](const char* tag) {
        hb_blob_t* t = hb_face_reference_table(f.face, HB_TAG(tag[0], tag[1], tag[2], tag[3]));
        unsigned n = 0;
        const char* bytes = hb_blob_get_data(t, &n);
        QByteArray copy(bytes, qsizetype(n));
        hb_blob_destroy(t);
        return copy;
    };
    const QByteArray head = table("head"), hhea = table("hhea"), os2 = table("OS/2"), post = table("post");
    const auto units = [&](int v) {
        QByteArray n;
        num(n, v * scale);
        n.chop(1);
        return n;
    };
    const int ascent = be16(hhea, 4), descent = be16(hhea, 6);
    const int capHeight = be16(os2, 0) >= 2 ? be16(os2, 88) : ascent;
    const double italicAngle = be16(post, 4) + (be16(post, 6) & 0xffff) / 65536.0;
    int flags = 32;  // non-symbolic
    if (italicAngle != 0)
        flags |= 64;

    const int fontFile = newObject(), descriptor = newObject(), toUnicode = newObject();
    stream(fontFile, " /Length1 " + QByteArray::number(program.size()), program);
    object(descriptor, "<< /Type /FontDescriptor /FontName /" + name + " /Flags " + QByteArray::number(flags)
                           + " /FontBBox [" + units(be16(head, 36)) + ' ' + units(be16(head, 38)) + ' '
                           + units(be16(head, 40)) + ' ' + units(be16(head, 42)) + "] /ItalicAngle "
                           + QByteArray::number(italicAngle, 'f', 2) + " /Ascent " + units(ascent) + " /Descent "
                           + units(descent) + " /CapHeight " + units(capHeight) + " /StemV 80 /FontFile2 "
                           + QByteArray::number(fontFile) + " 0 R >>");
    stream(toUnicode, QByteArray(),
           "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
               + cmap + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
    // One font of the PDF for each size, all on the one embedded subset.
    for (Style* style : styles) {
        QByteArray widths;
        unsigned previous = 0;
        for (unsigned g = 1; g < style->used.size(); ++g) {
            if (!style->used[g])
                continue;
            // Consecutive glyphs share one list of widths.
            if (previous == 0 || g != previous + 1) {
                if (previous != 0)
                    widths += "] ";
                widths += QByteArray::number(g) + " [";
            }
            num(widths, style->advance(g) / style->size * 1000, 6);
            previous = g;
        }
        if (previous != 0)
            widths += ']';
        const int cidFont = newObject();
        object(cidFont, "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + name
                            + " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor "
                            + QByteArray::number(descriptor) + " 0 R /DW 0 /W [" + widths + "] /CIDToGIDMap /Identity >>");
        object(style->object, "<< /Type /Font /Subtype /Type0 /BaseFont /" + name
                                  + " /Encoding /Identity-H /DescendantFonts [" + QByteArray::number(cidFont)
                                  + " 0 R] /ToUnicode " + QByteArray::number(toUnicode) + " 0 R >>");
    }
}

PdfWriter::PdfWriter(const QString& fileName) : d(std::make_unique<Private>(fileName))
{
    d->file.open();
    d->content.reserve(1 << 20);
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::addPage(const Document& document, const Page& page)
{
    QByteArray& out = d->content;
    out.resize(0);  // keeps the room the pages so far needed
    // Whole points, as paged devices size the paper, with the page model's
    // origin at the top of it.
    const QSize paper = pageLayout(document.pageSize).fullRectPoints().size();
    const double width = paper.width(), height = paper.height();
    // Millimetres from the top-left corner, as in the page model; bevelled
    // corners and flat line ends, as the painter draws them.
    const QByteArray scale = QByteArray::number(kPtPerMm, 'f', 8);
    out += scale + " 0 0 -" + scale + " 0 ";
    num(out, height);
    out += "cm 2 j\n";
    bool inText = false;
    const Style* font = nullptr;
    QColor fill, stroke;
    double lineWidth = -1;
    const auto endText = [&] {
        if (std::exchange(inText, false))
            out += "ET\n";
    };
    const auto box = [&](const QRectF& r) {
        num(out, r.left());
        num(out, r.top());
        num(out, r.width());
        num(out, r.height());
        out += "re ";
    };
    const auto setFill = [&](const QColor& c) {
        if (c != fill)
            colour(out, fill = c, "rg");
    };
    const auto setStroke = [&](const QColor& c, double w) {
        if (c != stroke)
            colour(out, stroke = c, "RG");
        if (w != lineWidth) {
            num(out, lineWidth = w);
            out += "w\n";
        }
    };
    for (const Primitive& p : page.items) {
        switch (p.kind) {
        case Primitive::Kind::Text: {
            if (p.font < 0 || p.font >= int(document.fonts.size()) || p.text.isEmpty())
                break;
            Style& s = d->style(document, p.font);
            if (p.clip) {
                endText();
                out += "q ";
                box(p.rect);
                out += "W n\n";
            }
            setFill(p.color);
            if (!inText) {
                out += "BT\n";
                inText = true;
            }
            if (font != &s) {
                font = &s;
                out += '/' + s.resource + ' ';
                num(out, s.size, 7);
                out += "Tf\n";
            }
            double y = p.rect.top() + s.ascent;
            const auto place = [&](const QString& line, double advance) {
                double x = p.rect.left();
                if (p.align == HAlign::Right)
                    x = p.rect.right() - advance;
                else if (p.align == HAlign::Center)
                    x = p.rect.left() + (p.rect.width() - advance) / 2;
                out += "1 0 0 -1 ";
                // Finer than the rest: a text's glyphs are then where the
                // painter's own PDF put them, to the millionth of a point.
                num(out, onTextGrid(x), 7);
                num(out, onTextGrid(y), 7);
                out += "Tm ";
                d->text(s, line);
                y += s.lineHeight;
            };
            if (!p.text.contains(u'\n')) {
                place(p.text, p.advance);
            } else {
                for (const QString& line : p.text.split(u'\n')) {
                    double width = 0;
                    for (char32_t u : line.toUcs4())
                        width += s.advance(s.face->glyph(u));
                    place(line, width);
                }
            }
            if (p.clip) {
                endText();
                out += "Q\n";
                // What the clip's state held is back as it was before it.
                font = nullptr;
                fill = stroke = QColor();
                lineWidth = -1;
            }
            break;
        }
        case Primitive::Kind::Rect: {
            if (!p.fill.isValid() && !p.pen.isValid())
                break;
            endText();
            if (p.fill.isValid())
                setFill(p.fill);
            if (p.pen.isValid())
                setStroke(p.pen, p.penWidth);
            box(p.rect);
            out += p.fill.isValid() ? (p.pen.isValid() ? "B\n" : "f\n") : "S\n";
            break;
        }
        case Primitive::Kind::Line:
            endText();
            setStroke(p.color, p.penWidth);
            num(out, p.rect.left());
            num(out, p.rect.top());
            out += "m ";
            num(out, p.rect.right());
            num(out, p.rect.bottom());
            out += "l S\n";
            break;
        case Primitive::Kind::Image: {
            if (p.image.isNull())
                break;
            endText();
            const int object = d->image(p.image);
            out += "q ";
            num(out, p.rect.width());
            out += "0 0 ";
            num(out, -p.rect.height());
            num(out, p.rect.left());
            num(out, p.rect.bottom());
            out += "cm /Im" + QByteArray::number(object) + " Do Q\n";
            break;
        }
        case Primitive::Kind::Mark:
            break;
        }
    }
    endText();
    for (const auto* list : {&d->styles, &d->retired})
        for (const auto& style : *list)
            if (style && style->object == 0)
                style->object = d->newObject();
    const int contents = d->newObject(), pageObject = d->newObject();
    d->stream(contents, QByteArray(), out);
    const QByteArray dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(width, 'f', 2) + ' '
        + QByteArray::number(height, 'f', 2);
    d->object(pageObject, dict + "] /Resources 3 0 R /Contents " + QByteArray::number(contents) + " 0 R >>");
    d->pages.push_back(pageObject);
}

void PdfWriter::commit(const Document& document)
{
    QByteArray fonts, images;
    for (const auto& [key, face] : d->faces) {
        std::vector<Style*> styles;
        for (const auto* list : {&d->styles, &d->retired})
            for (const auto& style : *list)
                if (style && style->face == face.get()) {
                    if (style->object == 0)
                        style->object = d->newObject();
                    styles.push_back(style.get());
                    fonts += " /" + style->resource + ' ' + QByteArray::number(style->object) + " 0 R";
                }
        d->writeFont(*face, styles);
    }
    for (const int object : std::as_const(d->images))
        images += " /Im" + QByteArray::number(object) + ' ' + QByteArray::number(object) + " 0 R";
    d->object(kResources, "<< /ProcSet [/PDF /Text /ImageC] /Font <<" + fonts + " >> /XObject <<" + images + " >> >>");
    QByteArray kids;
    for (const int page : d->pages)
        kids += QByteArray::number(page) + " 0 R ";
    d->object(kPageTree, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(d->pages.size()) + " >>");
    d->object(kCatalog, "<< /Type /Catalog /Pages 2 0 R >>");
    const QByteArray created = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    d->object(kInfo, "<< /Title " + hexUtf16(document.name) + " /Creator " + hexUtf16(document.name)
                         + " /CreationDate (D:" + created + ") >>");
    d->file.finish();
    std::vector<qint64> offsets = d->file.offsets();
    offsets.resize(size_t(d->objects) + 1, 0);
    const qint64 xref = d->file.written();
    QByteArray table = "xref\n0 " + QByteArray::number(offsets.size()) + "\n0000000000 65535 f \n";
    for (size_t i = 1; i < offsets.size(); ++i)
        table += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    const QByteArray id = QCryptographicHash::hash(document.name.toUtf8() + created + QByteArray::number(xref),
                                                   QCryptographicHash::Md5)
                              .toHex();
    table += "trailer\n<< /Size " + QByteArray::number(offsets.size()) + " /Root 1 0 R /Info 4 0 R /ID [<" + id
        + "> <" + id + ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    d->file.put(table);
    d->file.commit();
}

} // namespace r08::platform::report
