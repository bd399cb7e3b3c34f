// The POP3 client against a real dovecot on loopback, plain and with implicit TLS.

#include "mailtestservers.h"
#include "pop3client.h"

#include <QtTest>

using quillet::MailError;
using quillet::Pop3Client;

namespace {

QByteArray message(int n, const QByteArray &extra = {})
{
    return "From: Sender " + QByteArray::number(n) + " <s" + QByteArray::number(n)
           + "@example.org>\r\nTo: alice@example.org\r\nSubject: Message " + QByteArray::number(n)
           + "\r\nDate: Mon, 7 Dec 2026 10:00:0" + QByteArray::number(n)
           + " +0000\r\nMessage-ID: <m" + QByteArray::number(n) + "@example.org>\r\n\r\nBody of "
           + QByteArray::number(n) + "\r\n" + extra;
}

} // namespace

class Pop3Test : public QObject {
    Q_OBJECT
    mailtest::Dovecot server;

    void login(Pop3Client &c, bool tls = false)
    {
        c.setTimeout(10000);
        c.setCaFile(server.caFile());
        c.connectToHost(QStringLiteral("127.0.0.1"), tls ? server.tlsPort : server.port, tls,
                        server.user, server.password);
    }

private slots:
    void initTestCase()
    {
        const QString error = server.start();
        if (!error.isEmpty())
            QFAIL(qPrintable(error));
    }

