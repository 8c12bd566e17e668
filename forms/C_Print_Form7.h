#pragma once

#include "forms/C_Global_Form7.h"

#include <functional>

class QToolButton;

namespace r08::forms {

// Base of the report request windows: preview, print and close buttons on the
// toolbar. The two actions run through a guard that settles the focused
// control first and refuses to start while another action of the window runs.
class TCF_Print_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    using ClickHandler = std::function<void(QObject* sender)>;

    explicit TCF_Print_Form7(QWidget* parent = nullptr);

    QToolButton* B_Visualiza = nullptr;
    QToolButton* B_Imprime = nullptr;
    QFrame* Template_Separator2 = nullptr;
    QToolButton* B_Sair = nullptr;

    // Do nothing here; descendants override and call these first.
    virtual void B_VisualizaClick(QObject* sender);
    virtual void B_ImprimeClick(QObject* sender);
    void B_SairClick(QObject* sender);

    // The click handlers of the two action buttons. They rethrow a failure of
    // the bound action after clearing the running flag.
    void GuardedVisualizaClick(QObject* sender);
    void GuardedImprimeClick(QObject* sender);

    // True exactly while a guarded action runs; one flag for both buttons.
    bool BotaoClicado = false;

protected:
    // The actions bound to the buttons. By default they call the (virtual)
    // B_VisualizaClick and B_ImprimeClick; a descendant may bind any handler,
    // for instance one handler for both buttons, telling them apart by sender.
    ClickHandler EventoVisualizaFilho;
    ClickHandler EventoImprimeFilho;

    void FormCreate(QObject* sender);

private:
    QToolButton* addButton(const char* name, const QString& caption, const QString& hint, int left);
    void guarded(const ClickHandler& handler, QObject* sender);
};

} // namespace r08::forms
