// The e-mail page on its own against real servers on loopback: receiving,
// reading, saving attachments, deleting, composing, replying, forwarding and sending,
// and the address picker.

#include "emailloct.h"
#include "mailpage.h"
#include "mailpagerig.h"
#include "mailtestservers.h"
#include "mimemessage.h"
#include "modalwindow.h"
#include "tablelayouts.h"
#include "ui_TEMailLoct1.h"

#include "appsettings.h"
#include "errordisplay.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QInputDialog>
#include <QPushButton>
#include <QtTest>

using quillet::MailMessage;

namespace {

// Plain and HTML alternatives, and the same hostile attachment name twice.
const QByteArray withParts =
    "From: \"Bob\" <bob@example.org>\r\nTo: alice@example.org\r\nCc: carol@example.org\r\n"
    "Subject: Parts\r\nDate: Mon, 7 Dec 2026 11:00:00 +0000\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"XX\"\r\n\r\n"
    "--XX\r\nContent-Type: text/plain\r\n\r\nplain part\r\n"
    "--XX\r\nContent-Type: text/html\r\n\r\n<b>html part</b>\r\n"
    "--XX\r\nContent-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"../../evil.txt\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\nb25l\r\n"
    "--XX\r\nContent-Type: application/octet-stream\r\n"
    "Content-Disposition: attachment; filename=\"../../evil.txt\"\r\n"
    "Content-Transfer-Encoding: base64\r\n\r\ndHdv\r\n"
    "--XX--\r\n";

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

class MailPageTest : public QObject {
    Q_OBJECT
    mailtest::Dovecot pop;
    mailtest::SmtpSink smtp;
    std::unique_ptr<mailtest::MailPageRig> rig;
    Ui::MailPageView *ui = nullptr;

    void openRow(int row)
    {
        ui->StringGrid3->setCurrentCell(row, 0);
        rig->page.get()->StringGrid3Click();
    }
    void receive() { rig->TEditBtn->click(); }
    quillet::AppState &state() { return rig->state; }
    QStringList subjects() const { return mailtest::listedSubjects(ui->StringGrid3); }

private slots:
    void initTestCase()
    {
        if (const QString e = mailtest::startServers(pop, smtp); !e.isEmpty())
            QFAIL(qPrintable(e));
    }

