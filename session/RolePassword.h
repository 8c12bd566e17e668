#pragma once

#include <QString>

namespace r08::platform::data {
class Query;
}

namespace r08::session {

// The password of the database role VORNA_USER is a deployment setting, never
// part of the code or of the connection settings text. It is read, in this
// order, from the environment variable R08_ROLE_PASSWORD or from the file
// r08.ini beside the library (group [Database], key RolePassword). An r08.ini
// that every user may write to is refused (r08::Error), except on Windows,
// where the folder's access rules decide.
QString rolePassword();

// Directory whose r08.ini is consulted; set by the module at start-up to the
// library's own folder.
void setRolePasswordSearchDir(const QString& dir);

// Throws r08::Error (without repeating it) when the session could not enable
// the role with this password: empty, or not 1 to 30 letters and digits.
void checkRolePassword(const QString& password);

// The SQL that enables the role. The password must consist of letters and
// digits only: it cannot be bound, so anything else is refused rather than
// spliced into the statement. Throws r08::Error without repeating the password.
QString setRoleStatement(const QString& password);

// The message of a role step that failed for its password.
extern const QString kWrongRolePassword;

// The role step on a server that keeps only a verifier of the password: asks
// for a challenge and answers it with a proof (platform/data/Scram.h), so the
// password itself never leaves the desktop and no log can hold it. Throws
// r08::Error for a wrong password, or when the server refuses more tries for
// a while after too many wrong ones.
void proveRolePassword(platform::data::Query& command, const QString& password);

} // namespace r08::session