    void statListTopRetr_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("plain") << false;
        QTest::newRow("implicit TLS") << true;
    }
    void statListTopRetr()
    {
        QFETCH(bool, tls);
        // Line 2 of the third message starts with a dot: it must come back unstuffed.
        server.fill({message(1), message(2), message(3, ".dotted line\r\n..\r\n")});
        Pop3Client c;
        login(c, tls);
        QVERIFY(c.connected());
        c.noop();
        QCOMPARE(c.messageCount(), 3);
        QVERIFY(c.mailboxSize() > 3 * 100);
        const QByteArray h2 = c.header(2);
        QVERIFY(h2.contains("Subject: Message 2"));
        QVERIFY(!h2.contains("Body of 2"));
        const QByteArray m3 = c.retrieve(3);
        QVERIFY(m3.contains("Body of 3\r\n.dotted line\r\n..\r\n"));
        c.disconnect();
        QVERIFY(!c.connected());
    }

    // DELE marks; QUIT commits; a marked message's header is refused in the same session.
    void deleteCommitsAtQuit_data()
    {
        QTest::addColumn<bool>("disconnect");
        QTest::newRow("disconnect") << true;
        QTest::newRow("client ends (the program closes)") << false;
    }
    void deleteCommitsAtQuit()
    {
        QFETCH(bool, disconnect);
        server.fill({message(1), message(2), message(3)});
        {
            Pop3Client c;
            login(c);
            QVERIFY(c.deleteMessage(2));
            QVERIFY_THROWS_EXCEPTION(MailError, c.header(2));
            QVERIFY(c.header(3).contains("Message 3")); // numbers stay valid
            QVERIFY(!c.deleteMessage(9));                // unknown number: no error
            QCOMPARE(server.messagesInBox(), 3);
            if (disconnect)
                c.disconnect();
        }
        QTRY_COMPARE(server.messagesInBox(), 2);
        Pop3Client c;
        login(c);
        QCOMPARE(c.messageCount(), 2);
        QVERIFY(c.header(2).contains("Message 3"));
    }

    // Headers asked for in a batch (dovecot takes pipelined commands) come back in order,
    // as one at a time would; a refused one in the batch throws and ends the session
    // without QUIT, so a marked message stays.
    void headersInABatch_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::newRow("STLS") << false;
        QTest::newRow("implicit TLS") << true;
    }
    void headersInABatch()
    {
        QFETCH(bool, tls);
        server.fill({message(1), message(2), message(3)});
        Pop3Client c;
        login(c, tls);
        const QList<QByteArray> hs = c.headers(1, 3);
        QCOMPARE(hs.size(), 3);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(hs.at(n - 1), c.header(n));
        QVERIFY(c.deleteMessage(1));
        QVERIFY_THROWS_EXCEPTION(MailError, c.headers(2, 5));
        QVERIFY(!c.connected());
        QCOMPARE(server.messagesInBox(), 3);
    }

    // A server that answers a line at a time, slowly, or with a line that never ends:
    // the command fails after its time-out (not a time-out per line), and a line is not
    // read past its cap.
    void slowOrEndlessAnswersFail_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("a header line every 0.3 s") << "drip" << "did not answer in time";
        QTest::newRow("a line without end") << "endless" << "sent a line longer than";
    }
    void slowOrEndlessAnswersFail()
    {
        QFETCH(QString, answer);
        QFETCH(QString, error);
        mailtest::ScriptedPop3 server;
        const QString started = server.start(answer);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        const quint16 port = server.port;
        Pop3Client c;
        c.setTimeout(1500);
        c.connectToHost(QStringLiteral("127.0.0.1"), port, false, QStringLiteral("u"), QStringLiteral("p"));
        QString message;
        try {
            c.header(1);
        } catch (const MailError &e) {
            message = QString::fromUtf8(e.what());
        }
        QVERIFY2(message.contains(error), qPrintable(message));
        QVERIFY(!c.connected());
    }

    // While a slow answer arrives the event loop runs (timers fire, the window would
    // paint and take input), and cancel() ends the command at once, dropping the session.
    void waitingRunsTheEventLoopAndCancels()
    {
        mailtest::ScriptedPop3 server;
        const QString started = server.start(QStringLiteral("drip"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        Pop3Client c;
        c.setTimeout(30000);
        c.connectToHost(QStringLiteral("127.0.0.1"), server.port, false, QStringLiteral("u"), QStringLiteral("p"));
        int ticks = 0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
        ticker.start(50);
        int ticksAtCancel = -1;
        QTimer::singleShot(1000, [&] {
            ticksAtCancel = ticks;
            QVERIFY(c.waiting());
            c.cancel();
        });
        bool cancelled = false;
        try {
            c.header(1);
        } catch (const quillet::MailCancelled &) {
            cancelled = true;
        }
        QVERIFY(cancelled);
        QVERIFY2(ticksAtCancel >= 3, qPrintable(QString::number(ticksAtCancel)));
        QVERIFY(!c.connected());
        QVERIFY(!c.waiting());
        // A cancel with no command waiting changes nothing.
        c.cancel();
    }

    void failuresThrow_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("nobody listening") << "port";
        QTest::newRow("TLS without trusting the certificate") << "untrusted";
        QTest::newRow("TLS to a plain port") << "plainport";
        QTest::newRow("STLS offered, certificate not trusted") << "stls";
        QTest::newRow("command without a session") << "nosession";
    }
    void failuresThrow()
    {
        QFETCH(QString, what);
        Pop3Client c;
        c.setTimeout(5000);
        if (what != QLatin1String("stls") && what != QLatin1String("untrusted"))
            c.setCaFile(server.caFile());
        QString text;
        try {
            if (what == QLatin1String("password"))
                c.connectToHost(QStringLiteral("127.0.0.1"), server.port, false, server.user,
                                QStringLiteral("wrong-pass-XYZ"));
            else if (what == QLatin1String("port"))
                c.connectToHost(QStringLiteral("127.0.0.1"), mailtest::freePort(), false,
                                server.user, server.password);
            else if (what == QLatin1String("stls"))
                c.connectToHost(QStringLiteral("127.0.0.1"), server.port, false, server.user,
                                server.password);
            else if (what == QLatin1String("untrusted"))
                c.connectToHost(QStringLiteral("127.0.0.1"), server.tlsPort, true, server.user,
                                server.password);
            else if (what == QLatin1String("plainport"))
                c.connectToHost(QStringLiteral("127.0.0.1"), server.port, true, server.user,
                                server.password);
            else
                c.messageCount();
            QFAIL("no error");
        } catch (const MailError &e) {
            text = QString::fromStdString(e.what());
        }
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.contains(QLatin1String("wrong-pass-XYZ")), qPrintable(text));
        QVERIFY2(!text.contains(server.password), qPrintable(text));
        QVERIFY(!c.connected());
    }
};

QTEST_MAIN(Pop3Test)
#include "tst_pop3.moc"
