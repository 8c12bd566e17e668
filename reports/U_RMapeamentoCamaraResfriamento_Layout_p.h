#pragma once

#include "reports/U_RMapeamentoCamaraResfriamento_Layout.h"

#include <initializer_list>

namespace r08::reports::layout {

// The engine's vocabulary, as the layout files speak it.
using platform::report::Band;
using platform::report::Box;
using platform::report::Calc;
using platform::report::DataPipeline;
using platform::report::DBText;
using platform::report::Font;
using platform::report::Group;
using platform::report::HAlign;
using platform::report::Image;
using platform::report::Label;
using platform::report::Line;
using platform::report::mm;
using platform::report::Region;
using platform::report::Report;
using platform::report::Shape;
using platform::report::SubReport;
using platform::report::SystemValue;
using platform::report::Wrap;

Font font(double pointSize, bool bold = false);

// Codes and numbers (lots, sequences, SISBOV, anomaly codes) are set smaller,
// down to this size, rather than cut when they do not fit their cell: a cut
// number is a wrong number. At 5 pt the twenty characters a SISBOV may have
// fit the narrowest SISBOV cell (as digits), and the print stays legible.
constexpr double kSmallestCodeSize = 5;

template <class Parent>
Label& label(Parent& parent, const QString& name, Box box, const QString& caption, double pointSize,
                     bool bold = false, HAlign align = HAlign::Left)
{
    auto& l = parent.template add<Label>(name, box, caption);
    l.font = font(pointSize, bold);
    l.align = align;
    return l;
}

template <class Parent>
DBText& field(Parent& parent, const QString& name, Box box, DataPipeline* pipeline,
                      const QString& fieldName, double pointSize, bool bold = false, HAlign align = HAlign::Left)
{
    auto& t = parent.template add<DBText>(name, box, pipeline, fieldName);
    t.font = font(pointSize, bold);
    t.align = align;
    return t;
}

// A white box with a thin black outline unless told otherwise.
template <class Parent>
Shape& rect(Parent& parent, const QString& name, Box box, QColor fill = Qt::white, QColor outline = Qt::black)
{
    auto& s = parent.template add<Shape>(name, box);
    s.fill = fill;
    s.outline = outline;
    return s;
}

inline Box box(double left, double top, double width, double height)
{
    return Box{mm(left), mm(top), mm(width), mm(height)};
}

// One column of the carcass list: its title over a box in the lot or column
// header, its field over a box in the row. All 7 pt.
struct GridColumn {
    const char* key;
    double titleBoxLeft, titleBoxWidth;
    const char* title;
    double titleLeft, titleTop, titleWidth;
    HAlign titleAlign;
    bool titleBold;
    double rowBoxLeft, rowBoxWidth;
    const char* field;
    double fieldLeft, fieldWidth;
    HAlign fieldAlign;
};

// The title boxes and titles of the columns, drawn in the order given.
void addGridTitles(Band& band, std::initializer_list<GridColumn> columns, double titleBoxHeight);
// The boxes (taking the row's height) and fields of a carcass row.
void addGridRow(Band& band, std::initializer_list<GridColumn> columns, DataPipeline* pipeline);

// The "Conforme Para" cell of a carcass row: a region that is never split and
// grows with the wrapped text, the cell box taking the row's height.
void addConformeParaCell(Band& row, Box region, Box cell, Box text, DataPipeline* pipeline);

// The lot group with its total row; the footer's frame is `frameWidth` wide.
Group& addLotGroup(Report& list, DataPipeline* pipeline, double frameWidth);

} // namespace r08::reports::layout

namespace r08::reports {

class MapeamentoLayoutV6 : public MapeamentoLayout {
public:
    explicit MapeamentoLayoutV6(MapeamentoRun& run) : MapeamentoLayout(run) {}
    void ppHeaderBand2BeforePrint() override;

protected:
    void buildCarcassList(layout::SubReport& list) override;
};

class MapeamentoLayoutV8 : public MapeamentoLayout {
public:
    explicit MapeamentoLayoutV8(MapeamentoRun& run) : MapeamentoLayout(run) {}
    void ppSummaryBand4BeforePrint();

protected:
    void buildCarcassList(layout::SubReport& list) override;
    void addVersionEvents() override;
};

} // namespace r08::reports
