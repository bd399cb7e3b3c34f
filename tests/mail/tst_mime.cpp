// Parsing and building messages, and saving attachments under safe names.

#include "mimemessage.h"
#include "pop3client.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using quillet::MailMessage;
using quillet::MailPart;

namespace {

const QByteArray multipart =
    "From: \"Bob Sender\" <bob@example.org>\r\n"
    "To: alice@example.org, carol@example.org\r\n"
    "Cc: dave@example.org\r\n"
    "Subject: =?UTF-8?B?R3LDvMOfZQ==?=\r\n"
    "Date: Mon, 7 Dec 2026 10:20:30 +0000\r\n"
    "MIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"XX\"\r\n"
    "\r\n"
    "--XX\r\n"
    "Content-Type: multipart/alternative; boundary=\"YY\"\r\n"
    "\r\n"
    "--YY\r\n"
    "Content-Type: text/plain; charset=utf-8\r\n"
    "\r\n"
    "plain text\r\n"
    "--YY\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "\r\n"
    "<p>html text</p>\r\n"
    "--YY--\r\n"
    "--XX\r\n"
    "Content-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"../../etc/evil.txt\"\r\n"
    "Content-Transfer-Encoding: base64\r\n"
    "\r\n"
    "aGVsbG8=\r\n"
    "--XX--\r\n";

} // namespace

class MimeTest : public QObject {
    Q_OBJECT
private slots:
    void parsesHeadersPartsAndAttachments()
    {
        const MailMessage m = MailMessage::parse(multipart);
        QVERIFY(m.from.contains(QLatin1String("bob@example.org")));
        QVERIFY(m.from.contains(QLatin1String("Bob Sender")));
        QCOMPARE(quillet::addressesOf(m.to),
                 QStringList({QStringLiteral("alice@example.org"), QStringLiteral("carol@example.org")}));
        QCOMPARE(quillet::addressesOf(m.cc), QStringList{QStringLiteral("dave@example.org")});
        QCOMPARE(m.subject, QStringLiteral("Grüße"));
        QCOMPARE(m.date, QDateTime(QDate(2026, 12, 7), QTime(10, 20, 30), QTimeZone::utc()));
        QVERIFY(m.body.isEmpty());
        QCOMPARE(m.parts.size(), 3);
        QCOMPARE(m.parts[0].kind, MailPart::Text);
        QCOMPARE(m.parts[1].kind, MailPart::Text);
        QVERIFY(m.parts[1].text.contains(QLatin1String("<p>html text</p>")));
        QCOMPARE(m.parts[2].kind, MailPart::Attachment);
        QCOMPARE(m.parts[2].fileName, QStringLiteral("../../etc/evil.txt"));
        QCOMPARE(m.parts[2].data, QByteArray("hello"));
    }

    void singlePartBodyAndHeaderOnly()
    {
        const MailMessage full = MailMessage::parse("From: a@x.org\r\nSubject: s\r\n\r\nline 1\r\nline 2\r\n");
        QVERIFY(full.body.contains(QLatin1String("line 1")) && full.body.contains(QLatin1String("line 2")));
        QVERIFY(full.parts.isEmpty());
        const MailMessage header = MailMessage::parse("From: a@x.org\r\nSubject: only header\r\n\r\n");
        QCOMPARE(header.subject, QStringLiteral("only header"));
        QVERIFY(!header.date.isValid());
        // Garbage must not crash.
        MailMessage::parse(QByteArray("\0\1\2--\r\n\r\n", 9));
    }

    // A built message parses back with the same header values, body and attachments.
    void buildRoundTrip()
    {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("report.pdf")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("%PDF\0\1\2binary", 14));
        f.close();
        MailMessage m;
        m.from = QStringLiteral("me@example.org");
        m.to = QStringLiteral("a@example.org; b@example.org;");
        m.cc = QStringLiteral("c@example.org");
        m.subject = QStringLiteral("Zürich report");
        m.body = QStringLiteral("Hello\n.\nBye");
        MailPart p;
        p.kind = MailPart::Attachment;
        p.sourcePath = f.fileName();
        m.parts << p;
        const QByteArray raw = m.build();
        QVERIFY(!raw.contains("\n\n") || raw.contains("\r\n\r\n"));
        const MailMessage back = MailMessage::parse(raw);
        QCOMPARE(quillet::addressesOf(back.to),
                 QStringList({QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}));
        QCOMPARE(quillet::addressesOf(back.replyTo), QStringList{QStringLiteral("me@example.org")});
        QCOMPARE(back.subject, m.subject);
        QCOMPARE(back.parts.size(), 2);
        QVERIFY(back.parts[0].text.contains(QLatin1String("Hello\n.\nBye")));
        QCOMPARE(back.parts[1].fileName, QStringLiteral("report.pdf"));
        QCOMPARE(back.parts[1].data, QByteArray("%PDF\0\1\2binary", 14));

        m.parts[0].sourcePath = dir.filePath(QStringLiteral("gone.bin"));
        QVERIFY_THROWS_EXCEPTION(quillet::MailError, m.build());
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "a.txt" << "a.txt";
        QTest::newRow("unix path") << "/etc/passwd" << "passwd";
        QTest::newRow("climb") << "../../x.sh" << "x.sh";
        QTest::newRow("windows path") << "C:\\Users\\x\\doc.pdf" << "doc.pdf";
        QTest::newRow("dot dot") << ".." << "attachment";
        QTest::newRow("ends in slash") << "dir/" << "attachment";
        QTest::newRow("empty") << "" << "attachment";
        QTest::newRow("hidden") << ".bashrc" << "bashrc";
        QTest::newRow("control chars") << "a\nb\r\x01.txt" << "ab.txt";
    }
    void safeNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, safe);
        QCOMPARE(quillet::safeAttachmentName(name), safe);
    }

    // Saving never leaves the folder and never replaces a file there.
    void saveAttachmentKeepsExistingFiles()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("EMailAttm"));
        QDir().mkpath(folder);
        const QString p1 = quillet::saveAttachment(folder, QStringLiteral("../a.txt"), "one");
        const QString p2 = quillet::saveAttachment(folder, QStringLiteral("a.txt"), "two");
        const QString p3 = quillet::saveAttachment(folder, QStringLiteral("/tmp/a.txt"), "three");
        QCOMPARE(p1, folder + QStringLiteral("/a.txt"));
        QCOMPARE(p2, folder + QStringLiteral("/a (1).txt"));
        QCOMPARE(p3, folder + QStringLiteral("/a (2).txt"));
        QFile f(p1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("one"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.txt"))));
        // A link planted under the name is not written through.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), folder + QStringLiteral("/l.txt")));
        const QString p4 = quillet::saveAttachment(folder, QStringLiteral("l.txt"), "x");
        QCOMPARE(p4, folder + QStringLiteral("/l (1).txt"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("target"))));
        // An unwritable folder is an error.
        QVERIFY_THROWS_EXCEPTION(quillet::MailError,
                                 quillet::saveAttachment(dir.filePath(QStringLiteral("missing")), QStringLiteral("b"), "x"));
    }

    void dateText()
    {
        qputenv("TZ", "UTC");
        QCOMPARE(quillet::mailDateText(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9), QTimeZone::utc())),
                 QStringLiteral("05 %1 2026 07:08:09").arg(QLocale::system().monthName(3, QLocale::ShortFormat)));
        QCOMPARE(quillet::mailDateText(QDateTime()), QString());
    }
};

QTEST_MAIN(MimeTest)
#include "tst_mime.moc"
