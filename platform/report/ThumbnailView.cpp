/*
 * Shows a list of page thumbnails whose pictures are drawn on demand. When the view asks for a
 * row's decoration, the model returns the kept picture, or a blank one while it queues the row; a
 * zero-interval timer then draws one queued row per turn, and dataChanged makes the view ask
 * again. Rows appear only through setPageCount, while setDocument empties the list. Clicking or
 * activating a row emits its 1-based page number.
 */
#include "platform/report/ThumbnailView.h"

#include "platform/report/Page.h"
#include "platform/report/Renderer.h"

#include <QAbstractListModel>
#include <QCache>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cmath>
#include <deque>

namespace r08::platform::report {

class ThumbnailView::Model : public QAbstractListModel {
public:
    explicit Model(ThumbnailView* view) : QAbstractListModel(view), m_view(view)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { drawNext(); });
    }

    void setDocument(std::shared_ptr<const Document> document)
    {
        beginResetModel();
        m_doc = std::move(document);
        // The new document starts without rows, so setPageCount must follow to show its pages.
        // Pictures and queued rows go too, as both are known by row number alone.
        m_count = 0;
        m_pictures.clear();
        m_waiting.clear();
        endResetModel();
    }

    void setPageCount(int count)
    {
        // The count is held to the pages the document has, and it only grows: an equal or smaller
        // one is ignored, since beginInsertRows needs a last row not before the first.
        count = m_doc ? std::min(count, int(m_doc->pages.size())) : 0;
        if (count <= m_count)
            return;
        beginInsertRows(QModelIndex(), m_count, count - 1);
        m_count = count;
        endInsertRows();
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_count; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_count)
            return {};
        if (role == Qt::DisplayRole)
            return QString::number(index.row() + 1);
        if (role == Qt::ToolTipRole)
            return ThumbnailView::tr("Página %1").arg(index.row() + 1);
        if (role == Qt::DecorationRole) {
            if (const QPixmap* picture = m_pictures.object(index.row()))
                return *picture;
            // Drawn later; a blank page stands in meanwhile.
            const_cast<Model*>(this)->wait(index.row());
            return blank();
        }
        return {};
    }

    // Counts drawings, not rows: a picture dropped from the cache and drawn again counts twice,
    // and setDocument does not reset it.
    int drawn = 0;

private:
    QSize pictureSize() const
    {
        // The height follows the page's proportions: the fallback of 297 by 210 gives 120 * 210 /
        // 297 = 84.8, rounded up to 85.
        const QSizeF page = m_doc && !m_doc->pageSize.isEmpty() ? m_doc->pageSize : QSizeF(297, 210);
        return QSize(kWidth, int(std::ceil(kWidth * page.height() / page.width())));
    }

    QPixmap blank() const
    {
        QPixmap picture(pictureSize());
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.setPen(Qt::lightGray);
        painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
        return picture;
    }

    void wait(int row)
    {
        if (std::find(m_waiting.begin(), m_waiting.end(), row) == m_waiting.end())
            m_waiting.push_back(row);
        if (!m_timer.isActive())
            m_timer.start();
    }

    // One picture per turn of the event loop, and only of a row still in view.
    void drawNext()
    {
        // Rows that need no picture are skipped in the same turn; the loop stops after the first
        // real drawing. A row scrolled out of view is just dropped, because the view asks for it
        // again when it paints it.
        while (!m_waiting.empty()) {
            const int row = m_waiting.front();
            m_waiting.pop_front();
            if (!m_doc || row >= m_count || m_pictures.contains(row))
                continue;
            const QModelIndex at = index(row);
            if (!m_view->viewport()->rect().intersects(m_view->visualRect(at)))
                continue;
            const double pxPerMm = kWidth / m_doc->pageSize.width();
            QPixmap picture = QPixmap::fromImage(pageImage(*m_doc, row, pxPerMm));
            QPainter painter(&picture);
            painter.setPen(Qt::gray);
            painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
            painter.end();
            // The cache owns the pointer and, at the default cost of 1 each, holds up to 400 of
            // them.
            m_pictures.insert(row, new QPixmap(picture));
            ++drawn;
            emit dataChanged(at, at, {Qt::DecorationRole});
            break;
        }
        if (!m_waiting.empty())
            m_timer.start();
    }

    ThumbnailView* m_view;
    std::shared_ptr<const Document> m_doc;
    int m_count = 0;
    // Some hundreds of pictures; those out of it are drawn again when seen.
    mutable QCache<int, QPixmap> m_pictures{400};
    std::deque<int> m_waiting;
    QTimer m_timer;
};

ThumbnailView::ThumbnailView(QWidget* parent) : QListView(parent), m_model(new Model(this))
{
    setModel(m_model);
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setIconSize(QSize(kWidth, kWidth));
    setUniformItemSizes(true);
    setSpacing(4);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const auto chosen = [this](const QModelIndex& index) {
        if (index.isValid())
            emit pageChosen(index.row() + 1);
    };
    connect(this, &QAbstractItemView::clicked, this, chosen);
    connect(this, &QAbstractItemView::activated, this, chosen);
}

ThumbnailView::~ThumbnailView() = default;

void ThumbnailView::setDocument(std::shared_ptr<const Document> document) { m_model->setDocument(std::move(document)); }

void ThumbnailView::setPageCount(int count) { m_model->setPageCount(count); }

void ThumbnailView::setCurrentPage(int absolutePageNo)
{
    // A page without a row yet gives an invalid index and changes nothing. Moving the selection
    // emits neither clicked nor activated, so pageChosen is not sent back to the caller.
    const QModelIndex at = m_model->index(absolutePageNo - 1);
    if (!at.isValid())
        return;
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect);
    scrollTo(at);
}

int ThumbnailView::drawnCount() const { return m_model->drawn; }

} // namespace r08::platform::report
