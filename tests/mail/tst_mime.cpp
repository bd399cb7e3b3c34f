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

// Expected by the first test to parse into exactly three parts: the two alternatives come out as
// Text parts in order, and the attachment follows. The alternative block is nested inside the
// mixed block. The attachment's filename climbs out of its folder on purpose, so the tests can
// check that the parser keeps the raw name and only safeAttachmentName strips it.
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

// Returns the top-level header lines without the blank line that ends the header block, so each
// data row appends "\r\n" itself before its body.
QByteArray header(const QByteArray &contentType)
{
    return "From: bob@example.org\r\nTo: alice@example.org\r\nSubject: t\r\nMIME-Version: 1.0\r\n"
           "Content-Type: " + contentType + "\r\n";
}

// One base64 attachment part; the trailing CRLF lets the caller append the next "--M" boundary
// line directly.
QByteArray attachmentPart(const QByteArray &disposition, const QByteArray &base64)
{
    return "Content-Type: application/octet-stream\r\nContent-Disposition: attachment; " + disposition
           + "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64 + "\r\n";
}

} // namespace

// Each slot runs standalone on in-memory fixtures or a QTemporaryDir; no slot depends on another's
// state.
class MimeTest : public QObject {
    Q_OBJECT
private slots:
    void parsesHeadersPartsAndAttachments()
    {
        const MailMessage m = MailMessage::parse(multipart);
        QVERIFY(m.from.contains(QLatin1String("bob@example.org")));
        QVERIFY(m.from.contains(QLatin1String("Bob Sender")));
        // addressesOf is expected to reduce the comma-separated To header to bare addresses.
        QCOMPARE(quillet::addressesOf(m.to),
                 QStringList({QStringLiteral("alice@example.org"), QStringLiteral("carol@example.org")}));
        QCOMPARE(quillet::addressesOf(m.cc), QStringList{QStringLiteral("dave@example.org")});
        QCOMPARE(m.subject, QStringLiteral("Grüße"));
        // Parsed dates are compared as UTC instants, so the "+0000" offset must be applied.
        QCOMPARE(m.date, QDateTime(QDate(2026, 12, 7), QTime(10, 20, 30), QTimeZone::utc()));
        // A multipart message leaves body empty; all its text lives in parts.
        QVERIFY(m.body.isEmpty());
        QCOMPARE(m.parts.size(), 3);
        QCOMPARE(m.parts[0].kind, MailPart::Text);
        QCOMPARE(m.parts[1].kind, MailPart::Text);
        QVERIFY(m.parts[1].text.contains(QLatin1String("<p>html text</p>")));
        QCOMPARE(m.parts[2].kind, MailPart::Attachment);
        // parse itself keeps the filename as sent; making it safe is left to safeAttachmentName
        // and saveAttachment.
        QCOMPARE(m.parts[2].fileName, QStringLiteral("../../etc/evil.txt"));
        QCOMPARE(m.parts[2].data, QByteArray("hello"));
    }

    // A line break in a decoded header field is shown as a blank: the field stays one
    // line (and a reply to it can be sent).
    void headerFieldsAreOneLine()
    {
        // Quoted-printable encoded words carry CR, LF and CRLF; after decoding, each break must
        // become one blank and the field must stay a single line.
        const MailMessage m = MailMessage::parse(
            "From: =?utf-8?q?Bob=0D=0ASender?= <bob@example.org>\r\nTo: alice@example.org\r\n"
            "Subject: =?utf-8?q?Hello=0D=0AWorld=0A=0Aagain?=\r\n\r\nbody\r\n");
        // "Hello=0D=0AWorld=0A=0Aagain" yields single blanks, so consecutive breaks collapse into
        // one space rather than one space per break.
        QCOMPARE(m.subject, QStringLiteral("Hello World again"));
        QVERIFY(!m.from.contains(QLatin1Char('\n')) && !m.from.contains(QLatin1Char('\r')));
        QVERIFY(m.from.contains(QLatin1String("bob@example.org")));
    }

