#pragma once

#include "platform/report/Engine.h"

#include <QDialog>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QTabWidget;
class QToolButton;

namespace r08::platform::report {
class OutlineView;
class PageViewer;
class TextSearch;
class ThumbnailView;
} // namespace r08::platform::report

namespace r08::forms {

class TNumEdit;

// On-screen preview of a report: maximised modal window with page navigation,
// zoom, printing, saving (PDF or report archive), an outline and thumbnails
// of the pages beside them and a text search. The report is produced once
// per showing, when the page-number box first takes the focus.
class TCF_Preview7 : public QDialog {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget* parent = nullptr);
    ~TCF_Preview7() override;

    // Binds the view to the report and shows the window modally; returns when
    // it closes. The report must outlive the window. Every production of it
    // (for the view, or for the printer when the view has not all its pages)
    // runs inside `scope`, which ends as soon as its last page is made.
    void Execute(platform::report::Report& report, platform::report::ReadScope scope = {});
    // Shows pages made earlier (a report archive) modally; nothing is produced.
    void ExecuteDocument(std::shared_ptr<platform::report::Document> document);

    // The report has been produced into the view since the window was shown.
    bool Executed = false;

    QToolButton* B_Sair = nullptr;
    QToolButton* B_Imprime = nullptr;
    QToolButton* B_Salva = nullptr;
    QToolButton* B_Planilha = nullptr;
    QToolButton* B_Email = nullptr;
    QGroupBox* GroupBoxPaginacao = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    TNumEdit* NumEdit1 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton6 = nullptr;
    QGroupBox* GroupBoxZoom = nullptr;
    QComboBox* ComboBoxZoom = nullptr;
    QGroupBox* GroupBoxLocalizar = nullptr;
    QLineEdit* EditLocalizar = nullptr;
    QCheckBox* ChkPalavraInteira = nullptr;
    QToolButton* B_LocalizaAnterior = nullptr;
    QToolButton* B_LocalizaProxima = nullptr;
    QLabel* L_Localizar = nullptr;
    QSplitter* Splitter1 = nullptr;
    QTabWidget* PageControlNavegacao = nullptr;
    platform::report::OutlineView* TreeEstrutura = nullptr;
    platform::report::ThumbnailView* ListMiniaturas = nullptr;
    platform::report::PageViewer* ppViewer1 = nullptr;
    QLabel* L_Status = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* MenuSalvarPdf = nullptr;
    QAction* MenuSalvarArquivo = nullptr;
    QAction* MenuPlanilha = nullptr;
    QAction* MenuEmail = nullptr;
    QAction* MenuLocalizar = nullptr;
    QAction* MenuProxima = nullptr;
    QAction* MenuAnterior = nullptr;

    // The text search over the pages shown.
    platform::report::TextSearch& search() const { return *m_search; }

    // Writes the pages shown to a file: a report archive when its suffix is
    // that of archives, a PDF otherwise. Throws r08::Error.
    void SaveTo(const QString& fileName);
    // Where the save dialog starts: the document's name, as a PDF or an
    // archive, in the user's documents folder (made when missing).
    QString defaultSaveName(bool archive) const;

    // Who writes the report as a spreadsheet (the report's own rows, not its
    // pages); without one, as for an archive, "Planilha" stays disabled.
    // Called with the file name the user chose; throws r08::Error.
    void setSpreadsheetWriter(std::function<void(const QString&)> writer);
    // Writes the spreadsheet (Throws r08::Error); the file dialog's start.
    void SaveSpreadsheetTo(const QString& fileName);
    QString defaultSpreadsheetName() const;

    // Writes the pages as a PDF to a private temporary file and hands it to the
    // desktop's mail program; without one, says so and offers to save the
    // file. Returns the file handed over, empty when none was.
    QString SendByEmail();

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void produceOnce();
    void gotoTypedPage();
    void applyZoom(int item);
    void showZoomOfView();
    bool pageNumberKey(QKeyEvent* key);
    void printReport();
    void saveWithDialog(bool archive);
    void pagesAdded(int count);
    void documentReset();
    void updateSaving();
    void searchTyped();
    void findNext(bool backward);
    void showCurrentHit();
    void showSearchCount();
    void wholeWordsClicked(bool checked);
    void saveSpreadsheetWithDialog();

    std::unique_ptr<platform::report::TextSearch> m_search;
    bool m_centred = false;
    // A search is waiting for its first hit (pages still coming).
    bool m_searchPending = false;
    int m_searchFromPage = 0;
    // The text typed is digits only: whole words were turned on for it.
    bool m_digitsOnly = false;
    std::function<void(const QString&)> m_spreadsheetWriter;
};

// Shows a saved report archive in a preview window, modally. Fails with
// r08::Error (before any window shows) when the file cannot be read.
void PreviewArchive(const QString& fileName, QWidget* owner = nullptr);

} // namespace r08::forms
