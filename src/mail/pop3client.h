#pragma once
// A small POP3 client on one explicit session: message numbers stay valid while it is
// open and DELE marks are committed by QUIT. Each command returns when the server has
// answered or the time-out passes: one time-out for the whole answer, however slowly its
// lines come, and a cap on the length of a line. While it waits the event loop runs (the
// window paints and takes input) and cancel() ends the wait. Every failure throws
// MailError with a readable text; the password never appears in an error.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QEventLoop;
class QSslSocket;

namespace quillet {

class AppSettings;

class MailError : public std::runtime_error {
public:
    explicit MailError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

// A command ended by Pop3Client::cancel(): the session is gone, nothing to report.
class MailCancelled : public MailError {
public:
    MailCancelled() : MailError(QStringLiteral("Cancelled")) {}
};

// The extra CA file for mail servers (setting "mail/caFile" in Quillet.ini); empty when
// only the system store is trusted.
QString mailCaFile(const AppSettings &settings);

class Pop3Client {
public:
    Pop3Client();
    ~Pop3Client();
    Pop3Client(const Pop3Client &) = delete;
    Pop3Client &operator=(const Pop3Client &) = delete;

    void setTimeout(int ms) { m_timeoutMs = ms; }
    // Extra CA certificates trusted besides the system store (PEM file); empty for none.
    void setCaFile(const QString &path) { m_caFile = path; }

    // Connects (implicit TLS when tls is set; otherwise STLS when the server offers it)
    // and logs in with USER and PASS.
    void connectToHost(const QString &host, quint16 port, bool tls, const QString &user,
                       const QString &password);
    bool connected() const;
    // Ends the command that waits for the server now: it throws MailCancelled and the
    // session is dropped without QUIT. Does nothing when no command waits.
    void cancel();
    bool waiting() const { return m_loop != nullptr; }
    // Ends the session with QUIT (the server then removes marked messages) and closes.
    // Never throws; a session that is already gone is just closed.
    void disconnect();

    void noop();
    // STAT: the number of messages.
    int messageCount();
    // LIST: the sum of all message sizes in bytes.
    qint64 mailboxSize();
    // TOP n 0: the header of message n. RETR n: message n whole. Both throw on -ERR.
    QByteArray header(int n);
    QByteArray retrieve(int n);
    // The headers of messages first to last, in order. Sent as one batch when the server
    // announces PIPELINING, otherwise one command after the other. Throws on -ERR.
    QList<QByteArray> headers(int first, int last);
    // DELE n: true when the server accepted the mark. A session with marks ends with QUIT
    // however it ends (disconnect() or the client's destruction).
    bool deleteMessage(int n);

    // A line of an answer longer than this ends the session with an error.
    static constexpr qint64 kMaxLineBytes = 64 * 1024;
    // An answer gets the time-out once; each further this many bytes received give it
    // the time-out again (a big message on a slow line), a trickle does not.
    static constexpr qint64 kMinBytesPerWindow = 256 * 1024;

private:
    void startDeadline();
    // Runs the event loop until done() holds, the socket leaves the connected (or
    // connecting) state, or the deadline passes; false unless done() holds. Throws
    // MailCancelled after cancel().
    bool waitUntil(const std::function<bool()> &done);
    [[noreturn]] void lineTooLong();
    QByteArray readLine();
    // Writes one command line (or several, CRLF-separated).
    void send(const QByteArray &line, const QString &what);
    // Reads the "+OK" line of a command; "-ERR" throws.
    QByteArray answer(const QString &what);
    QByteArray command(const QByteArray &line, const QString &what);
    // CAPA: the capability names in upper case; empty when the server has no list.
    QList<QByteArray> capabilities();
    QByteArray readMultiLine();
    void startTlsWhenOffered();
    [[noreturn]] void fail(const QString &what);

    std::unique_ptr<QSslSocket> m_socket;
    QString m_host;
    QString m_caFile;
    int m_timeoutMs = 30000;
    bool m_pipelining = false;
    QDeadlineTimer m_deadline;
    qint64 m_received = 0;
    qint64 m_receivedAtDeadline = 0;
    QEventLoop *m_loop = nullptr; // the wait that runs now
    bool m_cancelled = false;
    bool m_marked = false; // DELE was accepted in this session: it must end with QUIT
};

} // namespace quillet