    void singlePartBodyAndHeaderOnly()
    {
        // A non-multipart message fills body and leaves parts empty, the opposite of the multipart
        // case.
        const MailMessage full = MailMessage::parse("From: a@x.org\r\nSubject: s\r\n\r\nline 1\r\nline 2\r\n");
        QVERIFY(full.body.contains(QLatin1String("line 1")) && full.body.contains(QLatin1String("line 2")));
        QVERIFY(full.parts.isEmpty());
        const MailMessage header = MailMessage::parse("From: a@x.org\r\nSubject: only header\r\n\r\n");
        QCOMPARE(header.subject, QStringLiteral("only header"));
        // With no Date header the date stays invalid rather than defaulting to now.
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
        // The explicit length 14 keeps the embedded NUL bytes; the C-string constructor would stop
        // at the first NUL.
        f.write(QByteArray("%PDF\0\1\2binary", 14));
        f.close();
        MailMessage m;
        m.from = QStringLiteral("me@example.org");
        // Semicolon-separated recipients with a trailing separator must round-trip as two
        // addresses.
        m.to = QStringLiteral("a@example.org; b@example.org;");
        m.cc = QStringLiteral("c@example.org");
        m.subject = QStringLiteral("Zürich report");
        // The lone "." line must survive building and parsing unchanged.
        m.body = QStringLiteral("Hello\n.\nBye");
        MailPart p;
        p.kind = MailPart::Attachment;
        p.sourcePath = f.fileName();
        m.parts << p;
        const QByteArray raw = m.build();
        // The check only fails if the output has a bare blank line and no CRLF blank line at all.
        QVERIFY(!raw.contains("\n\n") || raw.contains("\r\n\r\n"));
        const MailMessage back = MailMessage::parse(raw);
        QCOMPARE(quillet::addressesOf(back.to),
                 QStringList({QStringLiteral("a@example.org"), QStringLiteral("b@example.org")}));
        // build is expected to set Reply-To from the From value.
        QCOMPARE(quillet::addressesOf(back.replyTo), QStringList{QStringLiteral("me@example.org")});
        QCOMPARE(back.subject, m.subject);
        // The body becomes a leading Text part in the built message, so one attachment gives two
        // parts back.
        QCOMPARE(back.parts.size(), 2);
        QVERIFY(back.parts[0].text.contains(QLatin1String("Hello\n.\nBye")));
        QCOMPARE(back.parts[1].fileName, QStringLiteral("report.pdf"));
        QCOMPARE(back.parts[1].data, QByteArray("%PDF\0\1\2binary", 14));

        // m.parts holds only the attachment (the body is a field, not a part), so index 0 is the
        // file; pointing it at a missing file must make build throw MailError.
        m.parts[0].sourcePath = dir.filePath(QStringLiteral("gone.bin"));
        QVERIFY_THROWS_EXCEPTION(quillet::MailError, m.build());
    }

