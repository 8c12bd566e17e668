#pragma once

#include <QString>

namespace r08::platform::server {

// Iterations used for real accounts: slow on purpose, so that a stolen file
// does not give its passwords away cheaply.
inline constexpr int kDefaultHashIterations = 100000;

// Salted PBKDF2-HMAC-SHA256 in the stored form
// "pbkdf2-sha256$<iterations>$<salt base64>$<hash base64>".
QString hashPassword(const QString& password, int iterations = kDefaultHashIterations);

// True when the password matches a hash made by hashPassword. The comparison
// takes the same time whatever the position of the first differing byte.
// A malformed stored hash never matches.
bool verifyPassword(const QString& password, const QString& storedHash);

} // namespace r08::platform::server
