/*
 * Each server runs as a child process on free loopback ports and keeps its files in a temporary
 * folder that goes with the object; every start() returns an error text, empty on success, so a
 * test can skip when a tool is missing. A Dovecot object must be started before fill() is called,
 * because start() makes the Maildir folders and picks the user id that fill() hands the message
 * files to. SmtpSink keeps each message it receives as a file, and received() reads them back.
 * useAccountOn() points the program's AppState at both servers.
 */
#pragma once
// Real mail servers for the tests, started on loopback in a private temporary folder and
// stopped with the object: dovecot for POP3 (plain and implicit TLS) and an aiosmtpd
// script for SMTP. A self-signed certificate for 127.0.0.1 is made with the openssl tool.

#include "appsettings.h"
#include "appstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mailtest {

// Listening on port 0 lets the system pick a free port; the socket closes when `s` goes out of
// scope, so the caller's server can bind that port. If listen fails, serverPort() gives 0.
inline quint16 freePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// A server started by a test ends with the test, also when the test crashes.
inline void endWithParent(QProcess &p)
{
    // The modifier runs in the child between fork and exec: PR_SET_PDEATHSIG makes Linux send
    // SIGTERM to the child when the test process dies. It only affects processes started after it
    // is set.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

// The misbehaving POP3 server of pop3_script.py, serving one connection on loopback.
class ScriptedPop3 {
public:
    // The script serves one connection, so it is killed outright rather than asked to stop.
    ~ScriptedPop3()
    {
        m_proc.kill();
        m_proc.waitForFinished(5000);
    }
    // mode as pop3_script.py takes it; returns an error text, empty when it listens.
    QString start(const QString &mode)
    {
        // Must come before start(): the child modifier only affects processes started after it is
        // set.
        endWithParent(m_proc);
        m_proc.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(QUILLET_TESTS_SOURCE_DIR "/mail/pop3_script.py"), mode});
        if (!m_proc.waitForStarted(5000))
            return QStringLiteral("python3 did not start");
        // The script's first output line is its port; this waits up to 10 s in 50 ms steps for
        // that line.
        for (int waited = 0; !m_proc.canReadLine() && waited < 10000; waited += 50)
            m_proc.waitForReadyRead(50);
        // toUInt() gives 0 for a missing or non-numeric line, which leaves port at 0 and reports
        // the failure.
        port = quint16(m_proc.readLine().trimmed().toUInt());
        return port ? QString() : QStringLiteral("pop3_script.py did not listen");
    }
    quint16 port = 0;

private:
    QProcess m_proc;
};