    // What a reader sees of an opened message: its text and its attachment names.
    void openedMessages_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("attachments");
        // 300 ASCII letters plus ".pdf" is 304 bytes; the expected name below trims the stem to
        // 251, giving 255.
        const QString longBase(300, QLatin1Char('a'));
        QTest::newRow("nested alternatives in mixed")
            << header("multipart/mixed; boundary=\"M\"") + "\r\n--M\r\n"
                   "Content-Type: multipart/alternative; boundary=\"A\"\r\n\r\n"
                   "--A\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nthe plain text\r\n"
                   "--A\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>the html</p>\r\n--A--\r\n"
                   "--M\r\n" + attachmentPart("filename=\"report.pdf\"", "JVBERg==") + "--M--\r\n"
            << "the plain text" << QStringList{QStringLiteral("report.pdf")};
        QTest::newRow("RFC 2047 and RFC 2231 names")
            << header("multipart/mixed; boundary=\"M\"") + "\r\n--M\r\nContent-Type: text/plain\r\n\r\nx\r\n"
                   "--M\r\n" + attachmentPart("filename=\"=?UTF-8?B?R3LDvMOfZS50eHQ=?=\"", "eA==")
                   + "--M\r\n" + attachmentPart("filename*=UTF-8''%C3%BCber%20uns.txt", "eA==") + "--M--\r\n"
            << "x" << QStringList{QStringLiteral("Grüße.txt"), QStringLiteral("über uns.txt")};
        // 0xDF and 0x80 are not valid UTF-8 here, so a single-byte fallback is used; the expected
        // text maps 0x80 to the euro sign.
        QTest::newRow("undeclared 8-bit Latin-1")
            << header("text/plain") + "\r\nStra\xDF" "e \x80 5\r\n" << QStringLiteral("Straße € 5")
            << QStringList();
        // Valid UTF-8 without a charset is read as UTF-8, not as Latin-1.
        QTest::newRow("undeclared valid UTF-8")
            << header("text/plain") + "\r\nStra\xC3\x9F" "e\r\n" << QStringLiteral("Straße") << QStringList();
        // With no boundary line found, the raw body is shown as text, with CRLF turned into LF.
        QTest::newRow("boundary never occurs")
            << header("multipart/mixed; boundary=\"NOPE\"") + "\r\nthe raw body\r\nsecond line\r\n"
            << "the raw body\nsecond line" << QStringList();
        // Only visible text is kept: title, script, meta refresh, image and form leave nothing,
        // and block ends become line breaks.
        QTest::newRow("HTML only: meta refresh, script, remote image")
            << header("text/html; charset=utf-8")
                   + "\r\n<html><head><meta http-equiv=\"refresh\" content=\"0;url=http://evil.example/\">"
                     "<title>T</title><script>alert(1)</script></head><body><p>Hello &amp; welcome</p>"
                     "<img src=\"http://evil.example/beacon.gif\"><form action=\"http://evil.example\">"
                     "<input name=p></form>Bye</body></html>\r\n"
            << "Hello & welcome\nBye" << QStringList();
        QTest::newRow("long attachment name")
            << header("multipart/mixed; boundary=\"M\"") + "\r\n--M\r\nContent-Type: text/plain\r\n\r\nx\r\n"
                   "--M\r\n" + attachmentPart("filename=\"" + longBase.toLatin1() + ".pdf\"", "eA==") + "--M--\r\n"
            << "x" << QStringList{QString(251, QLatin1Char('a')) + QStringLiteral(".pdf")};
        // Duplicate names are both listed; numbering only happens when saving.
        QTest::newRow("two parts with one name")
            << header("multipart/mixed; boundary=\"M\"") + "\r\n--M\r\nContent-Type: text/plain\r\n\r\nx\r\n"
                   "--M\r\n" + attachmentPart("filename=\"a.txt\"", "b25l")
                   + "--M\r\n" + attachmentPart("filename=\"a.txt\"", "dHdv") + "--M--\r\n"
            << "x" << QStringList{QStringLiteral("a.txt"), QStringLiteral("a.txt")};
    }
    void openedMessages()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QFETCH(QStringList, attachments);
        const MailMessage m = MailMessage::parse(raw);
        // trimmed() drops the trailing newline each fixture's final CRLF leaves.
        QCOMPARE(m.displayText().trimmed(), text);
        QStringList names;
        for (const MailPart &p : m.parts)
            if (p.kind == MailPart::Attachment)
                names << quillet::safeAttachmentName(p.fileName);
        QCOMPARE(names, attachments);
        // The 255 limit is in UTF-8 bytes, not characters.
        for (const QString &n : names)
            QVERIFY(n.toUtf8().size() <= 255);
    }

    // Every message built carries a Message-ID of its own and a Date.
    void builtMessagesHaveIdAndDate()
    {
        MailMessage m;
        m.from = QStringLiteral("Me <me@example.org>");
        m.to = QStringLiteral("a@example.org");
        m.body = QStringLiteral("x");
        // Two builds of one unchanged message are compared to prove the Message-ID is freshly made
        // per build.
        const QByteArray one = m.build();
        const QByteArray two = m.build();
        // The ID's domain must be taken from the From address, even inside a display-name form.
        const QRegularExpression id(QStringLiteral("\r\nMessage-Id: <[^@>\\s]+@example\\.org>\r\n"),
                                    QRegularExpression::CaseInsensitiveOption);
        const auto a = id.match(QString::fromLatin1(one));
        const auto b = id.match(QString::fromLatin1(two));
        QVERIFY2(a.hasMatch(), one.constData());
        QVERIFY(b.hasMatch());
        QVERIFY(a.captured(0) != b.captured(0));
        // Date may be the first header or any later one.
        QVERIFY(one.startsWith("Date: ") || one.contains("\r\nDate: "));
    }

    void safeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("safe");
        QTest::newRow("plain") << "a.txt" << "a.txt";
        QTest::newRow("unix path") << "/etc/passwd" << "passwd";
        QTest::newRow("climb") << "../../x.sh" << "x.sh";
        QTest::newRow("windows path") << "C:\\Users\\x\\doc.pdf" << "doc.pdf";
        // Names that reduce to nothing usable fall back to "attachment".
        QTest::newRow("dot dot") << ".." << "attachment";
        QTest::newRow("ends in slash") << "dir/" << "attachment";
        QTest::newRow("empty") << "" << "attachment";
        // The leading dot is dropped, so the saved file is not hidden.
        QTest::newRow("hidden") << ".bashrc" << "bashrc";
        // Control characters are removed, not replaced.
        QTest::newRow("control chars") << "a\nb\r\x01.txt" << "ab.txt";
        // Over 255 bytes: cut on whole characters (two bytes each here), extension kept.
        QTest::newRow("long, two-byte characters")
            << QString(200, QChar(0xE9)) + QStringLiteral(".tar.pdf")
            << QString(125, QChar(0xE9)) + QStringLiteral(".pdf");
        // Each emoji is 4 UTF-8 bytes and two UTF-16 units; 62×4+4 = 252 fits, 63 would be 256, so
        // the cut never splits a surrogate pair.
        QTest::newRow("long, surrogate pairs")
            << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(70) + QStringLiteral(".txt")
            << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62) + QStringLiteral(".txt");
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
        // The folder-climbing prefix is stripped, so "../a.txt" lands inside the folder as a.txt.
        const QString p1 = quillet::saveAttachment(folder, QStringLiteral("../a.txt"), "one");
        const QString p2 = quillet::saveAttachment(folder, QStringLiteral("a.txt"), "two");
        const QString p3 = quillet::saveAttachment(folder, QStringLiteral("/tmp/a.txt"), "three");
        QCOMPARE(p1, folder + QStringLiteral("/a.txt"));
        // Each later clash takes the next free number before the extension: (1), then (2).
        QCOMPARE(p2, folder + QStringLiteral("/a (1).txt"));
        QCOMPARE(p3, folder + QStringLiteral("/a (2).txt"));
        QFile f(p1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("one"));
        // Nothing is written in the parent of the folder.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("a.txt"))));
        // A link planted under the name is not written through.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("target")), folder + QStringLiteral("/l.txt")));
        const QString p4 = quillet::saveAttachment(folder, QStringLiteral("l.txt"), "x");
        QCOMPARE(p4, folder + QStringLiteral("/l (1).txt"));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("target"))));
        // The same content saved again is not copied a second time.
        QCOMPARE(quillet::saveAttachment(folder, QStringLiteral("a.txt"), "two"), p2);
        QVERIFY(!QFile::exists(folder + QStringLiteral("/a (3).txt")));
        // The number stays within the name limit and before the extension.
        const QString longName = QString(260, QLatin1Char('b')) + QStringLiteral(".pdf");
        const QString l1 = quillet::saveAttachment(folder, longName, "1");
        const QString l2 = quillet::saveAttachment(folder, longName, "2");
        QVERIFY(l1 != l2);
        QVERIFY(QFileInfo(l2).fileName().endsWith(QLatin1String(" (1).pdf")));
        // The stem is cut further to make room for " (1)", so the total stays exactly 255 bytes.
        QCOMPARE(QFileInfo(l2).fileName().toUtf8().size(), 255);
        // An unwritable folder is an error.
        QVERIFY_THROWS_EXCEPTION(quillet::MailError,
                                 quillet::saveAttachment(dir.filePath(QStringLiteral("missing")), QStringLiteral("b"), "x"));
    }

    void dateText()
    {
        // TZ is set so any local-time conversion inside mailDateText yields the same UTC clock
        // time.
        qputenv("TZ", "UTC");
        // Day and time are zero-padded, and the month uses the system locale's short name.
        QCOMPARE(quillet::mailDateText(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9), QTimeZone::utc())),
                 QStringLiteral("05 %1 2026 07:08:09").arg(QLocale::system().monthName(3, QLocale::ShortFormat)));
        // An invalid date gives empty text rather than a placeholder.
        QCOMPARE(quillet::mailDateText(QDateTime()), QString());
    }
};

// QTEST_MAIN creates the application object the QtTest runner needs before running the slots.
QTEST_MAIN(MimeTest)
#include "tst_mime.moc"
