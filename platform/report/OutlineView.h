#pragma once

#include <QRectF>
#include <QTreeWidget>

namespace r08::platform::report {

struct Document;

// The outline of the pages beside them: a node for every group start and
// sub-report the report marks (chambers, their lots, the summary and its
// legends), nested as the report nests them, and a node for every page. It
// is built from the marks of the page model, page by page as the pages come.
class OutlineView : public QTreeWidget {
    Q_OBJECT
public:
    explicit OutlineView(QWidget* parent = nullptr);

    // Takes in the pages of the document not taken in yet, up to `count`.
    void addPages(const Document& document, int count);
    // Forgets every node (another document).
    void clearOutline();

    // A node's page (1-based) and place on it (millimetres), for the item.
    static int pageOf(const QTreeWidgetItem* item);
    static QRectF placeOf(const QTreeWidgetItem* item);

signals:
    // The user chose a node: show this place of this page.
    void placeChosen(int absolutePageNo, const QRectF& placeMm);

private:
    void choose(QTreeWidgetItem* item);

    int m_pages = 0;
    QTreeWidgetItem* m_pagesNode = nullptr;
    // The open nodes, outermost first, with their levels.
    std::vector<std::pair<int, QTreeWidgetItem*>> m_open;
};

} // namespace r08::platform::report
