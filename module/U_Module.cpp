/*
 * Carries out the work behind the exported entry points and holds the module's life cycle. Entry
 * points that need the module call ensureStarted() first, which builds the application object,
 * fonts, language, session and search windows on first use. Connecting then configures the one
 * shared connection, which the report windows are created with. LibExit() takes the objects down
 * again, after which starting is refused. The state is kept in plain globals without locking.
 */
#include "module/U_Module.h"

#include "forms/Language.h"
#include "forms/MessageBox.h"
#include "forms/U_Preview7.h"
#include "module/ConnectionSettings.h"
#include "module/ModuleDir.h"
#include "platform/server/EmbeddedServer.h"
#include "platform/Error.h"
#include "reports/ReportWindows.h"
#include "search/C_PesquisaGlobal7.h"
#include "search/C_PesquisaGlobal7Report.h"
#include "session/RolePassword.h"
#include "session/Deployment.h"
#include "session/U_Global_Library.h"
#include "session/U_Global_Routines.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <memory>

namespace r08 {

QDialog* F_RMapeamentoCamaraResfriamentoV6 = nullptr;
QDialog* F_RMapeamentoCamaraResfriamentoV8 = nullptr;

namespace module {

namespace {

// Moves forward only: Started is set once every start-up step has succeeded, and Finished is
// reached only from Started.
enum class State { Loaded, Started, Finished };
State state = State::Loaded;
QApplication* ownApplication = nullptr;

void ensureApplication()
{
    if (QApplication::instance())
        return;
    // A host without Qt: the module brings its own application object.
    static int argc = 1;
    // QApplication keeps references to argc and argv for its whole life, so they are static rather
    // than locals.
    static char name[] = "r08";
    static char* argv[] = {name, nullptr};
    ownApplication = new QApplication(argc, argv);
}

// The session object and the database servers it may talk to, no window.
void startSessionLayer()
{
    // Reached from both ensureStarted() and openSession(), whichever comes first; the later one
    // finds the session object and changes nothing.
    if (session::Global_Library)
        return;
    platform::server::install();
    session::install();
    session::Global_Library = new session::TGlobal_Library();
}

} // namespace

bool isStarted() { return state == State::Started; }

void setModuleDir(const QString& dir)
{
    session::setRolePasswordSearchDir(dir);
}

void checkRolePassword(const QString& password)
{
    session::checkRolePassword(password);
}

// If a step throws, the state stays Loaded, so the next entry point call tries again; the steps
// already done must therefore bear being repeated.
void ensureStarted()
{
    if (state == State::Started)
        return;
    if (state == State::Finished)
        throw Error(QStringLiteral("O módulo já foi finalizado (LibExit)."));
    ensureApplication();
    const QString dir = libraryDir();
    // Has to come before the check below, which would otherwise miss fonts that exist only in the
    // module's folder.
    addBundledFonts(dir);
    requireReportFonts(dir);
    forms::usePortuguese(QDir(dir).filePath(QStringLiteral("translations")));
    startSessionLayer();
    search::F_PesquisaGlobal7 = new search::TF_PesquisaGlobal7();
    search::F_PesquisaGlobal7Report = new search::TF_PesquisaGlobal7Report();
    state = State::Started;
}

platform::data::Connection& connection()
{
    return session::mainConnection();
}

void openSession(const ConnectionSettings& settings)
{
    if (state == State::Finished)
        throw Error(QStringLiteral("O módulo já foi finalizado (LibExit)."));
    startSessionLayer();
    auto& connection = session::Global_Library->DBXConnection;
    // A second call replaces the session: the new settings take effect on a
    // fresh opening, with the connect steps run again.
    connection.close();
    session::Global_Library->newSession();
    connection.setDatabase(settings.serverName);
    connection.setUserName(settings.userName);
    connection.setPassword(settings.password);
    // The connection object is reused between sessions, so a default company from the previous
    // settings has to be removed, not just left unset.
    if (settings.defaultCompany.isEmpty())
        connection.removeExtraParam(QStringLiteral("DEFAULT COMPANY"));
    else
        connection.setExtraParam(QStringLiteral("DEFAULT COMPANY"), settings.defaultCompany);
    connection.open();
}

void DBSyncXE(const QString& settingsText)
{
    ensureStarted();
    openSession(parseConnectionSettings(settingsText));
}

void SetEmpresa(double codigo_empresa)
{
    ensureStarted();
    session::Global_Library->SetEmpresa(codigo_empresa);
}

bool clocksAgree(const QDateTime& server, const QDateTime& local)
{
    // 10,800,000 ms. A server ahead by exactly that passes and one more millisecond fails; the
    // second comparison does the same for a server that is behind.
    constexpr qint64 tolerance = 3 * 60 * 60 * 1000; // 0.125 day
    const qint64 difference = local.msecsTo(server);
    return difference <= tolerance && difference >= -tolerance;
}

// Takes ownership of the window, which the caller must not delete.
void ShowReportForm(QDialog* window, bool modal)
{
    // Until it is shown modelessly, the window goes away with this call,
    // whatever happens in between.
    std::unique_ptr<QDialog> owned(window);
    // Also read for modeless windows, whose clocks are not compared: if it throws, nothing is
    // shown and the window is deleted.
    const QDateTime server = session::ServerDateTime();
    const QDateTime local = QDateTime::currentDateTime();
    if (!modal) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        // From here the window deletes itself on closing; keeping it in the pointer as well would
        // destroy it as soon as this function returns.
        owned.release();
        return;
    }
    if (!clocksAgree(server, local)) {
        forms::showMessage(forms::MessageKind::Warning,
                           QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        return;
    }
    window->exec();
}

void OpenMapeamento(int version, bool modal)
{
    ensureStarted();
    QDialog* window = reports::createMapeamentoWindow(version, session::mainConnection(),
                                                      search::F_PesquisaGlobal7Report, nullptr);
    QDialog*& reference = version == 6 ? F_RMapeamentoCamaraResfriamentoV6 : F_RMapeamentoCamaraResfriamentoV8;
    reference = window;
    // Two modeless windows of one version may be open, with the reference pointing to the second.
    // Closing the first must not clear it, hence the comparison.
    QObject::connect(window, &QObject::destroyed, [&reference, window] {
        if (reference == window)
            reference = nullptr;
    });
    ShowReportForm(window, modal);
}

void OpenArchive(const QString& fileName)
{
    ensureStarted();
    if (fileName.trimmed().isEmpty())
        throw Error(QStringLiteral("Informe o arquivo do relatório a abrir."));
    forms::PreviewArchive(fileName, nullptr);
}

void LibExit()
{
    // Makes a repeated call harmless, and also one before start-up, which leaves the module able
    // to start later.
    if (state != State::Started)
        return;
    delete search::F_PesquisaGlobal7;
    search::F_PesquisaGlobal7 = nullptr;
    delete search::F_PesquisaGlobal7Report;
    search::F_PesquisaGlobal7Report = nullptr;
    delete session::Global_Library;
    session::Global_Library = nullptr;
    state = State::Finished;
    // Our own application object goes too, unless windows the host left open
    // still need it.
    if (ownApplication && QApplication::topLevelWidgets().isEmpty()) {
        delete ownApplication;
        ownApplication = nullptr;
    }
}

} // namespace module
} // namespace r08
