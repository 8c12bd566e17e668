/*
 * Finds the password of the database role, checks its form and enables the role in one of two
 * ways. rolePassword looks in the environment first, then in the ini file of the directory set
 * beforehand. Its result goes either to setRoleStatement, which writes it into a SQL text, or to
 * proveRolePassword, which answers a server challenge. Both call checkRolePassword first, so an
 * unset password fails before a statement is built or sent.
 */
#include "session/RolePassword.h"

#include "platform/Error.h"
#include "platform/data/Query.h"
#include "platform/data/Scram.h"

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
    // A variable that is set but empty counts as not set, and the file is tried next.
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
            // A missing key gives an empty text, just like a missing file; checkRolePassword is
            // what turns that into an error.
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

// Shared by both role steps: thrown below for a rejected proof, and by the after-connect step when
// SET ROLE answers false.
const QString kWrongRolePassword = QStringLiteral("ORA-01979: senha ausente ou inválida para a função 'VORNA_USER'");

void proveRolePassword(platform::data::Query& command, const QString& password)
{
    checkRolePassword(password);
    command.setSqlText(QStringLiteral(
        "SELECT D.ITERACOES, D.SAL, D.DESAFIO, D.ESPERA, D.LOGIN FROM VORNA.PAPEL_DESAFIO('VORNA_USER') D"));
    const platform::data::RowSet challenge = command.fetchAll();
    // The columns are read by position from here on, so their order in the SELECT must stay as it
    // is.
    if (challenge.rowCount() != 1 || challenge.columns.size() != 5)
        throw Error(QStringLiteral("O servidor não respondeu à etapa da função VORNA_USER."));
    // Tested before the proof is computed, so no answer is sent while the server asks for a wait.
    if (const int wait = challenge.value(0, 3).toInt(); wait > 0)
        throw Error(QStringLiteral("Muitas tentativas com a senha errada da função VORNA_USER para o usuário %1: o "
                                   "servidor recusa novas tentativas por %2 s. Verifique a senha configurada "
                                   "(R08_ROLE_PASSWORD ou r08.ini).")
                        .arg(challenge.value(0, 4).toString())
                        .arg(wait));
    // The proof covers login, role and challenge joined by commas: login ANA and challenge x1 give
    // "ANA,VORNA_USER,x1". A change in this text would make the proof a different one.
    const QString proof = platform::data::scramClientProof(
        password, challenge.value(0, 1).toString(), challenge.value(0, 0).toInt(),
        challenge.value(0, 4).toString() + QStringLiteral(",VORNA_USER,") + challenge.value(0, 2).toString());
    command.setSqlText(QStringLiteral("SELECT VORNA.PAPEL_PROVAR('VORNA_USER', :resposta) FROM DUAL"));
    command.paramByName(QStringLiteral("resposta")).setString(proof);
    const platform::data::RowSet answer = command.fetchAll();
    if (answer.rowCount() != 1 || !answer.value(0, 0).toBool())
        throw Error(kWrongRolePassword);
}

} // namespace r08::session
