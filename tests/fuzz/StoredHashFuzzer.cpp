// The stored password hash read at every login.
#include "platform/server/PasswordHash.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace r08::platform::server;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString stored = r08::testing::textOf(data, size);
    const std::optional<StoredHash> hash = parseStoredHash(stored);
    if (!hash)
        return 0;
    R08_FUZZ_CHECK(hash->iterations >= 1 && hash->iterations <= kMaxHashIterations, stored);
    R08_FUZZ_CHECK(hash->digest.size() == 32 && !hash->salt.isEmpty(), stored);
    // Written again in the stored form, it reads the same.
    const QString again = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                              .arg(hash->iterations)
                              .arg(QString::fromLatin1(hash->salt.toBase64()), QString::fromLatin1(hash->digest.toBase64()));
    const auto reread = parseStoredHash(again);
    R08_FUZZ_CHECK(reread && reread->iterations == hash->iterations && reread->salt == hash->salt
                       && reread->digest == hash->digest,
                   again);
    // Checking a password against it ends (the work is bounded by the cap);
    // kept to cheap counts here so that the fuzzer runs fast.
    if (hash->iterations <= 64)
        verifyPassword(QStringLiteral("senha"), stored);
    return 0;
}
