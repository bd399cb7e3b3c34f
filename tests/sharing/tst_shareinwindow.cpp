// The share page inside the running program: what it does with the main window's own
// parts (typing in the notes page, the accounts' passwords kept out of the file by the
// window's hook, the mail page's account list, the tab of the received records).

#include "pemmo1.h"
#include "mailpage.h"
#include "passwordstore.h"
#include "quillettest.h"
#include "sharingtests.h"
#include "tablefixtures.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"

#include <QtTest>

using quillet::ClientDataSet;
using quillettest::tableFileBytes;
using sharingtest::openFile;
using sharingtest::rowWhere;

namespace {

QByteArray accountText(const QStringList &lines)
{
    QByteArray out("\xEF\xBB\xBF");
    for (const QString &l : lines)
        out += l.toUtf8() + '\n';
    return out;
}

} // namespace

class ShareInWindowTest : public QObject {
    Q_OBJECT
private slots:

    // Received records show their tab of the window.
    void theTabOfTheReceivedRecordsIsShown()
    {
        quillettest::RunningProgram p;
        Ui::TPemmo1 *ui = Pemmo1->ui;
        const struct {
            const char *hint;
            QByteArray sent;
            QWidget *tab;
        } cases[] = {
            {"Addr", tableFileBytes(layouts::transferContacts(), {{{"LastName", "A"}}}), ui->TabAddress},
            {"Schd", tableFileBytes(layouts::appointments(), {{{"Date", "02/02/2026"}}}), ui->TabSchedule},
            {"Note", tableFileBytes(layouts::notes(), {{{"NoteName", "N"}}}), ui->TabNotes},
        };
        for (const auto &c : cases) {
            ui->TabControl1->setCurrentWidget(ui->TabLetters);
            Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived(c.hint, c.sent);
            QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
            QCOMPARE(ui->TabControl1->currentWidget(), c.tab);
        }
    }

    // A note arrives while the user types a new one that has no name yet: the typed note
    // is kept as it is, the status line says the received one waits, and it is merged
    // once the user's note is saved. A note that can be saved is saved first.
    void aReceivedNoteNeverCancelsTheUsersEdit()
    {
        quillettest::RunningProgram p;
        ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
        Pemmo1->ui->TabControl1->setCurrentWidget(Pemmo1->ui->TabNotes);
        notes->append(); // named "New Note"; the user clears the name and types the note
        Pemmo1->ui->Edit12->setFocus();
        QTest::keyClick(Pemmo1->ui->Edit12, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Pemmo1->ui->Edit12, Qt::Key_Delete);
        Pemmo1->ui->Memo3->setFocus();
        QTest::keyClicks(Pemmo1->ui->Memo3, QStringLiteral("typed so far"));

        const QByteArray sent = tableFileBytes(layouts::notes(), {{{"NoteName", "Peer"}, {"Note", "from the peer"}}});
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Note", sent);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
        QCOMPARE(notes->state(), quillet::DataSetState::Insert);
        QCOMPARE(Pemmo1->ui->Memo3->toPlainText(), QStringLiteral("typed so far"));
        QCOMPARE(notes->recordCount(), 0);
        QCOMPARE(Pemmo1->ui->SharePageView->ui->Label29->text(),
                 QStringLiteral("Notes Data Received from PC on LAN: it will be added when the note "
                                "being edited is saved or cancelled."));

        // A second note for the same table waits behind the first.
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived(
            "Note", tableFileBytes(layouts::notes(), {{{"NoteName", "Peer2"}}}));
        QCOMPARE(notes->recordCount(), 0);

        Pemmo1->ui->Edit12->setFocus();
        QTest::keyClicks(Pemmo1->ui->Edit12, QStringLiteral("Mine"));
        notes->post();
        QTRY_COMPARE(notes->recordCount(), 3);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
        auto t = openFile(p.path("Notes.cds"));
        QCOMPARE(t->valueAt(rowWhere(*t, 1, "Mine"), 3).toString(), QStringLiteral("typed so far"));
        QCOMPARE(t->valueAt(rowWhere(*t, 1, "Peer"), 3).toString(), QStringLiteral("from the peer"));
        QVERIFY(rowWhere(*t, 1, "Peer2") >= 0);

        // A note being edited that can be saved is saved, then the received one merged.
        notes->first();
        notes->edit();
        Pemmo1->ui->Memo3->setFocus();
        Pemmo1->ui->Memo3->selectAll();
        QTest::keyClicks(Pemmo1->ui->Memo3, QStringLiteral("changed"));
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived(
            "Note", tableFileBytes(layouts::notes(), {{{"NoteName", "Peer3"}}}));
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
        auto t2 = openFile(p.path("Notes.cds"));
        QCOMPARE(t2->recordCount(), 4);
        QVERIFY(rowWhere(*t2, 3, "changed") >= 0);
    }

    void accountsMergeByName()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("EMailCfg.cds"), layouts::accounts(),
                                {{{"AccountName", "Home"}, {"POPServer", "pop.local"},
                                  {"POPPort", 110}, {"SMTPServer", "smtp.local"},
                                  {"EMailAddress", "me@home"}}});
        auto passwords = std::make_shared<quillet::MemorySecretStore>();
        quillet::ProgramHooks hooks;
        hooks.mailPasswords = passwords;
        p.start(hooks);
        // Blank lines keep local values; ports are numbers; passwords arrive scrambled.
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived(
            "EMail", accountText({"|##|", " Home ", "", "995", "user", Pemmo1->mailPage()->ConvertPassword("secret"),
                                  "  ", "", "587", "", "", ""}));
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived(
            "EMail", accountText({"|##|", "Work", "pop.work", "110", "w", "", "w@work",
                                  "smtp.work", "25", "None", "w", ""}));
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
        auto t = openFile(p.path("EMailCfg.cds"));
        QCOMPARE(t->recordCount(), 2);
        const int h = rowWhere(*t, 0, "Home");
        QCOMPARE(t->valueAt(h, 1).toString(), QStringLiteral("pop.local"));
        QCOMPARE(t->valueAt(h, 2).toInt(), 995);
        QCOMPARE(t->valueAt(h, 3).toString(), QStringLiteral("user"));
        QCOMPARE(t->valueAt(h, 5).toString(), QStringLiteral("me@home"));
        QCOMPARE(t->valueAt(h, 7).toInt(), 587);
        QCOMPARE(passwords->read(quillet::passwordKey(Pemmo1->state().settings, "Home", quillet::PasswordKind::Pop)),
                 QStringLiteral("secret"));
        QVERIFY(t->valueAt(h, 4).toString().isEmpty()); // no password in the file
        QCOMPARE(t->valueAt(rowWhere(*t, 0, "Work"), 8).toString(), QStringLiteral("None"));
        QCOMPARE(Pemmo1->ui->Label34->text(), QStringLiteral("EMail Account - Work Added to Quillet"));
        QCOMPARE(Pemmo1->ui->CMBEMAIL->count(), 2);
    }
};

QTEST_MAIN(ShareInWindowTest)
#include "tst_shareinwindow.moc"
