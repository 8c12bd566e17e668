#include "platform/data/Scram.h"

#include "platform/Error.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <openssl/evp.h>

#include <mutex>

namespace r08::platform::data {

namespace {

// Beyond this a proof would take the desktop seconds: a verifier asking for
// more is not one we made.
constexpr int kMaxIterations = 10'000'000;

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray saltedPassword(const QString& password, const QByteArray& salt, int iterations)
{
    if (iterations < 1 || iterations > kMaxIterations || salt.isEmpty())
        throw Error(QStringLiteral("O servidor mandou um desafio inválido para a senha da função."));
    return pbkdf2Sha256(password.toUtf8(), salt, iterations);
}

// The client key of the last proof. A second session of the desktop proves
// the same password against the same salt a moment later, and the key costs
// tens of milliseconds of PBKDF2. It stays in memory no longer than the
// password it comes from, which the session keeps anyway.
QByteArray clientKey(const QString& password, const QByteArray& salt, int iterations)
{
    static std::mutex mutex;
    static struct {
        QString password;
        QByteArray salt;
        int iterations = 0;
        QByteArray key;
    } last;
    {
        const std::lock_guard lock(mutex);
        if (!last.key.isEmpty() && last.iterations == iterations && last.salt == salt && last.password == password)
            return last.key;
    }
    const QByteArray key = hmac(saltedPassword(password, salt, iterations), QByteArrayLiteral("Client Key"));
    const std::lock_guard lock(mutex);
    last = {password, salt, iterations, key};
    return key;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations)
{
    QByteArray out(32, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), int(out.size()),
                          reinterpret_cast<unsigned char*>(out.data()))
        != 1)
        throw Error(QStringLiteral("Não foi possível calcular o resumo da senha."));
    return out;
}

QString scramVerifier(const QString& password, int iterations)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray salted = saltedPassword(password, salt, iterations);
    const QByteArray storedKey =
        QCryptographicHash::hash(hmac(salted, QByteArrayLiteral("Client Key")), QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, QByteArrayLiteral("Server Key"));
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

QString scramClientProof(const QString& password, const QString& saltBase64, int iterations,
                         const QString& authMessage)
{
    const auto salt = QByteArray::fromBase64Encoding(saltBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt)
        throw Error(QStringLiteral("O servidor mandou um desafio inválido para a senha da função."));
    const QByteArray key = clientKey(password, *salt, iterations);
    const QByteArray storedKey = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
    QByteArray proof = hmac(storedKey, authMessage.toUtf8());
    for (qsizetype i = 0; i < proof.size(); ++i)
        proof[i] = char(proof[i] ^ key[i]);
    return QString::fromLatin1(proof.toBase64());
}

} // namespace r08::platform::data
