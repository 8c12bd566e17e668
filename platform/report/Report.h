#pragma once

#include "platform/report/TextStyle.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// The model of a banded report. A report walks its pipeline and prints, in
// this order: the page header on every page, the title once, the group
// headers when a group starts, the detail band for every record, the group
// footers when a group ends, the summary, and the page footer at the bottom of
// every page. A sub-report in a band prints a child report with its own
// pipeline and bands, either as one block (lots of a chamber, legends) or
// flowing over pages in columns (the rows of a long list). Lengths are
// thousandths of a millimetre; element positions are relative to their band.
//
//   MemoryPipeline rows(...);
//   Report report(QStringLiteral("ppRel"), &rows);
//   Band& detail = report.addBand(Band::Kind::Detail, QStringLiteral("ppDetailBand1"), mm(4));
//   detail.add<DBText>(QStringLiteral("ppDBText1"), Box{0, 0, mm(30), mm(3.5)}, &rows, QStringLiteral("NAME"));
//   Group& lot = report.addGroup(QStringLiteral("ppGroup1"), QStringLiteral("LOT"));
//   lot.keepTogether = true;
//   writePdf(*produce(report), fileName);   // Engine.h, PdfWriter.h

namespace r08::platform::report {

class DataPipeline;
class Band;
class Group;
class Region;
class Report;

// Layout lengths in thousandths of a millimetre.
using Length = int;
inline Length mm(double millimetres) { return Length(std::lround(millimetres * 1000.0)); }

struct Box {
    Length left = 0;
    Length top = 0;
    Length width = 0;
    Length height = 0;
    Length right() const { return left + width; }
    Length bottom() const { return top + height; }
};

class Element {
public:
    enum class Kind { Label, DBText, SystemValue, Calc, Shape, Line, Image, Region, SubReport };

    Element(Kind kind, QString name, Box box) : name(std::move(name)), box(box), m_kind(kind) {}
    virtual ~Element() = default;
    Kind kind() const { return m_kind; }
    bool isText() const { return m_kind <= Kind::Calc; }

    QString name;
    Box box;
    bool visible = true;
    // Height follows the band's printed height (shapes and rules of a growing row).
    bool followBandHeight = false;
    // Placed below this element of the same band once it has its printed size,
    // keeping the design gap; takes its place when it is hidden.
    Element* shiftRelativeTo = nullptr;
    // Moves down by as much as the band's other content grew.
    bool anchorBottom = false;
    // The region holding the element, if any (set by Region::add).
    Region* region = nullptr;

private:
    Kind m_kind;
};

// Common ground of everything that prints a text.
class TextElement : public Element {
public:
    using Element::Element;
    Font font;
    QColor color = Qt::black;
    HAlign align = HAlign::Left;
    // Width follows the text (left edge kept, right edge kept when right-aligned).
    bool autoSize = false;
    // A value (field, count, sum, system value) wider than its box is cut at
    // the box's edges, set from its left edge so that its beginning shows; a
    // label's caption, written for its place, is drawn whole. Above zero, a
    // one-line text is first set smaller, in half points down to this size,
    // until it fits.
    double minPointSize = 0;
    Wrap wrap = Wrap::None;
    // Height grows with the wrapped lines.
    bool stretch = false;
    // Numbers: "#,0;-#,0" style; dates: "dd/mm/yyyy hh:nn" style.
    QString displayFormat;
    bool blankWhenZero = false;
};

class Label : public TextElement {
public:
    Label(QString name, Box box, QString caption = {})
        : TextElement(Kind::Label, std::move(name), box), caption(std::move(caption)) {}
    QString caption;
};

// A field of the current record; as a memo it wraps and stretches.
class DBText : public TextElement {
public:
    DBText(QString name, Box box, DataPipeline* pipeline, QString field)
        : TextElement(Kind::DBText, std::move(name), box), pipeline(pipeline), field(std::move(field)) {}
    DataPipeline* pipeline;
    QString field;
};

class SystemValue : public TextElement {
public:
    enum class Value { PrintDateTime, PrintDate, PrintTime, PageNumber, PageCaption };
    SystemValue(QString name, Box box, Value value)
        : TextElement(Kind::SystemValue, std::move(name), box), value(value) {}
    Value value;
};

// Count of the records printed, or sum of a field over them, in the report whose
// band holds it; started again when resetGroup starts a new group. The running
// value belongs to the production walking the report, not to the element.
class Calc : public TextElement {
public:
    enum class Op { Count, Sum };
    Calc(QString name, Box box, Op op, DataPipeline* pipeline = nullptr, QString field = {})
        : TextElement(Kind::Calc, std::move(name), box), op(op), pipeline(pipeline), field(std::move(field)) {}
    Op op;
    DataPipeline* pipeline;
    QString field;
    Group* resetGroup = nullptr;
};

class Shape : public Element {
public:
    Shape(QString name, Box box) : Element(Kind::Shape, std::move(name), box) {}
    QColor fill = Qt::white;             // invalid: no fill
    QColor outline = Qt::black;          // invalid: no outline
    double outlineWidthPt = 0.25;
};

class Line : public Element {
public:
    enum class Position { Top, Bottom, Left, Right };
    Line(QString name, Box box, Position position = Position::Top)
        : Element(Kind::Line, std::move(name), box), position(position) {}
    Position position;
    double widthPt = 0.75;
    QColor color = Qt::black;
};

class Image : public Element {
public:
    Image(QString name, Box box) : Element(Kind::Image, std::move(name), box) {}
    QImage image;
    bool stretch = true;
    bool keepAspect = true;
    bool center = true;
};

// A container: hiding it hides all it holds; it is never split across pages.
// Positions of its elements are relative to the band, like any other element.
class Region : public Element {
public:
    Region(QString name, Box box) : Element(Kind::Region, std::move(name), box) {}
    template <class T, class... A> T& add(A&&... args)
    {
        auto e = std::make_unique<T>(std::forward<A>(args)...);
        T& r = *e;
        r.region = this;
        elements.push_back(std::move(e));
        return r;
    }
    std::vector<std::unique_ptr<Element>> elements;
    bool stretch = false;
    QColor fill;     // invalid: transparent
    QColor outline;  // invalid: none
};

// A child report printed inside a band of its parent.
class SubReport : public Element {
public:
    enum class Fill { Down, Across };
    SubReport(QString name, Box box);
    ~SubReport() override;
    Report& report() { return *child; }

