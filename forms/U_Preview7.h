#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QMenu;
class QToolButton;
class QGroupBox;

namespace r08::platform::report {
class PageViewer;
class Report;
} // namespace r08::platform::report

namespace r08::forms {

class TNumEdit;

// On-screen preview of a report: maximised modal window with page navigation,
// zoom and printing. The report is produced once per showing, when the
// page-number box first takes the focus.
class TCF_Preview7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget* parent = nullptr);

    // Binds the view to the report and shows the window modally; returns when
    // it closes. The report must outlive the window.
    void Execute(platform::report::Report& report);

    // The report has been produced into the view since the window was shown.
    bool Executed = false;

    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QGroupBox* GroupBoxPaginacao = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QGroupBox* GroupBoxZoom = nullptr;
    QComboBox* ComboBoxZoom = nullptr;
    platform::report::PageViewer* ppViewer1 = nullptr;
    QLabel* L_Status = nullptr;
    QMenu* PopupMenu1 = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void produceOnce();
    void gotoTypedPage();
    void applyZoom(int item);
    bool pageNumberKey(QKeyEvent* key);
    void printReport();

    bool m_centred = false;
};

} // namespace r08::forms