    void init()
    {
        rig = std::make_unique<mailtest::MailPageRig>();
        ui = rig->view->ui;
        mailtest::useAccountOn(state(), pop, smtp);
        smtp.clear();
    }
    void cleanup()
    {
        QVERIFY2(rig->errors.isEmpty() || QTest::currentTestFailed(), qPrintable(rig->errors.join('\n')));
        rig.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void receiveListsAndOpens()
    {
        pop.fill({mailtest::simpleMessage(1), withParts, mailtest::simpleMessage(3)});
        receive();
        QCOMPARE(state().FMsgCount, 3);
        QCOMPARE(subjects(), QStringList({QStringLiteral("Message 1"), QStringLiteral("Parts"), QStringLiteral("Message 3")}));
        QVERIFY(ui->StringGrid3->item(0, 1)->text().contains(QLatin1String("s1@example.org")));
        QVERIFY(ui->AniIndicator1->isHidden());

        openRow(2);
        QCOMPARE(ui->Edit17->text(), QStringLiteral("Message 3"));
        QCOMPARE(ui->Memo4->toPlainText().trimmed(), QStringLiteral("Body 3"));
        QVERIFY(ui->Label24->isVisible());
        QVERIFY(!ui->SaveAttBtn->isEnabled());

        openRow(1); // the plain text is shown; hostile names are made safe
        QCOMPARE(ui->Memo4->toPlainText().trimmed(), QStringLiteral("plain part"));
        QCOMPARE(ui->Edit16->text(), QStringLiteral("carol@example.org"));
        QVERIFY(ui->Edit15->text().contains(QLatin1String("bob@example.org")));
        QCOMPARE(ui->ListBox2->count(), 2);
        QCOMPARE(ui->ListBox2->item(0)->text(), QStringLiteral("evil.txt"));
        QVERIFY(ui->SaveAttBtn->isEnabled());

        // Exactly the part of the chosen entry is saved, inside the attachment folder;
        // saving it again makes no second copy; the other part of that name replaces
        // nothing.
        ui->ListBox2->setCurrentRow(1);
        ui->SaveAttBtn->click();
        ui->SaveAttBtn->click();
        const QString folder = rig->path(QStringLiteral("EMailAttm"));
        QCOMPARE(readFile(folder + QStringLiteral("/evil.txt")), QByteArray("two"));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        ui->ListBox2->setCurrentRow(0);
        ui->SaveAttBtn->click();
        QCOMPARE(readFile(folder + QStringLiteral("/evil.txt")), QByteArray("two"));
        QCOMPARE(readFile(folder + QStringLiteral("/evil (1).txt")), QByteArray("one"));
        QVERIFY(!QFile::exists(rig->path(QStringLiteral("../evil.txt"))));

        // A second receive closes the session and lists again; the attachment tools go off.
        ui->AttachBtn->setEnabled(true);
        receive();
        QCOMPARE(ui->StringGrid3->rowCount(), 3);
        QVERIFY(!ui->AttachBtn->isEnabled() && !ui->SaveAttBtn->isEnabled());
    }

    void emptyMailbox()
    {
        pop.fill({mailtest::simpleMessage(1)});
        receive();
        QCOMPARE(ui->StringGrid3->rowCount(), 1);
        pop.fill({});
        receive();
        QCOMPARE(ui->StringGrid3->rowCount(), 0);
        QCOMPARE(state().FMsgCount, 0);
    }

    // The toolbar's Delete (after the window's question): the marked row keeps its number,
    // the server removes the message when the next receive ends the session.
    void toolbarDelete()
    {
        pop.fill({mailtest::simpleMessage(1), mailtest::simpleMessage(2), mailtest::simpleMessage(3)});
        receive();
        ui->StringGrid3->setCurrentCell(1, 0);
        rig->TDeleteBtn->click();
        QCOMPARE(ui->StringGrid3->rowCount(), 3);
        QVERIFY(ui->StringGrid3->item(1, 0)->font().strikeOut());
        openRow(2); // rows still open their own numbers
        QCOMPARE(ui->Edit17->text(), QStringLiteral("Message 3"));
        openRow(1); // the marked message opens empty, without an error
        QCOMPARE(ui->Edit17->text(), QString());
        QVERIFY(ui->AniIndicator1->isHidden());
        receive();
        QCOMPARE(subjects(), QStringList({QStringLiteral("Message 1"), QStringLiteral("Message 3")}));
    }

    // The list is painted row by row; commands that arrive meanwhile (here from a timer,
    // as user input waits anyway) are refused and leave the running receive's busy state
    // alone.
    void commandsDuringReceiveAreRefused()
    {
        pop.fill({mailtest::simpleMessage(1), mailtest::simpleMessage(2), mailtest::simpleMessage(3)});
        QList<bool> busy;
        connect(rig->page.get(), &MailPage::busyChanged, this, [&busy](bool b) { busy << b; });
        bool ran = false;
        bool indicatorKept = false;
        bool flagKept = false;
        // The mail commands are shown disabled meanwhile ("Receive" reads "Cancel": see
        // slowReceiveCanBeCancelled).
        QList<QWidget *> commands{rig->TSaveBtn, rig->TPreviousBtn, rig->TNextBtn,
                                  rig->TDeleteBtn, ui->ViewBtn, ui->SaveAttBtn, ui->AttachBtn,
                                  ui->DellAttBtn, ui->DellMsgBtn, rig->CMBEMAIL};
        ui->ViewBtn->setEnabled(true);
        QStringList enabledWhileBusy;
        QTimer::singleShot(0, this, [&] {
            ran = true;
            for (QWidget *w : commands)
                if (w->isEnabled())
                    enabledWhileBusy << w->objectName();
            rig->TSaveBtn->click();     // "New"
            rig->TPreviousBtn->click(); // "Reply"
            ui->StringGrid3->setCurrentCell(0, 0);
            rig->page.get()->StringGrid3Click();
            ui->ViewBtn->click();
            indicatorKept = !ui->AniIndicator1->isHidden();
            flagKept = state().MAILBUSY_FLG;
        });
        receive();
        QVERIFY(ran);
        QVERIFY(indicatorKept);
        QVERIFY(flagKept);
        QCOMPARE(busy, (QList<bool>{true, false}));
        QCOMPARE(enabledWhileBusy, QStringList());
        QVERIFY(ui->ViewBtn->isEnabled() && rig->TSaveBtn->isEnabled() && rig->TEditBtn->isEnabled());
        QVERIFY(!ui->AttachBtn->isEnabled()); // switched off by the receive itself
        QCOMPARE(subjects(), QStringList({QStringLiteral("Message 1"), QStringLiteral("Message 2"), QStringLiteral("Message 3")}));
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("R"));
        QCOMPARE(ui->Edit17->text(), QString());
        QVERIFY(ui->Edit18->text().isEmpty());
        QVERIFY(!QFile::exists(rig->path(QStringLiteral("a.htm"))));
        QVERIFY(ui->AniIndicator1->isHidden());
        QVERIFY(!state().MAILBUSY_FLG);
    }

