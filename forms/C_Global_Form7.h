#pragma once

#include <QDialog>

class QFrame;

namespace r08::forms {

// Base of the module's report windows: fixed size, centred on the screen, a white
// toolbar band across the top, and Enter moving to the next control as Tab does.
class TCF_Global_Form7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget* parent = nullptr);

    // Sets the fixed client size of the window (descendants have their own).
    void setClientSize(int width, int height);

    // Sees every character key before the focused control. Clearing `key`
    // (setting it to a null QChar) keeps the focused control from receiving it.
    virtual void FormKeyPress(QObject* sender, QChar& key);

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QFrame* ToolBar1 = nullptr;
    QFrame* Template_Separator1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;
    QFrame* Bevel_Panel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void watch(QObject* object);
    void layoutToolBand();

    bool m_centred = false;
};

// True for the controls in which Enter moves the current column instead of the focus.
bool isDataGrid(const QWidget* widget);

} // namespace r08::forms