// Tries a fresh connection each round; `waited` counts only the 50 ms sleeps, so with 200 ms
// connect timeouts the real wait can be several times `ms`.
inline bool waitForPort(quint16 port, int ms = 10000)
{
    for (int waited = 0; waited < ms; waited += 50) {
        QTcpSocket sock;
        sock.connectToHost(QHostAddress::LocalHost, port);
        if (sock.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// True only when the program finishes within 30 s, exits normally and returns 0; its output is not
// read.
inline bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A self-signed certificate for 127.0.0.1 in dir: cert.pem and key.pem.
inline bool makeCertificate(const QString &dir)
{
    // -nodes leaves key.pem unencrypted so the servers can load it unattended; the subjectAltName
    // IP entry lets a TLS client that checks the host name accept 127.0.0.1.
    return run(QStringLiteral("openssl"),
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                QStringLiteral("-keyout"), dir + QStringLiteral("/key.pem"),
                QStringLiteral("-out"), dir + QStringLiteral("/cert.pem")});
}

// Ends a test server: asks it to stop, and kills it when it does not within 5 s.
inline void stopServer(QProcess &proc)
{
    // terminate() sends SIGTERM on Unix; kill() is the fallback.
    if (proc.state() == QProcess::NotRunning)
        return;
    proc.terminate();
    if (!proc.waitForFinished(5000)) {
        proc.kill();
        proc.waitForFinished(2000);
    }
}

class Dovecot {
public:
    quint16 port = 0;    // plain POP3
    quint16 tlsPort = 0; // implicit TLS
    QString user = QStringLiteral("alice");
    QString password = QStringLiteral("s3cret pw");
    QString caFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

    QString start()
    {
        // findExecutable with a path list searches only /usr/sbin, the folder start() later runs
        // dovecot from.
        if (QStandardPaths::findExecutable(QStringLiteral("dovecot"), {QStringLiteral("/usr/sbin")}).isEmpty())
            return QStringLiteral("dovecot is not installed");
        const QString d = m_dir.path();
        if (!makeCertificate(d))
            return QStringLiteral("openssl could not make a certificate");
        QDir(d).mkpath(QStringLiteral("run"));
        QDir(d).mkpath(QStringLiteral("state"));
        // Maildir needs all three of new, cur and tmp.
        QDir(d).mkpath(QStringLiteral("home/alice/Maildir/new"));
        QDir(d).mkpath(QStringLiteral("home/alice/Maildir/cur"));
        QDir(d).mkpath(QStringLiteral("home/alice/Maildir/tmp"));
        QFile pw(d + QStringLiteral("/passwd"));
        pw.open(QIODevice::WriteOnly);
        // A passwd-file line, user:{PLAIN}password, matching the scheme=PLAIN passdb below.
        pw.write((user + QStringLiteral(":{PLAIN}") + password + QStringLiteral("\n")).toUtf8());
        pw.close();
        port = freePort();
        tlsPort = freePort();
        // Two freePort() calls can return the same port once the first socket has closed, so this
        // draws again until they differ.
        while (tlsPort == port)
            tlsPort = freePort();
        // Dovecot never serves mail as root: under root the mailbox belongs to "nobody".
        const bool root = ::getuid() == 0;
        // QTemporaryDir creates its folder with mode 0700; opening it to 0755 lets the "nobody"
        // user reach the mailbox inside.
        if (root) {
            const passwd *pw = ::getpwnam("nobody");
            if (!pw)
                return QStringLiteral("no user nobody to serve mail as");
            m_uid = pw->pw_uid;
            m_gid = pw->pw_gid;
            ::chmod(d.toLocal8Bit().constData(), 0755);
        } else {
            m_uid = ::getuid();
            m_gid = ::getgid();
        }
        // The mailbox tree must belong to the uid/gid that the userdb below serves mail as.
        chownTree(d + QStringLiteral("/home"));
        // The login name running the test, or "nobody" when USER is unset; used below only when
        // not running as root.
        const QString me = QString::fromLocal8Bit(qgetenv("USER")).isEmpty()
                               ? QStringLiteral("nobody") : QString::fromLocal8Bit(qgetenv("USER"));
        // %1 is the temporary folder, %2 and %3 the mail uid and gid, %4 and %5 the plain and TLS
        // ports. Login services get an empty chroot, plaintext auth is allowed so the plain port
        // can log in, and first_valid_uid/gid of 0 accept whichever ids were chosen above.
        QString conf = QStringLiteral(
            "base_dir = %1/run\nstate_dir = %1/state\nlog_path = %1/dovecot.log\n"
            "protocols = pop3\nlisten = 127.0.0.1\nssl = yes\n"
            "ssl_cert = <%1/cert.pem\nssl_key = <%1/key.pem\n"
            "disable_plaintext_auth = no\nauth_mechanisms = plain\n"
            "passdb {\n driver = passwd-file\n args = scheme=PLAIN username_format=%u %1/passwd\n}\n"
            "userdb {\n driver = static\n args = uid=%2 gid=%3 home=%1/home/%u\n}\n"
            "mail_location = maildir:~/Maildir\nfirst_valid_uid = 0\nfirst_valid_gid = 0\n"
            "pop3_uidl_format = %08Xu%08Xv\n"
            "service pop3-login {\n chroot =\n inet_listener pop3 {\n  port = %4\n }\n"
            " inet_listener pop3s {\n  port = %5\n  ssl = yes\n }\n}\n"
            "service anvil {\n chroot =\n}\n"
            "service imap-login {\n chroot =\n}\n")
                           .arg(d).arg(m_uid).arg(m_gid).arg(port).arg(tlsPort);
        // Without root, Dovecot's internal and login processes are set to run as the user running
        // the test.
        if (!root)
            conf += QStringLiteral("default_internal_user = %1\ndefault_login_user = %1\n").arg(me);
        QFile c(d + QStringLiteral("/dovecot.conf"));
        c.open(QIODevice::WriteOnly);
        c.write(conf.toUtf8());
        c.close();
        // Merged channels make the readAll() in the error text below include what dovecot wrote to
        // stderr.
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        endWithParent(m_proc);
        m_proc.start(QStringLiteral("/usr/sbin/dovecot"),
                     {QStringLiteral("-F"), QStringLiteral("-c"), d + QStringLiteral("/dovecot.conf")});
        // -F keeps dovecot in the foreground so m_proc tracks the server itself; start() only
        // succeeds once both listeners accept connections.
        if (!m_proc.waitForStarted(5000) || !waitForPort(port) || !waitForPort(tlsPort))
            return QStringLiteral("dovecot did not start: ") + QString::fromLocal8Bit(m_proc.readAll())
                   + log();
        return {};
    }
    QString log() const
    {
        QFile f(m_dir.filePath(QStringLiteral("dovecot.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Empties the mailbox and puts the messages in, in this order (1, 2, ...).
    void fill(const QList<QByteArray> &messages)
    {
        // Removes the messages from new and cur and Dovecot's uidlist and index files, so the
        // mailbox starts from the given messages alone.
        const QString box = m_dir.filePath(QStringLiteral("home/alice/Maildir"));
        for (const QString &sub : {QStringLiteral("new"), QStringLiteral("cur")}) {
            QDir dir(box + QLatin1Char('/') + sub);
            for (const QString &f : dir.entryList(QDir::Files))
                dir.remove(f);
        }
        QFile::remove(box + QStringLiteral("/dovecot-uidlist"));
        for (const QString &f : QDir(box).entryList({QStringLiteral("dovecot*")}, QDir::Files))
            QFile::remove(box + QLatin1Char('/') + f);
        for (int i = 0; i < messages.size(); ++i) {
            // Files go straight to cur with the ":2,S" (seen) info suffix; names built from
            // 1700000000 + i make message 0 the first file, message 1 the next, and so on.
            QFile f(box + QStringLiteral("/cur/%1.M%2P1.test:2,S").arg(1700000000 + i).arg(i));
            f.open(QIODevice::WriteOnly);
            QByteArray m = messages.at(i);
            // The files are kept with bare LF line ends.
            m.replace("\r\n", "\n");
            f.write(m);
            f.close();
            ::chown(f.fileName().toLocal8Bit().constData(), m_uid, m_gid);
        }
    }
    // Counts files in both cur and new, so a test can check how many messages a POP3 delete left.
    int messagesInBox() const
    {
        const QString box = m_dir.filePath(QStringLiteral("home/alice/Maildir"));
        return QDir(box + QStringLiteral("/cur")).entryList(QDir::Files).size()
               + QDir(box + QStringLiteral("/new")).entryList(QDir::Files).size();
    }
    ~Dovecot()
    {
        stopServer(m_proc);
    }

private:
    // Recurses into subfolders; each file and folder, `path` included, gets the mail uid and gid.
    void chownTree(const QString &path)
    {
        ::chown(path.toLocal8Bit().constData(), m_uid, m_gid);
        for (const QFileInfo &fi : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (fi.isDir())
                chownTree(fi.filePath());
            else
                ::chown(fi.filePath().toLocal8Bit().constData(), m_uid, m_gid);
        }
    }
    QTemporaryDir m_dir;
    QProcess m_proc;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

// The smtp_sink.py script writes each message it receives as a .eml file into folder().
class SmtpSink {
public:
    quint16 port = 0;
    QString folder() const { return m_dir.filePath(QStringLiteral("mail")); }
    QString caFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }

    // auth "user:password" or empty; tls for implicit TLS, or STARTTLS with starttls.
    QString start(const QString &auth, bool tls, bool starttls = false)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("mail"));
        // The certificate is made only for TLS; plain SMTP needs none.
        if (tls && !makeCertificate(m_dir.path()))
            return QStringLiteral("openssl could not make a certificate");
        port = freePort();
        QStringList args{QStringLiteral(QUILLET_TESTS_SOURCE_DIR "/mail/smtp_sink.py"),
                         QString::number(port), folder()};
        if (!auth.isEmpty())
            args << QStringLiteral("--auth") << auth;
        if (tls)
            args << QStringLiteral("--tls") << m_dir.filePath(QStringLiteral("cert.pem"))
                 << m_dir.filePath(QStringLiteral("key.pem"));
        // --starttls is passed only together with --tls, since STARTTLS needs the certificate and
        // key.
        if (tls && starttls)
            args << QStringLiteral("--starttls");
        m_proc.setProcessChannelMode(QProcess::MergedChannels);
        endWithParent(m_proc);
        m_proc.start(QStringLiteral("/usr/bin/python3"), args);
        if (!m_proc.waitForStarted(5000))
            return QStringLiteral("python3 did not start");
        // Waits up to 200 rounds of 100 ms for the script to print READY, and gives up at once if
        // the process has ended.
        for (int i = 0; i < 200 && !m_proc.readAllStandardOutput().contains("READY"); ++i) {
            if (m_proc.state() == QProcess::NotRunning)
                return QStringLiteral("the SMTP server ended");
            m_proc.waitForReadyRead(100);
        }
        return waitForPort(port) ? QString() : QStringLiteral("the SMTP server did not listen");
    }
    QList<QByteArray> received() const
    {
        QList<QByteArray> out;
        QDir dir(folder());
        // QDir::Time | QDir::Reversed lists the oldest file first, so messages come back in the
        // order they were written.
        for (const QString &f : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Time | QDir::Reversed)) {
            QFile file(dir.filePath(f));
            file.open(QIODevice::ReadOnly);
            out << file.readAll();
        }
        return out;
    }
    void clear()
    {
        QDir dir(folder());
        // Removes every file in the mail folder, not only .eml files.
        for (const QString &f : dir.entryList(QDir::Files))
            dir.remove(f);
    }
    ~SmtpSink()
    {
        stopServer(m_proc);
    }

private:
    QTemporaryDir m_dir;
    QProcess m_proc;
};

// A plain message for the mailbox: "Message n" from sN@example.org with the text "Body n".
inline QByteArray simpleMessage(int n)
{
    // The seconds of the Date header are "0" followed by n, so the header is well formed for n
    // from 0 to 9.
    return "From: Sender " + QByteArray::number(n) + " <s" + QByteArray::number(n)
           + "@example.org>\r\nTo: alice@example.org\r\nSubject: Message " + QByteArray::number(n)
           + "\r\nDate: Mon, 7 Dec 2026 10:00:0" + QByteArray::number(n) + " +0000\r\n\r\nBody "
           + QByteArray::number(n) + "\r\n";
}

// Starts the mailbox and the SMTP server for `useAccountOn` ("bob", password "pw", plain
// login); the error of the first that cannot start, empty when both run.
inline QString startServers(Dovecot &pop, SmtpSink &smtp)
{
    // The SMTP server starts only if the mailbox did; it requires login as bob:pw without TLS.
    QString e = pop.start();
    if (e.isEmpty())
        e = smtp.start(QStringLiteral("bob:pw"), false);
    return e;
}

// The subjects the e-mail page's message list (a QTableWidget) shows, top to bottom.
template <typename Grid> QStringList listedSubjects(const Grid *grid)
{
    QStringList out;
    // Column 2 holds the subject; each row must have an item there.
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->item(r, 2)->text();
    return out;
}

// Makes the current mail account the mailbox's user on `pop` and "bob" (password "pw",
// plain login) on `smtp`, sending from alice@example.org, trusting the servers' certificate.
inline void useAccountOn(quillet::AppState &state, const Dovecot &pop, const SmtpSink &smtp)
{
    // The mailbox's certificate is the one trusted; the SMTP server started by startServers() runs
    // without TLS.
    state.settings.setValue(QStringLiteral("mail/caFile"), pop.caFile());
    state.POP_SERVER = QStringLiteral("127.0.0.1");
    // The ports come from freePort(), so they are whatever the system handed out this run.
    state.POP_PORT = pop.port;
    state.POP_USER = pop.user;
    state.POP_PASSWORD = pop.password;
    state.SMTP_SERVER = QStringLiteral("127.0.0.1");
    state.SMTP_PORT = smtp.port;
    state.SMTP_USER = QStringLiteral("bob");
    state.SMTP_PASSWORD = QStringLiteral("pw");
    state.SMTP_AUTHTYPE = 1;
    state.FROM_EMAIL = QStringLiteral("alice@example.org");
}

} // namespace mailtest
