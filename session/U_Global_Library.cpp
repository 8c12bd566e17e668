/*
 * Owns the module's database connection and prepares each session it opens. The constructor hooks
 * DBXConnectionAfterConnect to the connection; that step enables the role, runs the
 * language-settings procedure and sets the company, in this order. SetEmpresa changes the company
 * once the server has confirmed the user's permission and remembers it in m_companySet, where a
 * reconnect finds it until newSession clears it. mainConnection needs Global_Library to be set
 * first.
 */
#include "session/U_Global_Library.h"

#include "platform/Error.h"
#include "platform/data/Query.h"
#include "session/RolePassword.h"

#include <QLocale>

namespace r08::session {

TGlobal_Library* Global_Library = nullptr;

namespace {
const QString setEmpresaSql = QStringLiteral("BEGIN VORNA.PKG_VORNA.SET_EMPRESA(:empresa); END;");
}

TGlobal_Library::TGlobal_Library(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("Global_Library"));
    DBXConnection.setAfterConnect([this](platform::data::Connection& c) { DBXConnectionAfterConnect(c); });
}

TGlobal_Library::~TGlobal_Library()
{
    // Closed in the body because m_companySet, declared after the connection, is destroyed before
    // it; here both still exist.
    DBXConnection.close();
}

void TGlobal_Library::DBXConnectionAfterConnect(platform::data::Connection& connection)
{
    // One temporary command for the three steps; the first failure stops them.
    platform::data::Query command(connection);

    if (connection.dialect().provesRolePassword()) {
        proveRolePassword(command, rolePassword());
    } else {
        command.setSqlText(setRoleStatement(rolePassword()));
        // Oracle and the embedded server: SET ROLE, whose routine form may
        // answer false for a wrong password rather than fail.
        const platform::data::RowSet role = command.fetchAll();
        // Only a single, non-null false counts as a refusal. An empty result or a null passes,
        // since a plain SET ROLE reports failure by an error.
        if (role.rowCount() == 1 && role.columns.size() == 1 && !role.value(0, 0).isNull()
            && !role.value(0, 0).toBool())
            throw Error(kWrongRolePassword);
    }

    command.setSqlText(QStringLiteral("BEGIN VORNA.SET_NLS_PARAMETERS; END;"));
    command.execSql();

    command.setSqlText(setEmpresaSql);
    // A company chosen earlier wins over the configured default, which is 0 when the setting is
    // not a number.
    command.paramByName(QStringLiteral("empresa"))
        .setFloat(m_companySet.value_or(
            defaultCompanyValue(connection.extraParam(QStringLiteral("DEFAULT COMPANY")))));
    command.execSql();
}

void TGlobal_Library::newSession()
{
    m_companySet.reset();
}

void TGlobal_Library::SetEmpresa(double codigo_empresa)
{
    // The server would take any code; the user's rights decide what is shown.
    platform::data::Query permission(DBXConnection);
    permission.setSqlText(QStringLiteral("SELECT VORNA.PERMISSAO_EMPRESA(:empresa) AS PERMITIDA FROM DUAL"));
    permission.paramByName(QStringLiteral("empresa")).setFloat(codigo_empresa);
    const platform::data::RowSet allowed = permission.fetchAll();
    // Anything but exactly one row holding 1 is a refusal, and the current company stays as it
    // was.
    if (allowed.rowCount() != 1 || allowed.value(0, 0).toInt() != 1)
        throw Error(QStringLiteral("O usuário %1 não tem permissão para trabalhar na empresa %2.")
                        .arg(DBXConnection.userName().trimmed().toUpper(), QString::number(codigo_empresa, 'g', 15)));
    platform::data::Query command(DBXConnection);
    command.setSqlText(setEmpresaSql);
    command.paramByName(QStringLiteral("empresa")).setFloat(codigo_empresa);
    command.execSql();
    // Stored only after the server accepted the change; a failure above leaves the earlier company
    // for the next reconnect.
    m_companySet = codigo_empresa;
}

platform::data::Connection& mainConnection()
{
    if (!Global_Library)
        throw Error(QStringLiteral("O módulo não foi iniciado."));
    return Global_Library->DBXConnection;
}

QString shortDateFormat()
{
    return QStringLiteral("dd/MM/yyyy");
}

double defaultCompanyValue(const QString& text)
{
    // A company code has no thousands: "1.000" is not a number here.
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = locale.toDouble(text, &ok);
    return ok ? value : 0.0;
}

} // namespace r08::session
