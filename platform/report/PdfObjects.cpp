/*
 * Formats PDF numbers, strings and references, and writes numbered objects to a file from a
 * background thread. The owner's calls become jobs in a bounded queue; the thread takes them in
 * order, deflates streams and notes the byte offset at which each object starts. commit() joins
 * the thread, then turns those offsets into the cross-reference table. The mutex covers the queue,
 * the stop flag and the stored failure, while the offsets and byte count have no lock and change
 * hands only at the join. Nothing may be queued after commit(), as no thread is left to write it.
 */
#include "platform/report/PdfObjects_p.h"

#include "platform/Error.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSaveFile>

#include <zlib.h>

#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace r08::platform::report::pdf {

// Rounds to a whole count of the smallest decimal unit, then fills the buffer from its end. With 4
// decimals, -0.05 becomes 500 units after the sign, is stripped to 5 with two digits left, and
// comes out as "-0.05 ". A value that rounds to zero gets no sign.
void num(QByteArray& out, double v, int decimals)
{
    long long unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    long long m = std::llround(v * double(unit));
    char buf[48];
    int n = sizeof buf;
    buf[--n] = ' ';
    if (m < 0) {
        out += '-';
        m = -m;
    }
    long long frac = m % unit;
    if (frac != 0) {
        int digits = decimals;
        while (frac % 10 == 0) {
            frac /= 10;
            --digits;
        }
        // Counting digits rather than stopping at zero keeps the zeros right after the point.
        for (int i = 0; i < digits; ++i, frac /= 10)
            buf[--n] = char('0' + frac % 10);
        buf[--n] = '.';
    }
    long long whole = m / unit;
    // Runs at least once, so that a value below one still gets its leading 0.
    do {
        buf[--n] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    out.append(buf + n, qsizetype(sizeof buf) - n);
}

QByteArray hex4(unsigned code)
{
    // The added 0x10000 forces a fifth digit, which mid(1) drops again, leaving the zeros in
    // front: 0x41 gives 10041, then 0041.
    return QByteArray::number((code & 0xffff) + 0x10000, 16).mid(1).toUpper();
}

QByteArray hexUtf16(const QString& text)
{
    QByteArray out("<FEFF");
    // Goes by UTF-16 code unit, so a character beyond 16 bits comes out as its two surrogates.
    for (QChar c : text)
        out += hex4(c.unicode());
    return out + '>';
}

QByteArray ref(int object)
{
    return QByteArray::number(object) + " 0 R";
}

namespace {

// At the fastest level: page streams repeat themselves so much that it
// packs them nearly as well as the default one, in half the time.
QByteArray deflated(const QByteArray& data)
{
    // The worst-case size going in, so the output always fits; compress2 replaces it with the
    // actual length.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                  uLong(data.size()), Z_BEST_SPEED)
        != Z_OK)
        throw Error(QStringLiteral("Falha ao compactar o conteúdo do PDF."));
    out.truncate(qsizetype(size));
    return out;
}

} // namespace

// The writing thread takes the jobs in turn; a failure there stops the
// writing, and the owner finds it at its next hand-over or at commit().
struct ObjectFile::Private {
    explicit Private(const QString& name) : fileName(name), file(name) {}

    // Limit of the queue alone; the job being written has already left it.
    static constexpr size_t kAhead = 8;

    struct Job {
        int object;
        QByteArray dictionary;
        QByteArray data;
        bool packed;
    };

    QString fileName;
    QSaveFile file;
    int objects = 0;  // the highest object number given out
    // The file's state: the writing thread's while it runs, the owner's after it stopped.
    qint64 written = 0;
    std::vector<qint64> offsets;  // by object number, 0: not yet written

    std::mutex mutex;
    // work wakes the writing thread for a job or the stop; room wakes an owner waiting for space,
    // also on failure.
    std::condition_variable work, room;
    std::deque<Job> jobs;
    bool stopping = false;
    // Never cleared once set, so every later add() throws it again.
    std::exception_ptr failed;
    std::thread thread;

    Error failure() const
    {
        if (file.error() == QFileDevice::NoError)
            return Error(QCoreApplication::translate("r08::platform::report::Renderer",
                                                     "Não foi possível gravar o arquivo \"%1\".")
                             .arg(fileName));
        return Error(QCoreApplication::translate("r08::platform::report::Renderer",
                                                 "Não foi possível gravar o arquivo \"%1\": %2")
                         .arg(fileName, file.errorString()));
    }

