// The e-mail page of the main window against real servers on loopback: receiving,
// reading, saving attachments, deleting, composing, replying, forwarding and sending,
// and the address picker.

#include "emailloct.h"
#include "mailpage.h"
#include "mailtestservers.h"
#include "mimemessage.h"
#include "quillettest.h"
#include "ui_TEMailLoct1.h"
#include "ui_TPemmo1.h"

#include "appsettings.h"
#include "errordisplay.h"

#include <QCryptographicHash>
#include <QDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QInputDialog>
#include <QFileDialog>
#include <QPushButton>
#include <QtTest>

using quillet::MailMessage;

namespace {

QByteArray simple(int n)
{
    return "From: Sender " + QByteArray::number(n) + " <s" + QByteArray::number(n)
           + "@example.org>\r\nTo: alice@example.org\r\nSubject: Message " + QByteArray::number(n)
           + "\r\nDate: Mon, 7 Dec 2026 10:00:0" + QByteArray::number(n) + " +0000\r\n\r\nBody "
           + QByteArray::number(n) + "\r\n";
}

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

void answerNextQuestion(bool yes)
{
    quillettest::whenModal<QDialog>([yes](QDialog *w) {
        w->findChild<QPushButton *>(yes ? QStringLiteral("CornerButton1") : QStringLiteral("CornerButton2"))->click();
    });
}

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
    std::unique_ptr<quillettest::RunningProgram> program;
    Ui::TPemmo1 *ui = nullptr;

    void openRow(int row)
    {
        ui->StringGrid3->setCurrentCell(row, 0);
        Pemmo1->mailPage()->StringGrid3Click();
    }
    void receive() { ui->TEditBtn->click(); }
    static quillet::AppState &state() { return Pemmo1->state(); }
    QStringList subjects() const
    {
        QStringList out;
        for (int r = 0; r < ui->StringGrid3->rowCount(); ++r)
            out << ui->StringGrid3->item(r, 2)->text();
        return out;
    }

private slots:
    void initTestCase()
    {
        QString e = pop.start();
        if (e.isEmpty())
            e = smtp.start(QStringLiteral("bob:pw"), false);
        if (!e.isEmpty())
            QFAIL(qPrintable(e));
    }

