#include "platform/server/PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <algorithm>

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
    iterations = std::clamp(iterations, 1, kMaxHashIterations);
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

std::optional<StoredHash> parseStoredHash(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    // Plain decimal digits only: no sign, blanks or leading zeros to read around.
    const QString& count = parts[1];
    if (count.isEmpty() || count.size() > 10 || count.startsWith(QLatin1Char('0')))
        return std::nullopt;
    for (QChar c : count)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qint64 iterations = count.toLongLong();
    if (iterations < 1 || iterations > kMaxHashIterations)
        return std::nullopt;
    const auto decode = [](const QString& part) {
        const auto result = QByteArray::fromBase64Encoding(part.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        return result ? *result : QByteArray();
    };
    StoredHash hash{int(iterations), decode(parts[2]), decode(parts[3])};
    if (hash.salt.isEmpty() || hash.digest.size() != kDigestSize)
        return std::nullopt;
    return hash;
}

bool verifyPassword(const QString& password, const QString& storedHash)
{
    const std::optional<StoredHash> hash = parseStoredHash(storedHash);
    if (!hash)
        return false;
    return equalConstantTime(pbkdf2(password.toUtf8(), hash->salt, hash->iterations), hash->digest);
}

} // namespace r08::platform::server
