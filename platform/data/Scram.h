#pragma once

#include <QByteArray>
#include <QString>

namespace r08::platform::data {

// SCRAM-SHA-256 (RFC 5802, RFC 7677) pieces, for proving knowledge of a
// password to a server that keeps only a verifier of it.
//
// PBKDF2-HMAC-SHA-256 of one output block (32 bytes), by OpenSSL. Throws
// r08::Error when it cannot be computed.
QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations);

// The verifier in the form PostgreSQL keeps for a login's password:
//   SCRAM-SHA-256$<iterations>:<salt>$<StoredKey>:<ServerKey>   (base64)
// with SaltedPassword = PBKDF2-HMAC-SHA-256(password, salt, iterations),
// ClientKey = HMAC(SaltedPassword, "Client Key"), StoredKey = SHA-256(ClientKey),
// ServerKey = HMAC(SaltedPassword, "Server Key"). A new random salt each time.
QString scramVerifier(const QString& password, int iterations);

// The client's proof for an authentication message:
//   ClientKey XOR HMAC(StoredKey, authMessage), base64.
// The server recomputes ClientKey from it and checks it against StoredKey;
// the proof is worth nothing for another message. Throws r08::Error on a
// salt that is not base64 or an iteration count out of range.
QString scramClientProof(const QString& password, const QString& saltBase64, int iterations,
                         const QString& authMessage);

} // namespace r08::platform::data