    std::unique_ptr<Report> child;
    // Caption of its node in the outline of the pages, where it starts; empty:
    // no node.
    QString outline;
    // Continues over pages in the page flow (may hold newspaper columns); when
    // false it is laid out as one block that moves to the next page when it does
    // not fit, and is split only when taller than a page.
    bool flow = false;
    // Left edges of the columns relative to the sub-report; empty: one column.
    std::vector<Length> columnLefts;
    Length columnWidth = 0;
    Fill fill = Fill::Down;
    // With no record to walk it prints nothing at all, not even its title,
    // column headers or summary; as a block it then takes no room and what is
    // shifted relative to it takes its place.
    bool skipWhenEmpty = false;
};

class Band {
public:
    enum class Kind { Title, PageHeader, ColumnHeader, Detail, ColumnFooter, GroupHeader, GroupFooter, Summary, PageFooter };
    Band(Kind kind, QString name, Length height) : kind(kind), name(std::move(name)), height(height) {}

    template <class T, class... A> T& add(A&&... args)
    {
        auto e = std::make_unique<T>(std::forward<A>(args)...);
        T& r = *e;
        elements.push_back(std::move(e));
        return r;
    }

    Kind kind;
    QString name;
    Length height;
    bool visible = true;
    // Grows to hold its content.
    bool stretch = false;
    // Starts on a fresh page (summary).
    bool newPage = false;
    // When it does not fit what is left of the column it is cut between its
    // blocks and goes on in the next column, instead of moving there whole. A
    // block is an element (a region with what it holds, a sub-report laid out
    // as one block, a text, a shape) not following the band's height; each is
    // kept whole where a fresh column holds it.
    bool canBreak = false;
    // Its first block (the whole band unless it can break) does not open a
    // column on its own: when it does not fit below the detail row printed just
    // before it, that row moves on with it.
    bool keepWithLastRow = false;
    std::function<void(Band&)> beforePrint;
    std::vector<std::unique_ptr<Element>> elements;
};

class Group {
public:
    Group(QString name, DataPipeline* pipeline, QString breakField);
    ~Group();
    Band& header() { return *headerBand; }
    Band& footer() { return *footerBand; }

    QString name;
    DataPipeline* pipeline;
    QString breakField;
    bool newPage = false;
    // Header printed again at the top of every page (and column) it continues on.
    bool reprintHeader = false;
    // Moved whole to the next column or page when it does not fit, unless it
    // is taller than a whole column.
    bool keepTogether = false;
    // Caption of the node each start of the group adds to the outline of the
    // pages; "%1" takes the value of outlineField (the break field when empty).
    // Empty: no node.
    QString outline;
    QString outlineField;
    std::unique_ptr<Band> headerBand;
    std::unique_ptr<Band> footerBand;
};

struct PageSetup {
    // Paper in portrait; landscape swaps width and height.
    Length paperWidth = 210000;
    Length paperHeight = 297000;
    bool landscape = false;
    Length marginLeft = 6350;
    Length marginTop = 6350;
    Length marginRight = 6350;
    Length marginBottom = 6350;
    QString documentName = QStringLiteral("Report");
    // What a PageCaption system value prints; %1 is the page number.
    QString pageCaption = QStringLiteral("Página %1");

    Length pageWidth() const { return landscape ? paperHeight : paperWidth; }
    Length pageHeight() const { return landscape ? paperWidth : paperHeight; }
    Length printableWidth() const { return pageWidth() - marginLeft - marginRight; }
};

class Report {
public:
    explicit Report(QString name = {}, DataPipeline* pipeline = nullptr);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    Band& addBand(Band::Kind kind, QString name, Length height);
    Band* band(Band::Kind kind) const;
    Group& addGroup(QString name, QString breakField, DataPipeline* pipeline = nullptr);

    // Any element, band or group of this report or of its child reports, by name.
    Element* find(const QString& name) const;
    template <class T> T* findAs(const QString& name) const { return dynamic_cast<T*>(find(name)); }
    Band* findBand(const QString& name) const;
    Group* findGroup(const QString& name) const;

    QString name;
    PageSetup page;
    DataPipeline* pipeline;
    std::function<void(Report&)> beforePrint;
    std::vector<std::unique_ptr<Band>> bands;     // not the group bands
    std::vector<std::unique_ptr<Group>> groups;   // outermost first
};

} // namespace r08::platform::report
