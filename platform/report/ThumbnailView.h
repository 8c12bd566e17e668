#pragma once

#include <QListView>

#include <memory>

namespace r08::platform::report {

struct Document;

// Small pictures of the pages, one under the other. A picture is drawn only
// when its row comes into view, one at a time between other events, and kept;
// so they cost nothing to pages not looked at and never hold up a production.
class ThumbnailView : public QListView {
    Q_OBJECT
public:
    explicit ThumbnailView(QWidget* parent = nullptr);
    ~ThumbnailView() override;

    // The pages to show; nullptr shows none.
    void setDocument(std::shared_ptr<const Document> document);
    // The document has `count` pages now.
    void setPageCount(int count);
    // Marks the page shown in the viewer (1-based) and keeps it in view.
    void setCurrentPage(int absolutePageNo);

    // Width of a picture in pixels.
    static constexpr int kWidth = 120;
    // Pictures drawn so far (for a look at the cost).
    int drawnCount() const;

signals:
    void pageChosen(int absolutePageNo);

private:
    class Model;
    Model* m_model;
};

} // namespace r08::platform::report
