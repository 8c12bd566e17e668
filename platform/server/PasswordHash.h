#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace r08::platform::server {

// Iterations used for real accounts: slow on purpose, so that a stolen file
// does not give its passwords away cheaply.
inline constexpr int kDefaultHashIterations = 100000;
// Beyond this a stored hash is not one of ours: checking it would keep a login
// waiting for minutes (2,000,000,000 iterations take hours).
inline constexpr int kMaxHashIterations = 1000000;

// The parts of a stored hash; nothing when the text is not one (another
// scheme, iterations out of 1..kMaxHashIterations, bad base64, empty salt, a
// digest that is not 32 bytes).
struct StoredHash {
    int iterations = 0;
    QByteArray salt;
    QByteArray digest;
};
std::optional<StoredHash> parseStoredHash(const QString& text);

// Salted PBKDF2-HMAC-SHA256 in the stored form
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>". Iterations are
// brought into 1..kMaxHashIterations.
QString hashPassword(const QString& password, int iterations = kDefaultHashIterations);

// True when the password matches a hash made by hashPassword. The comparison
// takes the same time whatever the position of the first differing byte.
// A malformed stored hash never matches.
bool verifyPassword(const QString& password, const QString& storedHash);

} // namespace r08::platform::server
