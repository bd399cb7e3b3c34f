// The SMTP sender against a real aiosmtpd server on loopback: without and with AUTH,
// and with implicit TLS on a self-signed certificate trusted through the extra CA file.

#include "mailtestservers.h"
#include "mimemessage.h"
#include "pop3client.h"
#include "smtpsender.h"

#include <QtTest>

using quillet::MailError;
using quillet::MailMessage;
using quillet::SmtpSender;

namespace {

// The body holds a line that is only a dot and one that starts with two dots, so the sender must
// dot-stuff them and the sink must undo it for `sends` to get the text back unchanged; the
// trailing semicolon in the To field leaves an empty entry after the second address.
QByteArray sampleMessage()
{
    MailMessage m;
    m.from = QStringLiteral("me@example.org");
    m.to = QStringLiteral("a@example.org;b@example.org;");
    m.subject = QStringLiteral("Hi");
    m.body = QStringLiteral("first\n.\n..second\nlast");
    return m.build();
}

// Envelope recipients are passed apart from the To header; the sink reports them joined by commas
// in its X-Rcpt-To line.
const QStringList recipients{QStringLiteral("a@example.org"), QStringLiteral("b@example.org")};

} // namespace

// Four loopback sinks, each started once in `initTestCase` and emptied with `clear()` before each
// test that reads it.
class SmtpTest : public QObject {
    Q_OBJECT
    mailtest::SmtpSink open, withAuth, tls, starttls;

private slots:
    // Each start runs only while `e` is still empty, so the first failure is the one reported and
    // the later sinks are not started. The credential string matches the `userName` and `password`
    // that the tests set.
    void initTestCase()
    {
        QString e = open.start({}, false);
        if (e.isEmpty())
            e = withAuth.start(QStringLiteral("bob:pw 1"), false);
        if (e.isEmpty())
            e = tls.start(QStringLiteral("bob:pw 1"), true);
        if (e.isEmpty())
            e = starttls.start(QStringLiteral("bob:pw 1"), true, true);
        if (!e.isEmpty())
            QFAIL(qPrintable(e));
    }

