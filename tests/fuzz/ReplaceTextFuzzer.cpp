// ReplaceText, which rewrites marker comments in query texts.
#include "session/U_Global_Routines.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Text, searched text and replacement, separated by NUL bytes.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    if (parts.size() < 3)
        return 0;
    const QString text = QString::fromUtf8(parts[0]);
    const QString find = QString::fromUtf8(parts[1]);
    const QString replacement = QString::fromUtf8(parts[2]);
    const QString result = r08::session::ReplaceText(text, find, replacement);
    if (find.isEmpty()) {
        R08_FUZZ_CHECK(result == text, text);
        return 0;
    }
    // Left to right, each occurrence once, the replacement never scanned again:
    // what QString::replace does for a non-empty text.
    R08_FUZZ_CHECK(result == QString(text).replace(find, replacement, Qt::CaseSensitive), text);
    R08_FUZZ_CHECK(r08::session::ReplaceText(text, find, find) == text, text);
    return 0;
}
