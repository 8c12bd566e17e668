// The report archive reader, which opens files from anywhere: any bytes are
// read or refused with its message, never more memory than their size allows
// (the run's -rss_limit_mb and -malloc_limit_mb stop a reader that takes it).
#include "platform/Error.h"
#include "platform/report/Archive.h"
#include "tests/fuzz/FuzzSupport.h"

#include <QCryptographicHash>
#include <QtEndian>

using namespace r08::platform::report;

namespace {

// The header that anyone can compute, before stored bytes.
QByteArray withHeader(const QByteArray& stored)
{
    QByteArray out("R08PAGS\n");
    char number[8];
    qToBigEndian(quint32(kArchiveVersion), number);
    out.append(number, 4);
    qToBigEndian(quint64(stored.size()), number);
    out.append(number, 8);
    return out + QCryptographicHash::hash(stored, QCryptographicHash::Sha256) + stored;
}

} // namespace

// The first byte says what the rest is: odd, a body, which is packed and given
// a header, so that the fuzzer works on the body's reader past the checksum
// and the inflation; even, a whole file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1)
        bytes = withHeader(qCompress(bytes, 1));
    try {
        const Document doc = documentFromArchive(bytes, QStringLiteral("fuzz.r08"));
        for (const Page& page : doc.pages)
            for (const Primitive& p : page.items)
                R08_FUZZ_CHECK(p.kind != Primitive::Kind::Text || (p.font >= 0 && p.font < int(doc.fonts.size())),
                               p.text);
    } catch (const r08::Error& e) {
        R08_FUZZ_CHECK(e.message().startsWith(QStringLiteral("O arquivo \"fuzz.r08\"")), e.message());
    }
    return 0;
}
