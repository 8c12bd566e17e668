#pragma once

// What the harnesses share: text from the fuzzer's bytes, and a check that
// stops the run with the input saved when an invariant does not hold.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace r08::testing {

// The bytes as UTF-8, as the module receives most text (invalid sequences
// become replacement characters, as they would there).
inline QString textOf(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

[[noreturn]] inline void broken(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.toUtf8().constData());
    std::abort();
}

#define R08_FUZZ_CHECK(condition, detail)                                                                     \
    do {                                                                                                       \
        if (!(condition))                                                                                      \
            ::r08::testing::broken(#condition, detail);                                                        \
    } while (false)

} // namespace r08::testing
