/*
 * Turns passwords into salted PBKDF2 text and checks passwords against it. The text carries the
 * scheme, iteration count and salt beside the digest, so making and checking share no state:
 * verifyPassword has parseStoredHash take the text apart, derives a digest from the candidate with
 * the salt and count found there, and compares the two. A change to the layout has to be made both
 * where it is written and where it is parsed.
 */
#include "platform/server/PasswordHash.h"

#include "platform/Error.h"
#include "platform/data/Scram.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <openssl/crypto.h>

#include <algorithm>

namespace r08::platform::server {

namespace {

constexpr int kDigestSize = 32;
constexpr int kSaltSize = 16;
const QString kScheme = QStringLiteral("pbkdf2-sha256");

// By OpenSSL: the same rounds as the stored hashes ask for, about ten times
// faster than hashing each round through Qt.
QByteArray pbkdf2(const QByteArray& password, const QByteArray& salt, int iterations)
{
    return data::pbkdf2Sha256(password, salt, iterations);
}

bool equalConstantTime(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

QString hashPassword(const QString& password, int iterations)
{
    // parseStoredHash refuses counts outside this range, so an unclamped one would make a hash
    // that never verifies.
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
    // Ten digits always fit a qint64, so the range check sees the true number: 9999999999 is
    // refused there instead of overflowing the cast to int.
    if (count.isEmpty() || count.size() > 10 || count.startsWith(QLatin1Char('0')))
        return std::nullopt;
    for (QChar c : count)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    const qint64 iterations = count.toLongLong();
    if (iterations < 1 || iterations > kMaxHashIterations)
        return std::nullopt;
    // A decoding error gives an empty array, which the size checks below turn into a refusal.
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