    void sends_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("authenticate");
        QTest::newRow("no auth") << "open" << false;
        QTest::newRow("auth") << "auth" << true;
        QTest::newRow("implicit TLS with auth") << "tls" << true;
        QTest::newRow("STARTTLS offered on a plain port") << "starttls" << true;
    }
    // Any server name other than open, auth or tls falls through to the starttls sink.
    // `implicitTls` is true only for "tls", so the STARTTLS row connects in plain text and must
    // upgrade when the server offers it.
    void sends()
    {
        QFETCH(QString, server);
        QFETCH(bool, authenticate);
        mailtest::SmtpSink &sink = server == QLatin1String("open") ? open
                                   : server == QLatin1String("auth") ? withAuth
                                   : server == QLatin1String("tls")  ? tls : starttls;
        sink.clear();
        SmtpSender s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = sink.port;
        s.authenticate = authenticate;
        s.userName = QStringLiteral("bob");
        s.password = QStringLiteral("pw 1");
        s.caFile = sink.caFile();
        s.timeoutMs = 10000;
        s.implicitTls = server == QLatin1String("tls");
        s.send(QStringLiteral("me@example.org"), recipients, sampleMessage());
        const QList<QByteArray> got = sink.received();
        QCOMPARE(got.size(), 1);
        // The sink puts two envelope lines before the message, so the envelope sender and both
        // recipients are checked before any header.
        QVERIFY(got[0].startsWith("X-Mail-From: me@example.org\r\nX-Rcpt-To: a@example.org,b@example.org\r\n"));
        // The search starts at offset 20 and finds the CRLF that ends the 27-character X-Mail-From
        // line, so `mid` keeps everything from X-Rcpt-To on, and `parse` sees that line as one
        // more header.
        const MailMessage back = MailMessage::parse(got[0].mid(got[0].indexOf("\r\n", 20) + 2));
        QCOMPARE(back.subject, QStringLiteral("Hi"));
        // The parsed body gains a final newline that the built body lacked.
        QCOMPARE(back.body, QStringLiteral("first\n.\n..second\nlast\n"));
    }

    // Text that no mail line could carry as it is (a long paragraph, non-ASCII) is
    // accepted by the server and arrives unchanged.
    void longAndEightBitLinesArrive_data()
    {
        QTest::addColumn<QString>("body");
        QTest::newRow("3000-byte line") << QString(3000, QLatin1Char('w'));
        QTest::newRow("long words with blanks") << QStringLiteral("word ").repeated(400).trimmed();
        QTest::newRow("non-ASCII long line") << QStringLiteral("Gr\u00fc\u00dfe ").repeated(300).trimmed();
        QTest::newRow("dot and trailing blanks") << QStringLiteral(".\nend   \n") + QString(1200, QLatin1Char('x'));
    }
    // The built message is split on '\n', so each piece still carries its '\r'; every piece must
    // stay within 998 bytes even when the body has one 3000-character line.
    void longAndEightBitLinesArrive()
    {
        QFETCH(QString, body);
        MailMessage m;
        m.from = QStringLiteral("me@example.org");
        m.to = QStringLiteral("a@example.org");
        m.subject = QStringLiteral("Long");
        m.body = body;
        const QByteArray raw = m.build();
        for (const QByteArray &line : raw.split('\n'))
            QVERIFY2(line.size() <= 998, "a line of the built message is too long");
        open.clear();
        SmtpSender s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = open.port;
        s.timeoutMs = 10000;
        s.send(QStringLiteral("me@example.org"), {QStringLiteral("a@example.org")}, raw);
        const QList<QByteArray> got = open.received();
        QCOMPARE(got.size(), 1);
        const MailMessage back = MailMessage::parse(got[0].mid(got[0].indexOf("\r\n", 20) + 2));
        // Both ends are trimmed to absorb the newline that parsing adds. Blanks inside the text,
        // such as those after "end", must still survive.
        QCOMPARE(back.body.trimmed(), body.trimmed());
    }

    // No CA file is set, so the sink's self-signed certificate cannot be verified and each send
    // must throw before anything is delivered.
    void untrustedCertificateRefused()
    {
        tls.clear();
        SmtpSender s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = tls.port;
        s.userName = QStringLiteral("bob");
        s.password = QStringLiteral("pw 1");
        s.timeoutMs = 10000;
        s.implicitTls = true;
        // Without the extra CA the self-signed certificate is refused, with implicit TLS
        // and when STARTTLS is offered (the password is never sent in the clear then).
        QVERIFY_THROWS_EXCEPTION(MailError, s.send(QStringLiteral("me@example.org"), recipients, sampleMessage()));
        QCOMPARE(tls.received().size(), 0);
        starttls.clear();
        // The same sender is reused against the plain port that offers STARTTLS. Refusal here
        // means the upgrade fails and authentication does not go on without TLS.
        s.port = starttls.port;
        s.implicitTls = false;
        QVERIFY_THROWS_EXCEPTION(MailError, s.send(QStringLiteral("me@example.org"), recipients, sampleMessage()));
        QCOMPARE(starttls.received().size(), 0);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("auth required but not given") << "noauth";
        QTest::newRow("nobody listening") << "port";
        QTest::newRow("no recipient") << "norcpt";
    }
    // Every row uses the authenticating sink except "port", which aims at a free port with no
    // listener. "noauth" skips AUTH against a server that needs it, and "norcpt" passes an empty
    // recipient list. Each row checks that the error text is not empty, never holds the wrong
    // password, and that nothing was delivered.
    void failures()
    {
        QFETCH(QString, what);
        withAuth.clear();
        SmtpSender s;
        s.host = QStringLiteral("127.0.0.1");
        s.port = what == QLatin1String("port") ? mailtest::freePort() : withAuth.port;
        s.userName = QStringLiteral("bob");
        s.password = what == QLatin1String("password") ? QStringLiteral("wrong-pass-XYZ") : QStringLiteral("pw 1");
        s.authenticate = what != QLatin1String("noauth");
        s.timeoutMs = 5000;
        QString text;
        try {
            s.send(QStringLiteral("me@example.org"),
                   what == QLatin1String("norcpt") ? QStringList() : recipients, sampleMessage());
            QFAIL("no error");
        } catch (const MailError &e) {
            text = QString::fromStdString(e.what());
        }
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.contains(QLatin1String("wrong-pass-XYZ")), qPrintable(text));
        QCOMPARE(withAuth.received().size(), 0);
    }
};

QTEST_MAIN(SmtpTest)
#include "tst_smtp.moc"
