/*
 * Helpers for a table view that sits on a data set: painting cells in colours the window picks,
 * keeping the grid's cursor and the data set's cursor together, and building selection buttons and
 * compact rows. followGridCursor carries a move from grid to data set, moveGridToCursor carries it
 * back, and both pair 0-based grid rows with 1-based record numbers. Both work through the grid's
 * selection model, so the grid needs its model set first.
 */
#include "search/GridSupport.h"

#include "platform/data/ClientDataSet.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QToolButton>

namespace r08::search {

ColoredRowDelegate::ColoredRowDelegate(std::function<Colors(const QModelIndex&)> colors, QObject* parent)
    : QStyledItemDelegate(parent), m_colors(std::move(colors))
{
}

void ColoredRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const Colors c = m_colors(index);
    // Without these states the style paints no highlight or focus frame over the chosen colours.
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (c.background.isValid()) {
        painter->fillRect(opt.rect, c.background);
        opt.backgroundBrush = c.background;
    }
    opt.palette.setColor(QPalette::Text, c.text);
    opt.palette.setColor(QPalette::WindowText, c.text);
    opt.palette.setColor(QPalette::HighlightedText, c.text);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

// The connection belongs to the selection model the grid has now; giving the grid another model
// later replaces that object and ends the link.
void followGridCursor(QTableView* grid, platform::data::ClientDataSet* dataSet)
{
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
                     [grid, dataSet](const QModelIndex& current) {
                         // Grid row 4 pairs with record 5. Skipping a record that is already
                         // current keeps a move started by moveGridToCursor from being sent back
                         // to the data set.
                         if (current.isValid() && dataSet->isOpen() && current.row() < dataSet->recordCount()
                             && dataSet->recNo() != current.row() + 1)
                             dataSet->setRecNo(current.row() + 1);
                         // The current row's colours reach across the whole row.
                         grid->viewport()->update();
                     });
}

void moveGridToCursor(QTableView* grid, platform::data::ClientDataSet* dataSet)
{
    if (!dataSet->isOpen() || dataSet->isEmpty())
        return;
    const int row = dataSet->recNo() - 1;
    int column = 0;
    const int count = grid->model()->columnCount();
    // Takes the first visible column: with 0 and 1 hidden it stops at 2, and with all hidden it
    // falls back to 0.
    while (column < count && grid->isColumnHidden(column))
        ++column;
    if (column >= count)
        column = 0;
    grid->selectionModel()->setCurrentIndex(grid->model()->index(row, column),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollTo(grid->model()->index(row, column));
}

namespace {

QIcon tickIcon(TickIcon kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const auto box = [&p](const QRectF& r, bool ticked) {
        p.setPen(QPen(QColor(0, 0, 128), 1));
        p.setBrush(Qt::white);
        p.drawRect(r);
        if (ticked) {
            QPainterPath tick;
            // For the box at 1.5 with side 9, the tick runs from (3.5, 6) through about (5.3, 8.5)
            // to (9, 3.5).
            tick.moveTo(r.left() + 2, r.center().y());
            tick.lineTo(r.left() + r.width() * 0.42, r.bottom() - 2);
            tick.lineTo(r.right() - 1.5, r.top() + 2);
            p.setPen(QPen(QColor(0, 128, 0), 1.8));
            // The white brush would otherwise fill the open tick path.
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
        }
    };
    switch (kind) {
    case TickIcon::All:
        box(QRectF(1.5, 1.5, 9, 9), true);
        // Drawn second, so its white fill covers the overlapping corner of the first box.
        box(QRectF(5.5, 5.5, 9, 9), true);
        break;
    case TickIcon::None:
        box(QRectF(1.5, 1.5, 9, 9), false);
        box(QRectF(5.5, 5.5, 9, 9), false);
        break;
    case TickIcon::Invert:
        box(QRectF(1.5, 1.5, 9, 9), true);
        box(QRectF(5.5, 5.5, 9, 9), false);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

QToolButton* selectionButton(QWidget* parent, const QString& name, const QString& hint, TickIcon icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setIcon(tickIcon(icon));
    b->setAutoRaise(true);
    b->setFixedSize(28, 27);
    // A click leaves the keyboard focus where it was.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void setCompactRows(QTableView* grid)
{
    QHeaderView* rows = grid->verticalHeader();
    // Lowered before the default size, which the header keeps within its minimum. A font height of
    // 16 gives a minimum of 20 and rows of 22.
    rows->setMinimumSectionSize(grid->fontMetrics().height() + 4);
    rows->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    rows->setSectionResizeMode(QHeaderView::Fixed);
}

bool isEnterKey(const QEvent* event)
{
    // Both event types are delivered as QKeyEvent, which makes the cast below valid.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace r08::search
