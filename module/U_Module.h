#pragma once

#include <QDateTime>
#include <QString>

class QDialog;

namespace r08 {

namespace platform::data {
class Connection;
}

// The request windows last created by the report entry points; nothing else in
// the module reads them.
extern QDialog* F_RMapeamentoCamaraResfriamentoV6;
extern QDialog* F_RMapeamentoCamaraResfriamentoV8;

struct ConnectionSettings;

namespace module {

// Start-up: the application object (the host's QApplication, or one of the
// module's own when the host has none), the Portuguese language (pt_BR locale,
// Qt's translations), the session object, both search windows and the short
// date format. Runs once, at the first entry point call; after
// LibExit it refuses with an error.
void ensureStarted();
bool isStarted();

// The module's one database connection; throws before start-up.
platform::data::Connection& connection();

// The database session as a host opens it, without windows: the database
// servers the module knows, the session object and its connection opened
// with the settings (a second call replaces the session). What DBSyncXE does
// after start-up, and what the tools do instead of starting the windows.
// Throws r08::Error.
void openSession(const ConnectionSettings& settings);

// The entry points' work, in C++ (exceptions propagate).
void DBSyncXE(const QString& settingsText);
void SetEmpresa(double codigo_empresa);
void OpenMapeamento(int version, bool modal);
// A saved report archive in the preview window, modally; no connection needed.
void OpenArchive(const QString& fileName);
void LibExit();

// Shows a request window: modal windows only when the server and local clocks
// agree within three hours, and they are released when they close; modeless
// windows are shown at once and destroy themselves when closed.
void ShowReportForm(QDialog* window, bool modal);

// True when the two clocks differ by at most 0.125 day (exactly three hours passes).
bool clocksAgree(const QDateTime& server, const QDateTime& local);

// Throws r08::Error when the module would refuse this role password at login:
// what makes a database must not set one that no session can enable.
void checkRolePassword(const QString& password);

// Where r08.ini is looked for (the library's folder); set by the shared library.
void setModuleDir(const QString& dir);

} // namespace module
} // namespace r08
