/*
 * Turns the marks on finished pages into a tree that leads the reader to a page and a place on it.
 * addPages() may be called again as pages come: m_pages tells where to resume, and m_open carries
 * the open nodes over page breaks. Page and place travel in the item's data roles, which choose()
 * reads back for the signal. clearOutline() must come before another document, whose first pages
 * would otherwise count as taken in.
 */
#include "platform/report/OutlineView.h"

#include "platform/report/Page.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace r08::platform::report {

namespace {

constexpr int kPageRole = Qt::UserRole;
constexpr int kPlaceRole = Qt::UserRole + 1;

QTreeWidgetItem* node(const QString& caption, int page, const QRectF& place)
{
    auto* item = new QTreeWidgetItem(QStringList{caption});
    item->setData(0, kPageRole, page);
    item->setData(0, kPlaceRole, place);
    item->setToolTip(0, OutlineView::tr("%1 (página %2)").arg(caption).arg(page));
    return item;
}

} // namespace

OutlineView::OutlineView(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    header()->hide();
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { choose(item); });
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { choose(item); });
}

int OutlineView::pageOf(const QTreeWidgetItem* item) { return item ? item->data(0, kPageRole).toInt() : 0; }

QRectF OutlineView::placeOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kPlaceRole).toRectF() : QRectF();
}

void OutlineView::choose(QTreeWidgetItem* item)
{
    if (pageOf(item) > 0)
        emit placeChosen(pageOf(item), placeOf(item));
}

void OutlineView::clearOutline()
{
    // Deletes the items, so the pointers to them kept below must go too.
    clear();
    m_pages = 0;
    m_pagesNode = nullptr;
    m_open.clear();
}

void OutlineView::addPages(const Document& document, int count)
{
    count = std::min(count, int(document.pages.size()));
    if (m_pages >= count)
        return;
    setUpdatesEnabled(false);
    if (!m_pagesNode) {
        m_pagesNode = node(tr("Páginas"), 1, QRectF());
        addTopLevelItem(m_pagesNode);
    }
    QList<QTreeWidgetItem*> pageNodes;
    for (; m_pages < count; ++m_pages) {
        const int number = m_pages + 1;
        for (const Primitive& p : document.pages[size_t(m_pages)].items) {
            if (p.kind != Primitive::Kind::Mark)
                continue;
            // Closes nodes as deep or deeper: with levels 0 and 1 open, a new 1 replaces the old 1
            // and hangs under 0, while a new 0 empties the list.
            while (!m_open.empty() && m_open.back().first >= p.level)
                m_open.pop_back();
            QTreeWidgetItem* item = node(p.text, number, QRectF(p.rect.topLeft(), QSizeF(0, 0)));
            // An outermost node goes in just before the pages node, which so stays last.
            if (m_open.empty())
                insertTopLevelItem(indexOfTopLevelItem(m_pagesNode), item);
            else
                m_open.back().second->addChild(item);
            m_open.emplace_back(p.level, item);
        }
        pageNodes.append(node(tr("Página %1").arg(number), number, QRectF()));
    }
    m_pagesNode->addChildren(pageNodes);
    setUpdatesEnabled(true);
}

} // namespace r08::platform::report
