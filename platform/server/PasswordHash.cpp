#include "platform/server/PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

namespace r08::platform::server {

namespace {

constexpr int kBlockSize = 64;
constexpr int kDigestSize = 32;
constexpr int kSaltSize = 16;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

// HMAC-SHA256 with the padded keys prepared once, since PBKDF2 calls it
// once per iteration.
class Hmac {
public:
    explicit Hmac(QByteArray key)
    {
        if (key.size() > kBlockSize)
            key = QCryptographicHash::hash(key, QCryptographicHash::Sha256);
        key.resize(kBlockSize, '\0');
        m_inner = key;
        m_outer = key;
        for (int i = 0; i < kBlockSize; ++i) {
            m_inner[i] = char(m_inner[i] ^ 0x36);
            m_outer[i] = char(m_outer[i] ^ 0x5c);
        }
    }

    QByteArray sign(const QByteArray& message)
    {
        m_hash.reset();
        m_hash.addData(m_inner);
        m_hash.addData(message);
        const QByteArray inner = m_hash.result();
        m_hash.reset();
        m_hash.addData(m_outer);
        m_hash.addData(inner);
        return m_hash.result();
    }

private:
    QByteArray m_inner;
    QByteArray m_outer;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
};

// One output block is enough: the derived key is exactly one digest long.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    Hmac hmac(password);
    QByteArray u = hmac.sign(salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray result = u;
    for (int i = 1; i < iterations; ++i) {
        u = hmac.sign(u);
        for (int j = 0; j < kDigestSize; ++j)
            result[j] = char(result[j] ^ u[j]);
    }
    return result;
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

QString hashPassword(const QString& password, int iterations)
{
    if (iterations < 1)
        iterations = 1;
    QByteArray salt(kSaltSize, '\0');
    auto* generator = QRandomGenerator::system();
    for (int i = 0; i < kSaltSize; ++i)
        salt[i] = char(generator->bounded(256));
    const QByteArray hash = pbkdf2(password.toUtf8(), salt, iterations);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool verifyPassword(const QString& password, const QString& storedHash)
{
    const QStringList parts = storedHash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || expected.size() != kDigestSize)
        return false;
    return equalConstantTime(pbkdf2(password.toUtf8(), salt, iterations), expected);
}

} // namespace r08::platform::server