    void put(const QByteArray& bytes)
    {
        if (file.write(bytes) != bytes.size())
            throw failure();
        // Must match the position in the file exactly, since the cross-reference offsets are taken
        // from it.
        written += bytes.size();
    }

    void begin(int object)
    {
        if (size_t(object) >= offsets.size())
            offsets.resize(size_t(object) + 1, 0);
        offsets[size_t(object)] = written;
        put(QByteArray::number(object) + " 0 obj\n");
    }

    void write(const Job& job)
    {
        if (!job.packed) {
            begin(job.object);
            put(job.data);
            put("\nendobj\n");
            return;
        }
        // Packed before the object is begun, because the dictionary in front of the data needs the
        // packed length.
        const QByteArray packed = deflated(job.data);
        begin(job.object);
        put("<<" + job.dictionary + " /Filter /FlateDecode /Length " + QByteArray::number(packed.size())
            + " >>\nstream\n");
        put(packed);
        put("\nendstream\nendobj\n");
    }

    void add(Job job)
    {
        std::unique_lock lock(mutex);
        // A few objects ahead at most, so that memory stays that of a page or two.
        room.wait(lock, [&] { return jobs.size() < kAhead || failed; });
        // The wait also ends on failure: the thread is gone by then and would never make room.
        if (failed)
            std::rethrow_exception(failed);
        jobs.push_back(std::move(job));
        work.notify_one();
    }

    void run()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex);
                work.wait(lock, [&] { return !jobs.empty() || stopping; });
                // Checked instead of the stop flag, so that jobs still queued at a stop are
                // written first.
                if (jobs.empty())
                    return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            // An exception leaving the thread's function would end the program, so it is kept for
            // the owner.
            try {
                write(job);
            } catch (...) {
                std::lock_guard lock(mutex);
                failed = std::current_exception();
                jobs.clear();
                room.notify_all();
                return;
            }
            std::lock_guard lock(mutex);
            room.notify_all();
        }
    }

    void stop()
    {
        // Makes a second call harmless, as when the destructor follows commit().
        if (!thread.joinable())
            return;
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        work.notify_one();
        thread.join();
    }
};

ObjectFile::ObjectFile(const QString& fileName) : d(std::make_unique<Private>(fileName))
{
    if (!d->file.open(QIODevice::WriteOnly))
        throw d->failure();
    // Written before the thread starts, while the owner still holds the file. These 15 bytes count
    // too, so the first object starts at offset 15. The bytes above 127 mark the file as binary.
    d->put("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
    d->thread = std::thread([this] { d->run(); });
}

ObjectFile::~ObjectFile()
{
    // Abandoned: what is still queued would only be thrown away with the file.
    {
        std::lock_guard lock(d->mutex);
        d->jobs.clear();
    }
    d->stop();
}

int ObjectFile::newObject()
{
    return ++d->objects;
}

void ObjectFile::object(int number, QByteArray body)
{
    d->add({number, {}, std::move(body), false});
}

void ObjectFile::stream(int number, QByteArray dictionary, QByteArray data)
{
    d->add({number, std::move(dictionary), std::move(data), true});
}

void ObjectFile::commit(int root, int info, const QByteArray& idSeed)
{
    d->stop();
    if (d->failed)
        std::rethrow_exception(d->failed);
    std::vector<qint64> offsets = d->offsets;
    offsets.resize(size_t(d->objects) + 1, 0);
    const qint64 xref = d->written;
    QByteArray table = "xref\n0 " + QByteArray::number(offsets.size()) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, line end included, as readers find them by position:
    // offset 15 gives "0000000015 00000 n ".
    for (size_t i = 1; i < offsets.size(); ++i)
        table += QByteArray::number(offsets[i]).rightJustified(10, '0') + " 00000 n \n";
    const QByteArray id = QCryptographicHash::hash(idSeed + QByteArray::number(xref), QCryptographicHash::Md5).toHex();
    table += "trailer\n<< /Size " + QByteArray::number(offsets.size()) + " /Root " + ref(root) + " /Info "
        + ref(info) + " /ID [<" + id + "> <" + id + ">] >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    d->put(table);
    // commit() would not see a failure of its own last flush.
    if (!d->file.flush() || d->file.error() != QFileDevice::NoError || !d->file.commit())
        throw d->failure();
}

} // namespace r08::platform::report::pdf
