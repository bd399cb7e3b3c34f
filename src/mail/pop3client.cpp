#include "pop3client.h"

#include "appsettings.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <QSslConfiguration>
#include <QSslSocket>

namespace quillet {

QString mailCaFile(const AppSettings &settings)
{
    return settings.value(QStringLiteral("mail/caFile")).toString();
}

Pop3Client::Pop3Client() = default;

Pop3Client::~Pop3Client()
{
    // Messages marked for deletion are removed only by QUIT: a session that marked some
    // is ended properly, also when the program closes.
    if (m_marked)
        disconnect();
    else if (m_socket)
        m_socket->abort();
}

void Pop3Client::lineTooLong()
{
    m_socket->abort();
    throw MailError(
        QStringLiteral("POP3 server %1 sent a line longer than %2 bytes").arg(m_host).arg(kMaxLineBytes));
}

void Pop3Client::startDeadline()
{
    m_deadline = QDeadlineTimer(m_timeoutMs);
    m_receivedAtDeadline = m_received;
}

void Pop3Client::cancel()
{
    if (!m_loop)
        return;
    m_cancelled = true;
    m_loop->quit();
}

bool Pop3Client::waitUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QSslSocket *s = m_socket.get();
    QObject::connect(s, &QSslSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(s, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
    QObject::connect(s, &QSslSocket::errorOccurred, &loop, &QEventLoop::quit);
    QObject::connect(s, &QSslSocket::stateChanged, &loop, &QEventLoop::quit);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    m_cancelled = false;
    m_loop = &loop;
    struct Leave {
        QEventLoop *&loop;
        ~Leave() { loop = nullptr; }
    } leave{m_loop};
    for (;;) {
        if (done())
            return true;
        const auto state = s->state();
        if (state != QAbstractSocket::ConnectedState && state != QAbstractSocket::ConnectingState
            && state != QAbstractSocket::HostLookupState)
            return false;
        if (m_deadline.hasExpired())
            return false;
        timer.start(int(std::max<qint64>(1, m_deadline.remainingTime())));
        loop.exec();
        if (m_cancelled) {
            m_cancelled = false;
            m_marked = false; // not committed: the user ended the session
            m_socket->abort();
            throw MailCancelled();
        }
    }
}

bool Pop3Client::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void Pop3Client::fail(const QString &what)
{
    QString reason = m_socket ? m_socket->errorString() : QString();
    if (m_socket && !m_socket->sslHandshakeErrors().isEmpty())
        reason = m_socket->sslHandshakeErrors().first().errorString();
    if (m_socket)
        m_socket->abort();
    throw MailError(QStringLiteral("POP3 server %1: %2 failed (%3)").arg(m_host, what, reason));
}

void Pop3Client::connectToHost(const QString &host, quint16 port, bool tls,
                               const QString &user, const QString &password)
{
    disconnect();
    m_host = host;
    m_socket = std::make_unique<QSslSocket>();
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!m_caFile.isEmpty()) {
        const auto extra = QSslCertificate::fromPath(m_caFile, QSsl::Pem);
        if (extra.isEmpty())
            throw MailError(QStringLiteral("The CA file %1 holds no certificate").arg(m_caFile));
        conf.addCaCertificates(extra);
    }
    m_socket->setSslConfiguration(conf);
    m_socket->setPeerVerifyName(host);
    startDeadline(); // for the greeting
    if (tls) {
        m_socket->connectToHostEncrypted(host, port);
        if (!waitUntil([this] { return m_socket->isEncrypted(); }))
            fail(QStringLiteral("secure connection"));
    } else {
        m_socket->connectToHost(host, port);
        if (!waitUntil([this] { return m_socket->state() == QAbstractSocket::ConnectedState; }))
            fail(QStringLiteral("connection"));
    }
    const QByteArray greeting = readLine();
    if (!greeting.startsWith("+OK")) {
        m_socket->abort();
        throw MailError(QStringLiteral("POP3 server %1 refused the connection: %2")
                            .arg(host, QString::fromUtf8(greeting)));
    }
    if (!tls)
        startTlsWhenOffered();
    try {
        command("USER " + user.toUtf8(), QStringLiteral("login"));
        command("PASS " + password.toUtf8(), QStringLiteral("login"));
    } catch (const MailError &) {
        disconnect(); // no half-open session after a refused login
        throw;
    }
    // The capabilities after the login decide whether commands may be sent in batches.
    m_pipelining = capabilities().contains("PIPELINING");
}

QList<QByteArray> Pop3Client::capabilities()
{
    send("CAPA", QStringLiteral("CAPA"));
    if (!readLine().startsWith("+OK"))
        return {}; // no capability list: an old server
    QList<QByteArray> caps;
    for (const QByteArray &c : readMultiLine().toUpper().split('\n'))
        caps << c.trimmed();
    return caps;
}

void Pop3Client::send(const QByteArray &line, const QString &what)
{
    if (!connected())
        throw MailError(QStringLiteral("Not connected to a POP3 server"));
    startDeadline();
    m_socket->write(line + "\r\n");
    // Written out now; waiting for the answer waits for the rest.
    if (!m_socket->flush() && m_socket->state() != QAbstractSocket::ConnectedState)
        fail(what);
}

// On a plain connection the password is not sent in the clear when the server can do
// better: a server that lists STLS among its capabilities is switched to TLS (verified
// like implicit TLS) before the login.
void Pop3Client::startTlsWhenOffered()
{
    if (!capabilities().contains("STLS"))
        return; // no STLS, or no capability list: an old server, left as it is
    command("STLS", QStringLiteral("STLS"));
    m_socket->startClientEncryption();
    startDeadline();
    if (!waitUntil([this] { return m_socket->isEncrypted(); }))
        fail(QStringLiteral("secure connection"));
}

void Pop3Client::disconnect()
{
    m_marked = false;
    if (!m_socket)
        return;
    if (connected()) {
        m_socket->write("QUIT\r\n");
        if (m_socket->waitForBytesWritten(m_timeoutMs) && m_socket->canReadLine() == false)
            m_socket->waitForReadyRead(m_timeoutMs);
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(2000);
    }
    m_socket->abort();
    m_socket.reset();
}

QByteArray Pop3Client::readLine()
{
    if (!m_socket)
        throw MailError(QStringLiteral("Not connected to a POP3 server"));
    // The answer to a command has one deadline for all its lines; a long answer that
    // keeps coming (a big message) earns a new one with every kMinBytesPerWindow bytes.
    if (m_received - m_receivedAtDeadline >= kMinBytesPerWindow) {
        m_deadline = QDeadlineTimer(m_timeoutMs);
        m_receivedAtDeadline = m_received;
    }
    while (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > kMaxLineBytes)
            lineTooLong();
        if (m_socket->state() != QAbstractSocket::ConnectedState && m_socket->bytesAvailable() == 0)
            fail(QStringLiteral("reading"));
        const qint64 before = m_socket->bytesAvailable();
        if (!waitUntil([this, before] {
                return m_socket->canReadLine() || m_socket->bytesAvailable() > before;
            })) {
            if (m_deadline.hasExpired()) {
                m_socket->abort(); // the rest of a late answer would be read as the next one
                throw MailError(QStringLiteral("POP3 server %1 did not answer in time").arg(m_host));
            }
            if (m_socket->state() != QAbstractSocket::ConnectedState)
                fail(QStringLiteral("reading"));
        }
    }
    QByteArray line = m_socket->readLine();
    m_received += line.size();
    if (line.size() > kMaxLineBytes + 2)
        lineTooLong();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Sends one command and returns the "+OK" line; "-ERR" throws with the server's text
// (the command itself is not repeated: it may hold the password).
QByteArray Pop3Client::command(const QByteArray &line, const QString &what)
{
    send(line, what);
    return answer(what);
}

QByteArray Pop3Client::answer(const QString &what)
{
    const QByteArray answer = readLine();
    if (!answer.startsWith("+OK"))
        throw MailError(QStringLiteral("POP3 server %1: %2 refused: %3")
                            .arg(m_host, what, QString::fromUtf8(answer)));
    return answer;
}

QByteArray Pop3Client::readMultiLine()
{
    QByteArray out;
    for (;;) {
        QByteArray line = readLine();
        if (line == ".")
            break;
        if (line.startsWith('.'))
            line.remove(0, 1);
        out += line;
        out += "\r\n";
    }
    return out;
}

void Pop3Client::noop()
{
    command("NOOP", QStringLiteral("NOOP"));
}

int Pop3Client::messageCount()
{
    const QList<QByteArray> parts = command("STAT", QStringLiteral("STAT")).split(' ');
    bool ok = false;
    const int count = parts.size() > 1 ? parts.at(1).toInt(&ok) : 0;
    if (!ok || count < 0)
        throw MailError(QStringLiteral("POP3 server %1 sent an unreadable STAT answer").arg(m_host));
    return count;
}

qint64 Pop3Client::mailboxSize()
{
    command("LIST", QStringLiteral("LIST"));
    qint64 total = 0;
    const QList<QByteArray> lines = readMultiLine().split('\n');
    for (const QByteArray &l : lines) {
        const QList<QByteArray> f = l.trimmed().split(' ');
        if (f.size() >= 2)
            total += f.at(1).toLongLong();
    }
    return total;
}

QByteArray Pop3Client::header(int n)
{
    command("TOP " + QByteArray::number(n) + " 0", QStringLiteral("header of message %1").arg(n));
    return readMultiLine();
}

QList<QByteArray> Pop3Client::headers(int first, int last)
{
    QList<QByteArray> out;
    if (!m_pipelining) {
        for (int n = first; n <= last; ++n)
            out << header(n);
        return out;
    }
    // The server takes the commands in a batch and answers them in order.
    QByteArray batch;
    for (int n = first; n <= last; ++n)
        batch += "TOP " + QByteArray::number(n) + " 0\r\n";
    batch.chop(2);
    send(batch, QStringLiteral("headers"));
    try {
        for (int n = first; n <= last; ++n) {
            answer(QStringLiteral("header of message %1").arg(n));
            out << readMultiLine();
        }
    } catch (const MailError &) {
        // The answers still on their way would be read as later ones: the session ends
        // here, without QUIT, so nothing marked is removed.
        if (m_socket) {
            m_socket->abort();
            m_socket.reset();
        }
        throw;
    }
    return out;
}

QByteArray Pop3Client::retrieve(int n)
{
    command("RETR " + QByteArray::number(n), QStringLiteral("message %1").arg(n));
    return readMultiLine();
}

bool Pop3Client::deleteMessage(int n)
{
    try {
        command("DELE " + QByteArray::number(n), QStringLiteral("delete"));
        m_marked = true;
        return true;
    } catch (const MailError &) {
        if (!connected())
            throw;
        return false;
    }
}

} // namespace quillet
