/*
 * Builds the model of a report and finds its parts by name. A report owns its bands and groups,
 * bands own elements and a sub-report owns a child report, so the searches go down that tree
 * through regions and children. Where a name occurs twice the first match wins, and the results
 * are plain pointers into the tree, null when nothing matches.
 */
#include "platform/report/Report.h"

namespace r08::platform::report {

// The child takes this->name because the parameter has already been moved into the base.
SubReport::SubReport(QString name, Box box)
    : Element(Kind::SubReport, std::move(name), box), child(std::make_unique<Report>(this->name))
{
}
SubReport::~SubReport() = default;

// The name is copied, not moved, as the bands need it too: "ppGroup1" gives "ppGroup1Header" and
// "ppGroup1Footer".
Group::Group(QString name, DataPipeline* pipeline, QString breakField)
    : name(name), pipeline(pipeline), breakField(std::move(breakField)),
      headerBand(std::make_unique<Band>(Band::Kind::GroupHeader, name + QStringLiteral("Header"), 0)),
      footerBand(std::make_unique<Band>(Band::Kind::GroupFooter, name + QStringLiteral("Footer"), 0))
{
}
Group::~Group() = default;

Report::Report(QString name, DataPipeline* pipeline) : name(std::move(name)), pipeline(pipeline) {}
Report::~Report() = default;

Band& Report::addBand(Band::Kind kind, QString name, Length height)
{
    // The vector holds pointers, so the reference returned stays valid as more bands are added.
    bands.push_back(std::make_unique<Band>(kind, std::move(name), height));
    return *bands.back();
}

Band* Report::band(Band::Kind kind) const
{
    for (const auto& b : bands)
        if (b->kind == kind)
            return b.get();
    return nullptr;
}

Group& Report::addGroup(QString name, QString breakField, DataPipeline* pipe)
{
    // Without a pipeline the group takes the report's as it is now; setting another on the report
    // later does not change the group.
    groups.push_back(std::make_unique<Group>(std::move(name), pipe ? pipe : pipeline, std::move(breakField)));
    return *groups.back();
}

namespace {

Element* findIn(const std::vector<std::unique_ptr<Element>>& elements, const QString& name);

Element* findInElement(Element* e, const QString& name)
{
    if (e->name == name)
        return e;
    if (e->kind() == Element::Kind::Region)
        return findIn(static_cast<Region*>(e)->elements, name);
    if (e->kind() == Element::Kind::SubReport)
        return static_cast<SubReport*>(e)->child->find(name);
    return nullptr;
}

Element* findIn(const std::vector<std::unique_ptr<Element>>& elements, const QString& name)
{
    for (const auto& e : elements)
        if (Element* found = findInElement(e.get(), name))
            return found;
    return nullptr;
}

// Visits the report's own bands, then the header and footer of each group. It cannot be stopped
// early, so callers keep their first match themselves.
template <class F> void forEachBand(const Report& r, F f)
{
    for (const auto& b : r.bands)
        f(*b);
    for (const auto& g : r.groups) {
        f(*g->headerBand);
        f(*g->footerBand);
    }
}

} // namespace

// Goes into a sub-report as soon as it meets it, so an element of a child in the first band comes
// before one of the same name in the second.
Element* Report::find(const QString& name) const
{
    Element* found = nullptr;
    forEachBand(*this, [&](const Band& b) {
        if (!found)
            found = findIn(b.elements, name);
    });
    return found;
}

namespace {

// The child reports held by a band, also inside its regions.
void childReports(const std::vector<std::unique_ptr<Element>>& elements, std::vector<Report*>& out)
{
    for (const auto& e : elements) {
        if (e->kind() == Element::Kind::SubReport)
            out.push_back(static_cast<SubReport*>(e.get())->child.get());
        else if (e->kind() == Element::Kind::Region)
            childReports(static_cast<Region*>(e.get())->elements, out);
    }
}

// Direct children only; deeper ones are reached as findBand() and findGroup() call themselves on
// each child.
std::vector<Report*> childReports(const Report& r)
{
    std::vector<Report*> out;
    forEachBand(r, [&](const Band& b) { childReports(b.elements, out); });
    return out;
}

} // namespace

// Unlike find(), looks through all bands of this report before those of its children.
Band* Report::findBand(const QString& wanted) const
{
    Band* found = nullptr;
    forEachBand(*this, [&](const Band& b) {
        if (!found && b.name == wanted)
            found = const_cast<Band*>(&b);
    });
    for (Report* child : childReports(*this))
        if (!found)
            found = child->findBand(wanted);
    return found;
}

Group* Report::findGroup(const QString& wanted) const
{
    for (const auto& g : groups)
        if (g->name == wanted)
            return g.get();
    for (Report* child : childReports(*this))
        if (Group* found = child->findGroup(wanted))
            return found;
    return nullptr;
}

} // namespace r08::platform::report
