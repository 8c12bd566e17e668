/*
 * Builds a fixed-size dialog with a white band on top and routes its keyboard input through one
 * hook. The window installs itself as event filter on itself and its descendant widgets, and
 * ChildAdded events extend this to controls created later. A character key aimed at the focused
 * control goes to FormKeyPress first, which turns Enter into a focus move, or into a column move
 * inside a table. Whether the hook leaves or nulls the character decides if the control still gets
 * the key.
 */
#include "forms/C_Global_Form7.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QChildEvent>
#include <QFont>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTableView>

namespace r08::forms {

namespace {

// A line along the bottom edge that divides the toolbar band from the content.
class BottomLineBevel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Uses the last two pixel rows: at the height of 3 set by layoutToolBand, dark goes to row
        // 1 and light to row 2.
        const int y = height() - 2;
        p.setPen(palette().color(QPalette::Dark));
        p.drawLine(0, y, width() - 1, y);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(0, y + 1, width() - 1, y + 1);
    }
};

QFrame* whitePanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    panel->setPalette(pal);
    return panel;
}

bool isEnter(const QKeyEvent* key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

bool isDataGrid(const QWidget* widget)
{
    // qobject_cast accepts null, so having no focused control yields false.
    return qobject_cast<const QTableView*>(widget) != nullptr;
}

TCF_Global_Form7::TCF_Global_Form7(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    Panel_ToolBar = whitePanel(this, "Panel_ToolBar");
    Panel_TopToolBar = whitePanel(Panel_ToolBar, "Panel_TopToolBar");
    ToolBar1 = whitePanel(Panel_ToolBar, "ToolBar1");
    Template_Separator1 = new QFrame(ToolBar1);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Template_Separator1->setGeometry(0, 0, 4, 30);
    Panel_Separator_1 = whitePanel(ToolBar1, "Panel_Separator_1");
    Panel_Separator_1->setGeometry(4, 0, 1, 26);
    Bevel_Panel = new BottomLineBevel(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));

    setClientSize(615, 335);
    watch(this);
}

void TCF_Global_Form7::setClientSize(int width, int height)
{
    setFixedSize(width, height);
    // A hidden widget gets its resize event only when it is shown, so the band is laid out here at
    // once.
    layoutToolBand();
}

void TCF_Global_Form7::layoutToolBand()
{
    const int w = width();
    Panel_ToolBar->setGeometry(0, 0, w, 37);
    Panel_TopToolBar->setGeometry(0, 0, w, 5);
    ToolBar1->setGeometry(0, 5, w, 30);
    Bevel_Panel->setGeometry(0, 34, w, 3);
    // Controls that a descendant puts directly on the window are created later and would otherwise
    // lie over the band.
    Panel_ToolBar->raise();
}

void TCF_Global_Form7::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layoutToolBand();
}

void TCF_Global_Form7::showEvent(QShowEvent* event)
{
    // Centres on the first show only, so a position the user chose survives hiding and showing
    // again. The move precedes the base handler, which would otherwise place an unmoved dialog
    // itself.
    if (!m_centred) {
        m_centred = true;
        if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

void TCF_Global_Form7::watch(QObject* object)
{
    // Installing the same filter again does not make it run twice, so a widget may be reached by
    // more than one route.
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watch(child);
}

bool TCF_Global_Form7::event(QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        // The child may still be under construction, so nothing beyond its being a widget is
        // relied on.
        if (child->isWidgetType())
            watch(child);
    }
    return QDialog::event(event);
}

bool TCF_Global_Form7::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded && watched != this) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watch(child);
    } else if (event->type() == QEvent::KeyPress && watched == QApplication::focusWidget()
               && static_cast<QWidget*>(watched)->window() == this) {
        // The window sees the key before the focused control; a key that a
        // control passes on to its parents is not seen a second time.
        auto* key = static_cast<QKeyEvent*>(event);
        // Stays null for keys without a single character, such as the arrows; those go on without
        // a FormKeyPress call.
        QChar ch;
        if (isEnter(key))
            ch = QChar(13);
        else if (key->text().size() == 1)
            ch = key->text().at(0);
        if (!ch.isNull()) {
            FormKeyPress(this, ch);
            if (ch.isNull())
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TCF_Global_Form7::FormKeyPress(QObject*, QChar& key)
{
    if (key != QChar(13))
        return;
    QWidget* focused = QApplication::focusWidget();
    if (isDataGrid(focused)) {
        auto* grid = static_cast<QTableView*>(focused);
        const QModelIndex current = grid->currentIndex();
        const QAbstractItemModel* model = grid->model();
        if (model && current.isValid()) {
            const int columns = model->columnCount(current.parent());
            // Wraps within the row: with 3 columns, column 0 goes to 1 and column 2 back to 0. The
            // key stays set, so the grid still receives the Enter.
            const int next = current.column() + 1 < columns ? current.column() + 1 : 0;
            grid->setCurrentIndex(model->index(current.row(), next, current.parent()));
        }
        return;
    }
    // Nulling the key makes eventFilter swallow it; otherwise the control being left would also
    // act on the Enter.
    key = QChar();
    focusNextPrevChild(true);
}

void TCF_Global_Form7::keyPressEvent(QKeyEvent* event)
{
    // Neither Escape nor Enter has a meaning of its own for the window.
    if (event->key() == Qt::Key_Escape || isEnter(event)) {
        // QDialog would close on Escape and click its default button on Enter.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace r08::forms
