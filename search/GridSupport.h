#pragma once

#include <QColor>
#include <QStyledItemDelegate>

#include <functional>

class QEvent;
class QTableView;
class QToolButton;
class QWidget;

namespace r08::platform::data {
class ClientDataSet;
}

namespace r08::search {

// Draws each cell in the colours its window chooses; the grid's own selection
// highlight is replaced by them.
class ColoredRowDelegate : public QStyledItemDelegate {
public:
    struct Colors {
        QColor text;
        QColor background; // invalid: the grid's own
    };
    ColoredRowDelegate(std::function<Colors(const QModelIndex&)> colors, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<Colors(const QModelIndex&)> m_colors;
};

// Keeps the data set's cursor on the grid's current row.
void followGridCursor(QTableView* grid, platform::data::ClientDataSet* dataSet);
// Makes the data set's current row the grid's current row.
void moveGridToCursor(QTableView* grid, platform::data::ClientDataSet* dataSet);

enum class TickIcon { All, None, Invert };
// A 28 x 27 flat button of the selection bar.
QToolButton* selectionButton(QWidget* parent, const QString& name, const QString& hint, TickIcon icon);

// Rows as high as the text needs, not the style's roomy default.
void setCompactRows(QTableView* grid);

// A key event (press or shortcut override) of Enter or Return.
bool isEnterKey(const QEvent* event);

} // namespace r08::search
