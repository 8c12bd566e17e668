#pragma once

// The page viewer's state, shared by the files that make up the viewer.

#include "platform/report/Page.h"
#include "platform/report/PageViewer.h"

#include <QCache>
#include <QColor>
#include <QImage>
#include <QString>

#include <memory>

namespace r08::platform::report {

struct PageViewer::Private {
    Report* report = nullptr;
    ReadScope scope;
    std::shared_ptr<Document> doc;
    int page = 0;  // 0-based, the current page
    ZoomMode mode = PageWidth;
    int percent = 100;
    QColor background = QColor(0x80, 0x80, 0x80);
    QColor paper = Qt::white;
    int deadSpace = 30;
    QString status;
    bool producing = false;
    bool cancel = false;
    bool produced = false;
    // Moving the view on purpose (navigation): the current page stays.
    bool navigating = false;
    // Page images at the current scale; a few pages' worth of memory.
    QCache<int, QImage> images{160 * 1024 * 1024};
    double imageScale = 0;
    HighlightProvider highlights;
    int wheelRemainder = 0;
};

// Sets a flag for as long as it lives.
struct ScopedFlag {
    explicit ScopedFlag(bool& flag) : flag(flag), was(flag) { flag = true; }
    ~ScopedFlag() { flag = was; }
    bool& flag;
    bool was;
};

// Shows a new status text, telling the window when it changed.
inline void setStatus(PageViewer* viewer, QString& status, const QString& text)
{
    if (status == text)
        return;
    status = text;
    emit viewer->statusChanged(text);
}

} // namespace r08::platform::report
