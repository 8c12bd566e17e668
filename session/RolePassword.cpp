#include "session/RolePassword.h"

#include "platform/Error.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>

namespace r08::session {

namespace {
QString& searchDir()
{
    static QString dir;
    return dir;
}
} // namespace

void setRolePasswordSearchDir(const QString& dir)
{
    searchDir() = dir;
}

QString rolePassword()
{
    const QByteArray fromEnv = qgetenv("R08_ROLE_PASSWORD");
    if (!fromEnv.isEmpty())
        return QString::fromLocal8Bit(fromEnv);

    if (!searchDir().isEmpty()) {
        const QString file = QDir(searchDir()).filePath(QStringLiteral("r08.ini"));
        const QFileInfo info(file);
        if (info.exists()) {
#if !defined(_WIN32)
            // Any user could put a password of their choosing in a file every
            // user may change: it is no administrator's setting. (Readable by
            // all is fine: every user of the module needs it.)
            if (info.permissions() & QFileDevice::WriteOther)
                throw Error(QStringLiteral(
                    "O arquivo %1 pode ser alterado por qualquer usuário: a senha da função VORNA_USER não é "
                    "lida dele. Retire a permissão de escrita dos outros usuários (chmod o-w).")
                                .arg(QDir::toNativeSeparators(file)));
#endif
            QSettings settings(file, QSettings::IniFormat);
            return settings.value(QStringLiteral("Database/RolePassword")).toString();
        }
    }
    return {};
}

void checkRolePassword(const QString& password)
{
    if (password.isEmpty())
        throw Error(QStringLiteral(
            "A senha da função VORNA_USER não está configurada (variável R08_ROLE_PASSWORD "
            "ou arquivo r08.ini ao lado da biblioteca)."));
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9]{1,30}$"));
    if (!safe.match(password).hasMatch())
        throw Error(QStringLiteral(
            "A senha configurada para a função VORNA_USER contém caracteres não permitidos "
            "(apenas letras e dígitos)."));
}

QString setRoleStatement(const QString& password)
{
    checkRolePassword(password);
    return QStringLiteral("SET ROLE VORNA_USER IDENTIFIED BY \"%1\"").arg(password);
}

} // namespace r08::session