    void init()
    {
        program = std::make_unique<quillettest::RunningProgram>();
        ui = Pemmo1->ui;
        quillet::AppSettings::setValue(QStringLiteral("mail/caFile"), pop.caFile());
        state().POP_SERVER = QStringLiteral("127.0.0.1");
        state().POP_PORT = pop.port;
        state().POP_USER = pop.user;
        state().POP_PASSWORD = pop.password;
        state().SMTP_SERVER = QStringLiteral("127.0.0.1");
        state().SMTP_PORT = smtp.port;
        state().SMTP_USER = QStringLiteral("bob");
        state().SMTP_PASSWORD = QStringLiteral("pw");
        state().SMTP_AUTHTYPE = 1;
        Pemmo1->state().FROM_EMAIL = QStringLiteral("alice@example.org");
        ui->TabControl1->setCurrentWidget(ui->TabEMail);
        smtp.clear();
    }
    void cleanup()
    {
        QVERIFY2(program->errors.isEmpty() || QTest::currentTestFailed(), qPrintable(program->errors.join('\n')));
        program.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void receiveListsAndOpens()
    {
        pop.fill({simple(1), withParts, simple(3)});
        receive();
        QCOMPARE(Pemmo1->state().FMsgCount, 3);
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
        const QString folder = program->path(QStringLiteral("EMailAttm"));
        QCOMPARE(readFile(folder + QStringLiteral("/evil.txt")), QByteArray("two"));
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        ui->ListBox2->setCurrentRow(0);
        ui->SaveAttBtn->click();
        QCOMPARE(readFile(folder + QStringLiteral("/evil.txt")), QByteArray("two"));
        QCOMPARE(readFile(folder + QStringLiteral("/evil (1).txt")), QByteArray("one"));
        QVERIFY(!QFile::exists(program->path(QStringLiteral("../evil.txt"))));

        // A second receive closes the session and lists again; the attachment tools go off.
        ui->AttachBtn->setEnabled(true);
        receive();
        QCOMPARE(ui->StringGrid3->rowCount(), 3);
        QVERIFY(!ui->AttachBtn->isEnabled() && !ui->SaveAttBtn->isEnabled());
    }

    void emptyMailbox()
    {
        pop.fill({simple(1)});
        receive();
        QCOMPARE(ui->StringGrid3->rowCount(), 1);
        pop.fill({});
        receive();
        QCOMPARE(ui->StringGrid3->rowCount(), 0);
        QCOMPARE(Pemmo1->state().FMsgCount, 0);
    }

    // The toolbar's Delete asks first; the marked row keeps its number, the server removes
    // the message when the next receive ends the session.
    void toolbarDelete_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void toolbarDelete()
    {
        QFETCH(bool, yes);
        pop.fill({simple(1), simple(2), simple(3)});
        receive();
        ui->StringGrid3->setCurrentCell(1, 0);
        answerNextQuestion(yes);
        ui->TDeleteBtn->click();
        QCOMPARE(ui->StringGrid3->rowCount(), 3);
        QCOMPARE(ui->StringGrid3->item(1, 0)->font().strikeOut(), yes);
        openRow(2); // rows still open their own numbers
        QCOMPARE(ui->Edit17->text(), QStringLiteral("Message 3"));
        if (yes) {
            openRow(1); // the marked message opens empty, without an error
            QCOMPARE(ui->Edit17->text(), QString());
        }
        QVERIFY(ui->AniIndicator1->isHidden());
        receive();
        QCOMPARE(subjects().size(), yes ? 2 : 3);
        QCOMPARE(subjects().contains(QStringLiteral("Message 2")), !yes);
    }

    // The list is painted row by row; commands that arrive meanwhile (here from a timer,
    // as user input waits anyway) are refused and leave the running receive's busy state
    // alone.
    void commandsDuringReceiveAreRefused()
    {
        pop.fill({simple(1), simple(2), simple(3)});
        QList<bool> busy;
        connect(Pemmo1->mailPage(), &MailPage::busyChanged, this, [&busy](bool b) { busy << b; });
        bool ran = false;
        bool indicatorKept = false;
        bool flagKept = false;
        // The mail commands are shown disabled meanwhile ("Receive" reads "Cancel": see
        // slowReceiveCanBeCancelled).
        QList<QWidget *> commands{ui->TSaveBtn, ui->TPreviousBtn, ui->TNextBtn,
                                  ui->TDeleteBtn, ui->ViewBtn, ui->SaveAttBtn, ui->AttachBtn,
                                  ui->DellAttBtn, ui->DellMsgBtn, ui->CMBEMAIL};
        ui->ViewBtn->setEnabled(true);
        QStringList enabledWhileBusy;
        QTimer::singleShot(0, this, [&] {
            ran = true;
            for (QWidget *w : commands)
                if (w->isEnabled())
                    enabledWhileBusy << w->objectName();
            ui->TSaveBtn->click();     // "New"
            ui->TPreviousBtn->click(); // "Reply"
            ui->StringGrid3->setCurrentCell(0, 0);
            Pemmo1->mailPage()->StringGrid3Click();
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
        QVERIFY(ui->ViewBtn->isEnabled() && ui->TSaveBtn->isEnabled() && ui->TEditBtn->isEnabled());
        QVERIFY(!ui->AttachBtn->isEnabled()); // switched off by the receive itself
        QCOMPARE(subjects(), QStringList({QStringLiteral("Message 1"), QStringLiteral("Message 2"), QStringLiteral("Message 3")}));
        QCOMPARE(state().EMAIL_MODE, QStringLiteral("R"));
        QCOMPARE(ui->Edit17->text(), QString());
        QVERIFY(ui->Edit18->text().isEmpty());
        QVERIFY(!QFile::exists(program->path(QStringLiteral("a.htm"))));
        QVERIFY(ui->AniIndicator1->isHidden());
        QVERIFY(!state().MAILBUSY_FLG);
    }

    void deleteKeyAndButtonMark()
    {
        pop.fill({simple(1), simple(2)});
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
        QCOMPARE(program->errors.size(), 1);
        QVERIFY(!program->errors.first().contains(QLatin1String("wrong")));
        QVERIFY(ui->AniIndicator1->isHidden());
        QCOMPARE(ui->Panel3->cursor().shape(), Qt::ArrowCursor);
        program->errors.clear();
        // Opening before any session is an error too, not a crash.
        ui->StringGrid3->setRowCount(1);
        openRow(0);
        QCOMPARE(program->errors.size(), 1);
        program->errors.clear();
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
        ui->TSaveBtn->click(); // "New"
        QCOMPARE(Pemmo1->state().EMAIL_MODE, QStringLiteral("N"));
        QCOMPARE(ui->TSaveBtn->text(), QStringLiteral("Send"));
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Compose New - "));
        QCOMPARE(ui->Edit15->text(), QStringLiteral("alice@example.org"));
        QVERIFY(ui->AttachBtn->isEnabled());
        ui->Edit18->setText(QStringLiteral("x@example.org;y@example.org;"));
        ui->Edit16->setText(QStringLiteral("z@example.org"));
        ui->Edit17->setText(QStringLiteral("Hello"));
        ui->Memo4->setPlainText(QStringLiteral("Line one\nLine two"));
        Pemmo1->OpenDialog1Chooser = [&](QFileDialog &) { return file; };
        ui->AttachBtn->click();
        Pemmo1->OpenDialog1Chooser = [](QFileDialog &) { return QString(); };
        ui->AttachBtn->click(); // cancelled: nothing added
        QCOMPARE(ui->ListBox2->count(), 1);
        ui->TSaveBtn->click(); // "Send"
        QCOMPARE(Pemmo1->state().EMAIL_MODE, QStringLiteral("S"));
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

        ui->TSaveBtn->click(); // back to reading
        QCOMPARE(Pemmo1->state().EMAIL_MODE, QStringLiteral("R"));
        QCOMPARE(ui->TSaveBtn->text(), QStringLiteral("New"));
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
        ui->TSaveBtn->click();
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        ui->Memo4->setPlainText(QStringLiteral("kept"));
        ui->TSaveBtn->click();
        QCOMPARE(program->errors.size(), 1);
        program->errors.clear();
        QCOMPARE(Pemmo1->state().EMAIL_MODE, QStringLiteral("N"));
        QCOMPARE(ui->TSaveBtn->text(), QStringLiteral("Send"));
        QCOMPARE(ui->Memo4->toPlainText(), QStringLiteral("kept"));
        QVERIFY(ui->AniIndicator1->isHidden());
        QCOMPARE(smtp.received().size(), 0);
        // -1 keeps the previous choice (here: no login), so the send fails again.
        state().SMTP_AUTHTYPE = -1;
        ui->TSaveBtn->click();
        QCOMPARE(program->errors.size(), 1);
        program->errors.clear();
    }

    // A reply carries none of the opened message's attachments; a forward carries them.
    void replyAndForward()
    {
        pop.fill({withParts});
        receive();
        openRow(0);
        ui->TPreviousBtn->click(); // "Reply"
        QCOMPARE(Pemmo1->state().EMAIL_MODE, QStringLiteral("N"));
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Compose Reply - "));
        QVERIFY(ui->Edit18->text().contains(QLatin1String("bob@example.org")));
        QCOMPARE(ui->Edit15->text(), QStringLiteral("alice@example.org"));
        QCOMPARE(ui->ListBox2->count(), 0); // a reply lists and sends none
        ui->TNextBtn->click(); // "Forward" while composing: nothing
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Compose Reply - "));
        ui->TSaveBtn->click();
        QCOMPARE(Pemmo1->state().EMAIL_MODE, QStringLiteral("R"));
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Reply Message Sent - "));
        QCOMPARE(ui->TSaveBtn->text(), QStringLiteral("Send"));
        QList<QByteArray> got = smtp.received();
        QCOMPARE(got.size(), 1);
        // The reply keeps the Cc of the opened message.
        QVERIFY(got[0].contains("X-Rcpt-To: bob@example.org,carol@example.org\r\n"));
        QVERIFY(MailMessage::parse(got[0]).parts.isEmpty());

        smtp.clear();
        openRow(0);
        ui->TNextBtn->click(); // "Forward"
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - Forward Message - "));
        ui->Edit18->setText(QStringLiteral("dan@example.org"));
        ui->TSaveBtn->click();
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
        ui->TSaveBtn->click(); // "New": the opened message's attachments stay listed
        QCOMPARE(ui->ListBox2->count(), 2);
        ui->ListBox2->setCurrentRow(0);
        ui->DellAttBtn->click();
        QCOMPARE(ui->ListBox2->count(), 1);
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        ui->TSaveBtn->click();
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
        const QString path = program->path(QStringLiteral("a.htm"));
        QVERIFY(Pemmo1->mailPage()->MakeHTML(path));
        const QByteArray html = readFile(path);
        QVERIFY(html.contains("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'sha256-"));
        QVERIFY(html.contains("<meta charset=\"utf-8\">"));
        QVERIFY(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;\n&gt; From: Bob &lt;bob@example.org&gt;\n"
                              "if a&lt;b and c&gt;d &amp; Gr\xC3\xBC\xC3\x9F" "e"));
        QVERIFY(!html.contains("<script"));
        QVERIFY(!Pemmo1->mailPage()->MakeHTML(program->path(QStringLiteral("missing/a.htm"))));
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
        const QString path = program->path(QStringLiteral("a.htm"));
        QVERIFY(Pemmo1->mailPage()->MakeHTML(path));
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
        pop.fill({simple(1), simple(2)});
        ui->TSaveBtn->click(); // "New"
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        Pemmo1->OpenDialog1Chooser = [&](QFileDialog &) { return file; };
        ui->AttachBtn->click();
        receive();
        QCOMPARE(ui->StringGrid3->rowCount(), 2);
        QCOMPARE(ui->ListBox2->count(), 1);
        ui->TSaveBtn->click(); // "Send"
        QCOMPARE(ui->Label25->text(), QStringLiteral(" - New Message Sent - "));
        const QList<QByteArray> got = smtp.received();
        QCOMPARE(got.size(), 1);
        const MailMessage m = MailMessage::parse(got[0].mid(got[0].indexOf("\r\n", 20) + 2));
        QCOMPARE(m.parts.size(), 2);
        QCOMPARE(m.parts[1].data, QByteArray("the plan"));
    }

    // The e-mail button's caption is the mode it acts in, also after a visit to another
    // tab: a draft is never sent by a button that reads "New".
    void buttonCaptionSurvivesATabChange()
    {
        QWidget *other = ui->TabControl1->widget(0);
        QVERIFY(other != ui->TabEMail);
        auto visitOtherTab = [&] {
            ui->TabControl1->setCurrentWidget(other);
            ui->TabControl1->setCurrentWidget(ui->TabEMail);
        };
        visitOtherTab();
        QCOMPARE(ui->TSaveBtn->text(), QStringLiteral("New"));
        ui->TSaveBtn->click(); // "New"
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        ui->Memo4->setPlainText(QStringLiteral("draft"));
        visitOtherTab();
        QCOMPARE(ui->TSaveBtn->text(), QStringLiteral("Send"));
        QCOMPARE(smtp.received().size(), 0);
        ui->TSaveBtn->click(); // "Send"
        QCOMPARE(smtp.received().size(), 1);
        ui->TSaveBtn->click(); // back to reading
        visitOtherTab();
        QCOMPARE(ui->TSaveBtn->text(), QStringLiteral("New"));
    }

    // "View" opens the browser only on the page of the message showing: when a.htm
    // cannot be written, the error is shown and nothing is opened.
    void viewWithAFailedWriteOpensNothing()
    {
        Pemmo1->mailPage()->disconnect(SIGNAL(browserWanted(QString))); // no browser here
        QSignalSpy opened(Pemmo1->mailPage(), &MailPage::browserWanted);
        const QString page = program->path(QStringLiteral("a.htm"));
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
        QCOMPARE(program->errors.size(), 1);
        QVERIFY2(program->errors.at(0).startsWith(QStringLiteral("Cannot write ") + QDir::toNativeSeparators(page)),
                 qPrintable(program->errors.at(0)));
        program->errors.clear();
    }

    // The page's own wrapping style is allowed by its content policy (by its hash), and
    // nothing else is.
    void viewPageAllowsOnlyItsOwnStyle()
    {
        ui->Memo4->setPlainText(QStringLiteral("text"));
        const QString path = program->path(QStringLiteral("a.htm"));
        QVERIFY(Pemmo1->mailPage()->MakeHTML(path));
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
        quillet::setErrorSink({});
        QString shown;
        Qt::TextFormat format = Qt::AutoText;
        quillettest::whenModal<QMessageBox>([&](QMessageBox *box) {
            shown = box->text();
            format = box->textFormat();
            box->close();
        });
        receive();
        quillet::setErrorSink([this](const QString &e) { program->errors << e; });
        QCOMPARE(format, Qt::PlainText);
        QVERIFY2(shown.contains(refusal), qPrintable(shown));
    }

    // A server that sends a header line every 0.3 s: while it does, the event loop runs
    // and the toolbar's "Receive" reads "Cancel"; pressing it, or closing the window,
    // ends the receive at once without an error, and a close then goes ahead.
    void slowReceiveCanBeCancelled_data()
    {
        QTest::addColumn<bool>("closeWindow");
        QTest::newRow("Cancel pressed") << false;
        QTest::newRow("window closed") << true;
    }
    void slowReceiveCanBeCancelled()
    {
        QFETCH(bool, closeWindow);
        mailtest::ScriptedPop3 server;
        const QString started = server.start(QStringLiteral("drip"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        state().POP_PORT = server.port;
        QSignalSpy closed(Pemmo1, &TPemmo1::closed);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(50);
        int ticksAtCancel = -1;
        QString caption;
        bool enabled = false;
        QTimer::singleShot(1000, this, [&] {
            ticksAtCancel = ticks;
            caption = ui->TEditBtn->text();
            enabled = ui->TEditBtn->isEnabled();
            if (closeWindow)
                Pemmo1->close();
            else
                ui->TEditBtn->click();
        });
        receive();
        QVERIFY2(ticksAtCancel >= 3, qPrintable(QString::number(ticksAtCancel)));
        QCOMPARE(caption, QStringLiteral("Cancel"));
        QVERIFY(enabled);
        QCOMPARE(ui->StringGrid3->rowCount(), 0); // ended before the header came
        QVERIFY(!state().MAILBUSY_FLG);
        QVERIFY(!QApplication::activeModalWidget());
        if (closeWindow) {
            QTRY_COMPARE(closed.count(), 1);
            QVERIFY(!Pemmo1->isVisible());
        } else {
            QCOMPARE(closed.count(), 0);
            QCOMPARE(ui->TEditBtn->text(), QStringLiteral("Receive"));
            QVERIFY(ui->TAddBtn->isEnabled());
        }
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
        ui->TSaveBtn->click(); // "New"
        ui->Edit18->setText(to);
        ui->Edit16->setText(cc);
        ui->Edit17->setText(subject);
        ui->Memo4->setPlainText(QStringLiteral("body"));
        ui->TSaveBtn->click(); // "Send"
        QCOMPARE(program->errors.size(), 1);
        QVERIFY(program->errors.first().contains(QLatin1String("line break")));
        program->errors.clear();
        QCOMPARE(Pemmo1->state().EMAIL_MODE, QStringLiteral("N"));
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
        ui->TSaveBtn->click(); // "New"
        QCOMPARE(ui->ListBox2->count(), 2);
        ui->ListBox2->setCurrentRow(0);
        ui->DellAttBtn->click(); // one entry of that name stays listed
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        ui->Memo4->setPlainText(QStringLiteral("NEW-BODY"));
        ui->TSaveBtn->click();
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
        pop.fill({simple(1)});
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
        ui->TSaveBtn->click(); // "New"
        ui->Edit18->setText(QStringLiteral("x@example.org"));
        quillettest::whenModal<QInputDialog>([](QInputDialog *d) { d->reject(); });
        ui->TSaveBtn->click();
        QCOMPARE(Pemmo1->state().EMAIL_MODE, QStringLiteral("N"));
        quillettest::whenModal<QInputDialog>([](QInputDialog *d) {
            d->setTextValue(QStringLiteral("pw"));
            d->accept();
        });
        ui->TSaveBtn->click();
        QCOMPARE(smtp.received().size(), 1);
    }

    void addressPicker()
    {
        quillet::ClientDataSet *contacts = Pemmo1->store().ClientDataSet1;
        for (const auto &c : {QStringList{"Adams", "ann@example.org", ""}, QStringList{"Baker", "ben@example.org", "ben2@example.org"}}) {
            contacts->append();
            contacts->setValue(QStringLiteral("LastName"), c[0]);
            contacts->setValue(QStringLiteral("Email1"), c[1]);
            contacts->setValue(QStringLiteral("Email2"), c[2]);
            contacts->post();
        }
        contacts->saveToFile();
        // The picker reads the contacts file as it is at start-up: start it again.
        programblock::windows().EMailLoct1->ClientDataSet4->close();
        programblock::windows().EMailLoct1->FormCreate();
        ui->Edit18->setText(QStringLiteral("first@example.org;"));
        QTest::mouseDClick(ui->Edit18, Qt::LeftButton);
        QVERIFY(programblock::windows().EMailLoct1->isVisible());
        QAbstractItemModel *model = programblock::windows().EMailLoct1->ui->StringGrid1->model();
        const int email1 = programblock::windows().EMailLoct1->ClientDataSet4->fieldIndex(QStringLiteral("Email1"));
        const int email2 = programblock::windows().EMailLoct1->ClientDataSet4->fieldIndex(QStringLiteral("Email2"));
        programblock::windows().EMailLoct1->StringGrid1DblClick(model->index(1, email1));
        programblock::windows().EMailLoct1->StringGrid1DblClick(model->index(1, email2));
        programblock::windows().EMailLoct1->StringGrid1DblClick(model->index(0, email2)); // empty Email2: nothing
        QCOMPARE(ui->Edit18->text(), QStringLiteral("first@example.org;ben@example.org;ben2@example.org;"));
        QCOMPARE(programblock::windows().EMailLoct1->ui->StringGrid1->verticalHeader()->defaultSectionSize(), 30);
    }
};

QTEST_MAIN(MailPageTest)
#include "tst_mailpage.moc"