    void deleteKeyAndButtonMark()
    {
        pop.fill({mailtest::simpleMessage(1), mailtest::simpleMessage(2)});
        receive();
        ui->StringGrid3->setCurrentCell(0, 0);
        QTest::keyClick(ui->StringGrid3, Qt::Key_Delete);
        ui->StringGrid3->setCurrentCell(1, 0);
        ui->DellMsgBtn->click();
        QCOMPARE(ui->StringGrid3->rowCount(), 2);
        receive();
        QCOMPARE(ui->StringGrid3->rowCount(), 0);
    }

    void receiveErrorIsShownAndBusyStateReset()
    {
        state().POP_PASSWORD = QStringLiteral("wrong");
        receive();
        QCOMPARE(rig->errors.size(), 1);
        QVERIFY(!rig->errors.first().contains(QLatin1String("wrong")));
        QVERIFY(ui->AniIndicator1->isHidden());
        QCOMPARE(ui->Panel3->cursor().shape(), Qt::ArrowCursor);
        rig->errors.clear();
        // Opening before any session is an error too, not a crash.
        ui->StringGrid3->setRowCount(1);
        openRow(0);
        QCOMPARE(rig->errors.size(), 1);
        rig->errors.clear();
    }

    void composeAndSendWithAttachment()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notes.bin"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("attached bytes");
        }
        rig->TSaveBtn->click(); // "New"
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("N"));
        QCOMPARE(rig->TSaveBtn->text(), QStringLiteral("Send"));
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Compose New - "));
        QCOMPARE(ui->Edit15->text(), QStringLiteral("alice@example.org"));
        QVERIFY(ui->AttachBtn->isEnabled());
        ui->Edit18->setText(QStringLiteral("x@example.org;y@example.org;"));
        ui->Edit16->setText(QStringLiteral("z@example.org"));
        ui->Edit17->setText(QStringLiteral("Hello"));
        ui->Memo4->setPlainText(QStringLiteral("Line one\nLine two"));
        rig->chooseFile = [&](const QString &) { return file; };
        ui->AttachBtn->click();
        rig->chooseFile = nullptr;
        ui->AttachBtn->click(); // cancelled: nothing added
        QCOMPARE(ui->ListBox2->count(), 1);
        rig->TSaveBtn->click(); // "Send"
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("S"));
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - New Message Sent - "));
        const QList<QByteArray> got = smtp.received();
        QCOMPARE(got.size(), 1);
        QVERIFY(got[0].contains("X-Rcpt-To: x@example.org,y@example.org,z@example.org\r\n"));
        const MailMessage m = MailMessage::parse(got[0].mid(got[0].indexOf("\r\n", 20) + 2));
        QCOMPARE(m.subject, QStringLiteral("Hello"));
        QVERIFY(m.replyTo.contains(QLatin1String("alice@example.org")));
        QCOMPARE(m.parts.size(), 2);
        QCOMPARE(m.parts[0].text.trimmed(), QStringLiteral("Line one\nLine two"));
        QCOMPARE(m.parts[1].fileName, QStringLiteral("notes.bin"));
        QCOMPARE(m.parts[1].data, QByteArray("attached bytes"));

        rig->TSaveBtn->click(); // back to reading
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("R"));
        QCOMPARE(rig->TSaveBtn->text(), QStringLiteral("New"));
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Receive Mode - "));
    }

    void sendFailureKeepsComposing_data()
    {
        QTest::addColumn<int>("authType");
        QTest::addColumn<bool>("badPort");
        QTest::newRow("no auth against a server that wants it") << 0 << false;
        QTest::newRow("nobody listening") << 1 << true;
    }
    void sendFailureKeepsComposing()
    {
        QFETCH(int, authType);
        QFETCH(bool, badPort);
        state().SMTP_AUTHTYPE = authType;
        if (badPort)
            state().SMTP_PORT = mailtest::freePort();
        rig->TSaveBtn->click();
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        ui->Memo4->setPlainText(QStringLiteral("kept"));
        rig->TSaveBtn->click();
        QCOMPARE(rig->errors.size(), 1);
        rig->errors.clear();
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("N"));
        QCOMPARE(rig->TSaveBtn->text(), QStringLiteral("Send"));
        QCOMPARE(ui->Memo4->toPlainText(), QStringLiteral("kept"));
        QVERIFY(ui->AniIndicator1->isHidden());
        QCOMPARE(smtp.received().size(), 0);
        // -1 keeps the previous choice (here: no login), so the send fails again.
        state().SMTP_AUTHTYPE = -1;
        rig->TSaveBtn->click();
        QCOMPARE(rig->errors.size(), 1);
        rig->errors.clear();
    }

    // A reply carries none of the opened message's attachments; a forward carries them.
    void replyAndForward()
    {
        pop.fill({withParts});
        receive();
        openRow(0);
        rig->TPreviousBtn->click(); // "Reply"
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("N"));
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Compose Reply - "));
        QVERIFY(ui->Edit18->text().contains(QLatin1String("bob@example.org")));
        QCOMPARE(ui->Edit15->text(), QStringLiteral("alice@example.org"));
        QCOMPARE(ui->ListBox2->count(), 0); // a reply lists and sends none
        rig->TNextBtn->click(); // "Forward" while composing: nothing
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Compose Reply - "));
        rig->TSaveBtn->click();
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("R"));
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Reply Message Sent - "));
        QCOMPARE(rig->TSaveBtn->text(), QStringLiteral("Send"));
        QList<QByteArray> got = smtp.received();
        QCOMPARE(got.size(), 1);
        // The reply keeps the Cc of the opened message.
        QVERIFY(got[0].contains("X-Rcpt-To: bob@example.org,carol@example.org\r\n"));
        QVERIFY(MailMessage::parse(got[0]).parts.isEmpty());

        smtp.clear();
        openRow(0);
        rig->TNextBtn->click(); // "Forward"
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Forward Message - "));
        ui->Edit18->setText(QStringLiteral("dan@example.org"));
        rig->TSaveBtn->click();
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Forward Message Sent - "));
        got = smtp.received();
        QCOMPARE(got.size(), 1);
        int attachments = 0;
        for (const quillet::MailPart &p : MailMessage::parse(got[0]).parts)
            attachments += p.kind == quillet::MailPart::Attachment;
        QCOMPARE(attachments, 2);
    }

    void deleteAttachmentFromCompose()
    {
        pop.fill({withParts});
        receive();
        openRow(0);
        rig->TSaveBtn->click(); // "New": the opened message's attachments stay listed
        QCOMPARE(ui->ListBox2->count(), 2);
        ui->ListBox2->setCurrentRow(0);
        ui->DellAttBtn->click();
        QCOMPARE(ui->ListBox2->count(), 1);
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        rig->TSaveBtn->click();
        const QList<QByteArray> got = smtp.received();
        QCOMPARE(got.size(), 1);
        int attachments = 0;
        for (const quillet::MailPart &p : MailMessage::parse(got[0]).parts)
            attachments += p.kind == quillet::MailPart::Attachment;
        QCOMPARE(attachments, 1);
    }

    // The viewing page holds the shown text escaped, as UTF-8, behind a policy that
    // allows nothing; the sender's markup is never written.
    void makeHtml()
    {
        ui->Memo4->setPlainText(QStringLiteral("<script>alert(1)</script>\n> From: Bob <bob@example.org>\n"
                                               "if a<b and c>d & Grüße"));
        const QString path = rig->path(QStringLiteral("a.htm"));
        QVERIFY(rig->page.get()->MakeHTML(path));
        const QByteArray html = readFile(path);
        QVERIFY(html.contains("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-"));
        QVERIFY(html.contains("<meta charset=\"utf-8\">"));
        QVERIFY(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;\n&gt; From: Bob &lt;bob@example.org&gt;\n"
                              "if a&lt;b and c&gt;d &amp; Gr\xC3\xBC\xC3\x9F" "e"));
        QVERIFY(!html.contains("<script"));
        QVERIFY(!rig->page.get()->MakeHTML(rig->path(QStringLiteral("missing/a.htm"))));
    }

    // An HTML-only message with active and remote content, opened from the server: the
    // page shows its text; the written page has no meta refresh, script, image or form.
    void openedHtmlOnlyMessageIsWrittenAsText()
    {
        pop.fill({"From: x@example.org\r\nTo: alice@example.org\r\nSubject: H\r\nMIME-Version: 1.0\r\n"
                  "Content-Type: text/html; charset=utf-8\r\n\r\n"
                  "<html><head><meta http-equiv=\"refresh\" content=\"0;url=http://evil.example/\">"
                  "<script>alert(1)</script></head><body><p>Hi <b>there</b></p>"
                  "<img src=\"http://evil.example/b.gif\"><form action=\"http://evil.example/\"></form>"
                  "</body></html>\r\n"});
        receive();
        openRow(0);
        QCOMPARE(ui->Memo4->toPlainText(), QStringLiteral("Hi there"));
        const QString path = rig->path(QStringLiteral("a.htm"));
        QVERIFY(rig->page.get()->MakeHTML(path));
        const QByteArray html = readFile(path).toLower();
        for (const char *active : {"refresh", "<script", "<img", "<form", "evil.example"})
            QVERIFY2(!html.contains(active), active);
        QVERIFY(html.contains("hi there"));
    }

    // A line break in a recipient, copy or subject is refused before anything is sent.
    // An attachment listed while composing is sent, also after a Receive in between.
    void attachmentListedBeforeAReceiveIsSent()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plan.txt"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("the plan");
        }
        pop.fill({mailtest::simpleMessage(1), mailtest::simpleMessage(2)});
        rig->TSaveBtn->click(); // "New"
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        rig->chooseFile = [&](const QString &) { return file; };
        ui->AttachBtn->click();
        receive();
        QCOMPARE(ui->StringGrid3->rowCount(), 2);
        QCOMPARE(ui->ListBox2->count(), 1);
        rig->TSaveBtn->click(); // "Send"
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - New Message Sent - "));
        const QList<QByteArray> got = smtp.received();
        QCOMPARE(got.size(), 1);
        const MailMessage m = MailMessage::parse(got[0].mid(got[0].indexOf("\r\n", 20) + 2));
        QCOMPARE(m.parts.size(), 2);
        QCOMPARE(m.parts[1].data, QByteArray("the plan"));
    }

    // "View" opens the browser only on the page of the message showing: when a.htm
    // cannot be written, the error is shown and nothing is opened.
    void viewWithAFailedWriteOpensNothing()
    {
        rig->page.get()->disconnect(SIGNAL(browserWanted(QString))); // no browser here
        QSignalSpy opened(rig->page.get(), &MailPage::browserWanted);
        const QString page = rig->path(QStringLiteral("a.htm"));
        ui->ViewBtn->setEnabled(true);
        ui->Memo4->setPlainText(QStringLiteral("first message"));
        ui->ViewBtn->click();
        QCOMPARE(opened.size(), 1);
        QVERIFY(readFile(page).contains("first message"));
        // A page that cannot be replaced (a folder in its place).
        QVERIFY(QFile::remove(page));
        QVERIFY(QDir().mkpath(page + QStringLiteral("/inside")));
        ui->Memo4->setPlainText(QStringLiteral("second message"));
        ui->ViewBtn->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(rig->errors.size(), 1);
        QVERIFY2(rig->errors.at(0).startsWith(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(page)),
                 qPrintable(rig->errors.at(0)));
        rig->errors.clear();
    }

    // The page's own wrapping style is allowed by its content policy (by its hash), and
    // nothing else is.
    void viewPageAllowsOnlyItsOwnStyle()
    {
        ui->Memo4->setPlainText(QStringLiteral("text"));
        const QString path = rig->path(QStringLiteral("a.htm"));
        QVERIFY(rig->page.get()->MakeHTML(path));
        const QByteArray html = readFile(path);
        const QRegularExpression policy(QStringLiteral("content=\"default-src 'none'; style-src 'sha256-([^']+)'\""));
        const QRegularExpressionMatch m = policy.match(QString::fromUtf8(html));
        QVERIFY2(m.hasMatch(), html.constData());
        const QRegularExpression styleElement(QStringLiteral("<style>([^<]*)</style>"));
        const QRegularExpressionMatch s = styleElement.match(QString::fromUtf8(html));
        QVERIFY(s.hasMatch());
        QVERIFY(s.captured(1).contains(QLatin1String("pre-wrap")));
        QCOMPARE(m.captured(1).toLatin1(),
                 QCryptographicHash::hash(s.captured(1).toUtf8(), QCryptographicHash::Sha256).toBase64());
        QVERIFY(!html.contains("style=\""));
    }

    // A server's refusal with markup in it is shown as the server wrote it, as text.
    void serverMarkupIsShownAsText()
    {
        const QString refusal = QStringLiteral("<h1>Your account is locked</h1><a href=\"https://evil.example/\">Call</a>");
        mailtest::ScriptedPop3 server;
        const QString started = server.start(QStringLiteral("refuse:") + refusal);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        state().POP_PORT = server.port;
        quillet::WindowHooks::attach(&rig->window, {}, {}); // no sink: the message box
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        quillettest::whenModal<QMessageBox>([&](QMessageBox *box) {
            shown = box->text();
            format = box->textFormat();
            box->close();
        });
        receive();
        quillet::WindowHooks::attach(&rig->window, [this](const QString &e) { rig->errors << e; }, {});
        QCOMPARE(format, Qt::PlainText);
        QVERIFY2(shown.contains(refusal), qPrintable(shown));
    }

    // A server that sends a header line every 0.3 s: while it does, the event loop runs
    // and the toolbar's "Receive" reads "Cancel"; pressing it ends the receive at once
    // without an error.
    void slowReceiveCanBeCancelled()
    {
        mailtest::ScriptedPop3 server;
        const QString started = server.start(QStringLiteral("drip"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        state().POP_PORT = server.port;
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(50);
        int ticksAtCancel = -1;
        QString caption;
        bool enabled = false;
        QTimer::singleShot(1000, this, [&] {
            ticksAtCancel = ticks;
            caption = rig->TEditBtn->text();
            enabled = rig->TEditBtn->isEnabled();
            rig->TEditBtn->click();
        });
        receive();
        QVERIFY2(ticksAtCancel >= 3, qPrintable(QString::number(ticksAtCancel)));
        QCOMPARE(caption, QStringLiteral("Cancel"));
        QVERIFY(enabled);
        QCOMPARE(ui->StringGrid3->rowCount(), 0); // ended before the header came
        QVERIFY(!state().MAILBUSY_FLG);
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(rig->TEditBtn->text(), QStringLiteral("Receive"));
        QVERIFY(rig->TAddBtn->isEnabled());
    }

    void lineBreaksInFieldsAreRefused_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("cc");
        QTest::addColumn<QString>("subject");
        QTest::newRow("CRLF in To") << "x@example.org\r\nRCPT TO:<evil@example.net>" << "" << "s";
        QTest::newRow("LF in Cc") << "x@example.org" << "y@example.org\nz@example.net" << "s";
        QTest::newRow("CR in subject") << "x@example.org" << "" << "Hi\rBcc: evil@example.net";
    }
    void lineBreaksInFieldsAreRefused()
    {
        QFETCH(QString, to);
        QFETCH(QString, cc);
        QFETCH(QString, subject);
        rig->TSaveBtn->click(); // "New"
        ui->Edit18->setText(to);
        ui->Edit16->setText(cc);
        ui->Edit17->setText(subject);
        ui->Memo4->setPlainText(QStringLiteral("body"));
        rig->TSaveBtn->click(); // "Send"
        QCOMPARE(rig->errors.size(), 1);
        QVERIFY(rig->errors.first().contains(QLatin1String("line break")));
        rig->errors.clear();
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("N"));
        QVERIFY(!state().MAILBUSY_FLG);
        QCOMPARE(smtp.received().size(), 0);
    }

    // "New" right after opening a plain+HTML message with an attachment: only the typed
    // text and the listed attachment arrive; the old text parts do not.
    void newAfterOpeningSendsWhatTheWindowShows()
    {
        pop.fill({withParts});
        receive();
        openRow(0);
        rig->TSaveBtn->click(); // "New"
        QCOMPARE(ui->ListBox2->count(), 2);
        ui->ListBox2->setCurrentRow(0);
        ui->DellAttBtn->click(); // one entry of that name stays listed
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        ui->Memo4->setPlainText(QStringLiteral("NEW-BODY"));
        rig->TSaveBtn->click();
        const QList<QByteArray> got = smtp.received();
        QCOMPARE(got.size(), 1);
        QVERIFY(!got[0].contains("plain part"));
        QVERIFY(!got[0].contains("html part"));
        const MailMessage m = MailMessage::parse(got[0].mid(got[0].indexOf("\r\n", 20) + 2));
        QCOMPARE(m.parts.size(), 2);
        QCOMPARE(m.parts[0].kind, quillet::MailPart::Text);
        QCOMPARE(m.parts[0].text.trimmed(), QStringLiteral("NEW-BODY"));
        QCOMPARE(m.parts[1].fileName, QStringLiteral("evil.txt"));
        QCOMPARE(m.parts[1].data, QByteArray("two")); // the entry left, not the deleted one
    }

    // An account with no stored password: the user is asked at Receive and at Send;
    // giving none sends nothing.
    void missingPasswordsAreAsked()
    {
        pop.fill({mailtest::simpleMessage(1)});
        state().POP_PASSWORD.clear();
        quillettest::whenModal<QInputDialog>([this](QInputDialog *d) {
            QVERIFY(d->labelText().contains(pop.user));
            QCOMPARE(d->textEchoMode(), QLineEdit::Password);
            d->setTextValue(pop.password);
            d->accept();
        });
        receive();
        QCOMPARE(subjects(), QStringList{QStringLiteral("Message 1")});
        QCOMPARE(state().POP_PASSWORD, pop.password); // for this run

        state().SMTP_PASSWORD.clear();
        rig->TSaveBtn->click(); // "New"
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        quillettest::whenModal<QInputDialog>([](QInputDialog *d) { d->reject(); });
        rig->TSaveBtn->click();
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("N"));
        quillettest::whenModal<QInputDialog>([](QInputDialog *d) {
            d->setTextValue(QStringLiteral("pw"));
            d->accept();
        });
        rig->TSaveBtn->click();
        QCOMPARE(smtp.received().size(), 1);
    }

    void addressPicker()
    {
        // The contacts file as the program writes it; the picker reads it at its first show.
        layouts::writeRecords(rig->path(QStringLiteral("Addresses.cds")), layouts::contacts(),
                              {{{"LastName", "Adams"}, {"Email1", "ann@example.org"}},
                               {{"LastName", "Baker"}, {"Email1", "ben@example.org"}, {"Email2", "ben2@example.org"}}});
        TEMailLoct1 picker(state(), rig->page.get(), &rig->window);
        connect(rig->page.get(), &MailPage::addressPickerWanted, &picker, &QWidget::show);
        ui->Edit18->setText(QStringLiteral("first@example.org;"));
        QTest::mouseDClick(ui->Edit18, Qt::LeftButton);
        QVERIFY(picker.isVisible());
        QAbstractItemModel *model = picker.ui->StringGrid1->model();
        const int email1 = picker.ClientDataSet4->fieldIndex(QStringLiteral("Email1"));
        const int email2 = picker.ClientDataSet4->fieldIndex(QStringLiteral("Email2"));
        picker.StringGrid1DblClick(model->index(1, email1));
        picker.StringGrid1DblClick(model->index(1, email2));
        picker.StringGrid1DblClick(model->index(0, email2)); // empty Email2: nothing
        QCOMPARE(ui->Edit18->text(), QStringLiteral("first@example.org;ben@example.org;ben2@example.org;"));
        QCOMPARE(picker.ui->StringGrid1->verticalHeader()->defaultSectionSize(), 30);
    }
};

QTEST_MAIN(MailPageTest)
#include "tst_mailpage.moc"
