// The e-mail page inside the running program, against real servers on loopback: what
// the main window adds to it (the toolbar's question before a delete, the toolbar's
// captions on a tab change, closing the window during a receive, the address picker the
// program places beside it).

#include "../mail/mailtestservers.h"
#include "emailloct.h"
#include "mailpage.h"
#include "mailpageview.h"
#include "quillettest.h"
#include "ui_TPemmo1.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

void answerNextQuestion(bool yes)
{
    quillettest::whenModal<QDialog>([yes](QDialog *w) {
        w->findChild<QPushButton *>(yes ? QStringLiteral("CornerButton1") : QStringLiteral("CornerButton2"))->click();
    });
}

} // namespace

class MailWindowTest : public QObject {
    Q_OBJECT
    mailtest::Dovecot pop;
    mailtest::SmtpSink smtp;
    std::unique_ptr<quillettest::RunningProgram> program;
    Ui::TPemmo1 *ui = nullptr;
    Ui::MailPageView *mail = nullptr; // the e-mail page's controls

    void receive() { ui->TEditBtn->click(); }
    static quillet::AppState &state() { return Pemmo1->state(); }
    QStringList subjects() const { return mailtest::listedSubjects(mail->StringGrid3); }

private slots:
    void initTestCase()
    {
        if (const QString e = mailtest::startServers(pop, smtp); !e.isEmpty())
            QFAIL(qPrintable(e));
    }

    void init()
    {
        program = std::make_unique<quillettest::RunningProgram>();
        ui = Pemmo1->ui;
        mail = ui->MailPageView->ui;
        mailtest::useAccountOn(state(), pop, smtp);
        ui->TabControl1->setCurrentWidget(ui->TabEMail);
        smtp.clear();
    }
    void cleanup()
    {
        QVERIFY2(program->errors.isEmpty() || QTest::currentTestFailed(), qPrintable(program->errors.join('\n')));
        program.reset();
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    // The toolbar's Delete asks first; "No" leaves the message alone.
    void toolbarDelete_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void toolbarDelete()
    {
        QFETCH(bool, yes);
        pop.fill({mailtest::simpleMessage(1), mailtest::simpleMessage(2), mailtest::simpleMessage(3)});
        receive();
        mail->StringGrid3->setCurrentCell(1, 0);
        answerNextQuestion(yes);
        ui->TDeleteBtn->click();
        QCOMPARE(mail->StringGrid3->rowCount(), 3);
        QCOMPARE(mail->StringGrid3->item(1, 0)->font().strikeOut(), yes);
        receive();
        QCOMPARE(subjects().size(), yes ? 2 : 3);
        QCOMPARE(subjects().contains(QStringLiteral("Message 2")), !yes);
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
        mail->Edit18->setText(QStringLiteral("x@example.org"));
        mail->Memo4->setPlainText(QStringLiteral("draft"));
        visitOtherTab();
        QCOMPARE(ui->TSaveBtn->text(), QStringLiteral("Send"));
        QCOMPARE(smtp.received().size(), 0);
        ui->TSaveBtn->click(); // "Send"
        QCOMPARE(smtp.received().size(), 1);
        ui->TSaveBtn->click(); // back to reading
        visitOtherTab();
        QCOMPARE(ui->TSaveBtn->text(), QStringLiteral("New"));
    }

    // Closing the window while a slow server sends its headers ends the receive at once
    // without an error, and the close then goes ahead.
    void closingDuringAReceive()
    {
        mailtest::ScriptedPop3 server;
        const QString started = server.start(QStringLiteral("drip"));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        state().POP_PORT = server.port;
        QSignalSpy closed(Pemmo1, &TPemmo1::closed);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(50);
        int ticksAtClose = -1;
        QString caption;
        bool enabled = false;
        QTimer::singleShot(1000, this, [&] {
            ticksAtClose = ticks;
            caption = ui->TEditBtn->text();
            enabled = ui->TEditBtn->isEnabled();
            Pemmo1->close();
        });
        receive();
        QVERIFY2(ticksAtClose >= 3, qPrintable(QString::number(ticksAtClose)));
        QCOMPARE(caption, QStringLiteral("Cancel"));
        QVERIFY(enabled);
        QCOMPARE(mail->StringGrid3->rowCount(), 0); // ended before the header came
        QVERIFY(!state().MAILBUSY_FLG);
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE(closed.count(), 1);
        QVERIFY(!Pemmo1->isVisible());
    }

    // A double-click on the To field shows the program's address picker.
    void toFieldOpensTheAddressPicker()
    {
        QVERIFY(!programblock::windows().EMailLoct1->isVisible());
        QTest::mouseDClick(mail->Edit18, Qt::LeftButton);
        QVERIFY(programblock::windows().EMailLoct1->isVisible());
        programblock::windows().EMailLoct1->hide();
    }
};

QTEST_MAIN(MailWindowTest)
#include "tst_mailwindow.moc"
