/*
 * Opens a throwaway TCP connection to learn which authentication the server asks for, before the
 * real connection is given a password. It sends one start-up message, reads the first reply and
 * hangs up, so the password never takes part. One deadline covers the connection, the write and
 * both reads. Failures of the probe itself return quietly; only an authentication request that is
 * not acceptable throws.
 */
#include "platform/data/PostgresUrl.h"

#include "platform/Error.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <QtEndian>

namespace r08::platform::data {

namespace {

// Authentication requests of the protocol (message 'R').
enum : qint32 { kAuthOk = 0, kAuthCleartext = 3, kAuthMd5 = 5, kAuthSasl = 10 };

// Layout is a length, the version, then name and value pairs, each string ended by a zero byte.
QByteArray startupMessage(const QString& user, const QString& database)
{
    QByteArray body;
    char version[4];
    qToBigEndian<qint32>(3 << 16, version); // protocol 3.0
    body.append(version, 4);
    for (const auto& [name, value] : {std::pair{"user", user}, std::pair{"database", database},
                                      std::pair{"application_name", QStringLiteral("r08")}}) {
        body.append(name).append('\0').append(value.toUtf8()).append('\0');
    }
    // An empty name closes the list of pairs.
    body.append('\0');
    char length[4];
    // The length counts its own four bytes, hence the + 4.
    qToBigEndian<qint32>(qint32(body.size() + 4), length);
    return QByteArray(length, 4) + body;
}

// Reads exactly `size` bytes before the deadline; false when they do not come.
bool readExactly(QTcpSocket& socket, qsizetype size, QByteArray& out, const QDeadlineTimer& deadline)
{
    out.clear();
    while (out.size() < size) {
        // Waits only when nothing is buffered, since bytes that have already arrived raise no new
        // signal to wait for.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
        out += socket.read(size - out.size());
    }
    return true;
}

} // namespace

void refuseCleartextPassword(const PostgresUrl& url, const QString& user, int timeoutSeconds)
{
    if (!url.plain())
        return;
    const QDeadlineTimer deadline{std::chrono::seconds(timeoutSeconds)};
    QTcpSocket socket;
    socket.connectToHost(url.host, quint16(url.port));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return; // the real connection says why
    // Trimmed and upper-cased as PostgresBackend::open does for the login, so the server answers
    // for the same user.
    socket.write(startupMessage(user.trimmed().toUpper(), url.database));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return;
    QByteArray header;
    QByteArray body;
    // One type byte followed by a four-byte length that counts itself but not the type byte.
    if (!readExactly(socket, 5, header, deadline))
        return;
    const qint32 length = qFromBigEndian<qint32>(header.constData() + 1);
    // A length of 8 leaves a body of 4 bytes, just enough for the request code read below; the
    // upper bound limits what a reply can make this read.
    if (header.at(0) != 'R' || length < 8 || length > 1024 || !readExactly(socket, length - 4, body, deadline))
        return; // an error (no such database, no entry for the login): the real connection reports it
    socket.abort();
    const qint32 request = qFromBigEndian<qint32>(body.constData());
    if (request == kAuthOk)
        return;
    // After the four-byte code comes a list of zero-terminated mechanism names, so the match is on
    // a whole name, not a prefix.
    if (request == kAuthSasl && body.mid(4).split('\0').contains(QByteArrayLiteral("SCRAM-SHA-256")))
        return;
    const QString method = request == kAuthCleartext ? QStringLiteral("em texto claro")
        : request == kAuthMd5                        ? QStringLiteral("como MD5")
                                                     : QStringLiteral("por um método que o módulo não usa (%1)").arg(request);
    throw Error(QStringLiteral("O servidor PostgreSQL %1 pediu a senha %2 numa conexão sem TLS (sslmode=disable): "
                               "a senha não foi enviada. Configure o servidor com scram-sha-256, ou conecte com TLS "
                               "(sem sslmode, ou sslmode=verify-full).")
                    .arg(url.display(), method));
}

} // namespace r08::platform::data
