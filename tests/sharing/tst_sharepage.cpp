// The share page in the running program: receiving records and accounts from peers, merged
// into the tables, with the status texts, lists and tabs the user sees.

#include "pemmo1.h"
#include "mailpage.h"
#include "passwordstore.h"
#include "quillettest.h"
#include "sharingtests.h"
#include "tablefixtures.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"

#include "imagecontrol.h"

#include <QBuffer>
#include <QDir>
#include <QTreeWidget>
#include <QtTest>

using quillet::ClientDataSet;
using quillettest::pngBytes;
using quillettest::tableFileBytes;
using sharingtest::fileBytes;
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

class SharePageTest : public QObject {
    Q_OBJECT
private slots:
    void init() { quillet::setPasswordStore(std::make_unique<quillet::MemorySecretStore>()); }
    void cleanup() { quillet::setPasswordStore(nullptr); }

    void contactsMergeByNameAndPhone()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("Addresses.cds"), layouts::contacts(),
                                {{{"LastName", "Smith"}, {"FirstName", "John"}, {"Phone1", "555"},
                                  {"MiddleName", "Q"}, {"City", "Rome"}, {"SndBrthCrd", true},
                                  {"Picture", pngBytes(Qt::red)}, {"LastUpdated", "local"}},
                                 {{"LastName", "Doe"}, {"FirstName", "Jane"}}});
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        ui->TabControl1->setCurrentWidget(ui->TabNotes);

        const QByteArray sent = tableFileBytes(
            layouts::transferContacts(),
            {{{"LastName", "Smith"}, {"FirstName", "John"}, {"Phone1", "555"}, {"City", "Paris"},
              {"Picture", QByteArray("not a picture")}, {"LastUpdated", "sender"}},
             // Null phone: searched as empty text, matches no Null phone, so appended.
             {{"LastName", "Doe"}, {"FirstName", "Jane"}, {"Picture", pngBytes(Qt::blue)}}});
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Addr", sent);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
        QCOMPARE(fileBytes(p.path("TranAddr.cds")), sent);

        auto t = openFile(p.path("Addresses.cds"));
        QCOMPARE(t->recordCount(), 3);
        const int s = rowWhere(*t, 1, "Smith");
        QCOMPARE(t->valueAt(s, 7).toString(), QStringLiteral("Paris"));
        QCOMPARE(t->valueAt(s, 3).toString(), QStringLiteral("Q"));   // Null keeps local
        QCOMPARE(t->valueAt(s, 17).toBool(), true);                   // flags untouched
        QCOMPARE(t->valueAt(s, 15).toByteArray(), pngBytes(Qt::red));      // unreadable: skipped
        QCOMPARE(t->valueAt(s, 16).toString(), QStringLiteral("sender")); // hooks silenced
        int withPicture = 0;
        for (int r = 0; r < t->recordCount(); ++r)
            withPicture += t->valueAt(r, 15).toByteArray() == pngBytes(Qt::blue);
        QCOMPARE(withPicture, 1);

        QVERIFY(!Pemmo1->state().SKIP_FLG);
        QCOMPARE(ui->Label29->text(),
                 QStringLiteral("Address Data Completely Received from Mobile Device or PC on LAN."));
        QCOMPARE(ui->Label34->text(), ui->Label29->text());
        QCOMPARE(ui->TabControl1->currentWidget(), ui->TabAddress);
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        QCOMPARE(ui->TreeView1->topLevelItemCount(), 3);
        QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), 3);
        QVERIFY(!Pemmo1->store().ClientDataSet7->active());

        // The same file again: the Null-phone contact is appended once more.
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Addr", sent);
        QCOMPARE(openFile(p.path("Addresses.cds"))->recordCount(), 4);
    }

    void appointmentsWithTheSameKeyUpdateOneRecord()
    {
        quillettest::RunningProgram p;
        const QByteArray sent = tableFileBytes(
            layouts::appointments(),
            {{{"Date", "02/02/2026"}, {"BTime", "9:00"}, {"ETime", "10:00"}, {"Event", "first"}},
             {{"Date", "02/02/2026"}, {"BTime", "9:00"}, {"ETime", "10:00"}, {"Event", "later"}},
             {{"Date", "03/02/2026"}, {"BTime", "9:00"}, {"ETime", "10:00"}}});
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Schd", sent);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
        auto t = openFile(p.path("Schedules.cds"));
        QCOMPARE(t->recordCount(), 2);
        QCOMPARE(t->valueAt(rowWhere(*t, 1, "02/02/2026"), 6).toString(), QStringLiteral("later"));
        QCOMPARE(Pemmo1->ui->TabControl1->currentWidget(), Pemmo1->ui->TabSchedule);
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        QCOMPARE(Pemmo1->ui->TreeView2->topLevelItemCount(), 2);
    }

    void notesGetTheReceiveTime()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("Notes.cds"), layouts::notes(),
                                {{{"NoteName", "Shop"}, {"Note", "old"}, {"URL1", "keep"},
                                  {"LastUpdated", "long ago"}}});
        programblock::createWindows();
        const QByteArray sent = tableFileBytes(
            layouts::notes(),
            {{{"NoteName", "Shop"}, {"Note", "new"}, {"LastUpdated", "sender"}},
             {{"NoteName", "Other"}}});
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Note", sent);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
        auto t = openFile(p.path("Notes.cds"));
        QCOMPARE(t->recordCount(), 2);
        const int s = rowWhere(*t, 1, "Shop");
        QCOMPARE(t->valueAt(s, 3).toString(), QStringLiteral("new"));
        QCOMPARE(t->valueAt(s, 4).toString(), QStringLiteral("keep"));
        const QString stamp = t->valueAt(s, 8).toString();
        QVERIFY(stamp != "long ago" && stamp != "sender" && !stamp.isEmpty());
        QCOMPARE(Pemmo1->ui->Label29->text(),
                 QStringLiteral("Notes Data Completely Received from Mobile Device or PC on LAN."));
    }

    void emptyTransferFileStillRewritesTheTable()
    {
        quillettest::RunningProgram p;
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Schd", tableFileBytes(layouts::appointments(), {}));
        QVERIFY(p.errors.isEmpty());
        QVERIFY(QFile::exists(p.path("Schedules.cds")));
        QCOMPARE(Pemmo1->ui->Label29->text(),
                 QStringLiteral("Schedule Data Completely Received from Mobile Device or PC on LAN."));
    }

    void damagedOrForeignFilesAreRefused_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage") << "Addr" << QByteArray("garbage bytes, not a table");
        QTest::newRow("empty") << "Note" << QByteArray();
        QTest::newRow("notes file as contacts")
            << "Addr" << tableFileBytes(layouts::notes(), {{{"NoteName", "x"}}});
        QTest::newRow("contacts file as appointments")
            << "Schd" << tableFileBytes(layouts::transferContacts(), {{{"LastName", "x"}}});
        auto loose = layouts::appointments(); // a sender that lets a record without date through
        loose[1].required = false;
        QTest::newRow("appointment without date")
            << "Schd" << tableFileBytes(loose, {{{"Date", "04/04/2026"}}, {{"BTime", "9:00"}}});
        QByteArray cut = tableFileBytes(layouts::transferContacts(), {{{"LastName", "Cut"}}});
        cut.chop(cut.size() / 3);
        QTest::newRow("truncated") << "Addr" << cut;
    }
    void damagedOrForeignFilesAreRefused()
    {
        QFETCH(QString, hint);
        QFETCH(QByteArray, bytes);
        quillettest::RunningProgram p(quillettest::Start::Later);
        const QString data = hint == "Addr" ? "Addresses.cds" : hint == "Schd" ? "Schedules.cds" : "Notes.cds";
        const QString tran = hint == "Addr" ? "TranAddr.cds" : hint == "Schd" ? "TranSchd.cds" : "TranNote.cds";
        quillettest::writeTable(p.path("Addresses.cds"), layouts::contacts(), {{{"LastName", "A"}}});
        quillettest::writeTable(p.path("Schedules.cds"), layouts::appointments(), {{{"Date", "1"}}});
        quillettest::writeTable(p.path("Notes.cds"), layouts::notes(), {{{"NoteName", "N"}}});
        quillettest::writeTable(p.path(tran), layouts::notes(), {{{"NoteName", "previous"}}});
        const QByteArray before = fileBytes(p.path(data));
        const QByteArray tranBefore = fileBytes(p.path(tran));
        programblock::createWindows();
        Pemmo1->show();

        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived(hint, bytes);
        QCOMPARE(p.errors.size(), 1);
        QVERIFY(!Pemmo1->state().SKIP_FLG);
        QCOMPARE(fileBytes(p.path(data)), before);
        QCOMPARE(fileBytes(p.path(tran)), tranBefore);
        QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), 1);
        QCOMPARE(Pemmo1->store().ClientDataSet2->recordCount(), 1);
        QCOMPARE(Pemmo1->store().ClientDataSet3->recordCount(), 1);
    }

    void picturesAndUnknownHints()
    {
        quillettest::RunningProgram p;
        auto *image = Pemmo1->ui->Image5;
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Picture", QByteArray("broken"));
        QVERIFY(image->bitmap().isNull());
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Picture", pngBytes(Qt::green));
        QCOMPARE(image->bitmap().size(), QSize(4, 4));
        const QByteArray sent = tableFileBytes(layouts::transferContacts(), {{{"LastName", "X"}}});
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("addr", sent); // hints are case-sensitive
        QVERIFY(!QFile::exists(p.path("TranAddr.cds")));
        QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), 0);
        QVERIFY(p.errors.isEmpty());
    }

    // A receive runs to its end without the event loop: a command waiting in the queue
    // runs after it, and a stream that arrives meanwhile (here: from inside the merge)
    // waits until the first merge is done.
    void aReceiveRunsAloneAndLaterStreamsWait()
    {
        quillettest::RunningProgram p;
        quillet::SharePage *page = Pemmo1->sharePage();
        ClientDataSet *contacts = Pemmo1->store().ClientDataSet1;
        ClientDataSet *notes = Pemmo1->store().ClientDataSet3;

        bool commandRan = false;
        int contactsSeenByCommand = -1;
        QTimer::singleShot(0, [&] {
            commandRan = true;
            contactsSeenByCommand = contacts->recordCount();
        });

        const QByteArray noteSent = tableFileBytes(layouts::notes(), {{{"NoteName", "Later"}}});
        int notesWhileContactsMerged = -1;
        const ClientDataSet::Hook windowHook = contacts->afterPost;
        bool sent = false;
        contacts->afterPost = [&](ClientDataSet &ds) {
            if (windowHook)
                windowHook(ds);
            if (std::exchange(sent, true))
                return;
            page->TetheringAppProfile1ResourceReceived("Note", noteSent);
            notesWhileContactsMerged = notes->recordCount();
        };
        page->TetheringAppProfile1ResourceReceived(
            "Addr", tableFileBytes(layouts::transferContacts(),
                               {{{"LastName", "A"}, {"FirstName", "B"}, {"Phone1", "1"}}}));
        contacts->afterPost = windowHook;
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));

        QVERIFY(sent);
        QCOMPARE(notesWhileContactsMerged, 0); // the note waited for the contacts merge
        QCOMPARE(notes->recordCount(), 1);     // and was merged after it
        QCOMPARE(contacts->recordCount(), 1);
        QCOMPARE(Pemmo1->ui->TabControl1->currentWidget(), Pemmo1->ui->TabNotes);
        QVERIFY(!page->receiving());
        QVERIFY(!commandRan);
        QTRY_VERIFY(commandRan);
        QCOMPARE(contactsSeenByCommand, 1);
    }

    // Ports 0 and 65535 are taken; the mail page reads the port column as 16 bits unsigned.
    void portsFromZeroTo65535AreTaken()
    {
        quillettest::RunningProgram p;
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived(
            "EMail", accountText({"|##|", "Edge", "pop.edge", "65535", "", "", "", "smtp.edge", "0", "", "", ""}));
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
        auto t = openFile(p.path("EMailCfg.cds"));
        const int r = rowWhere(*t, 0, "Edge");
        QVERIFY(r >= 0);
        QCOMPARE(quint16(t->valueAt(r, 2).toInt() & 0xFFFF), quint16(65535));
        QCOMPARE(t->valueAt(r, 7).toInt(), 0);
    }

    // A received JPEG is kept as PNG (and so shown); a cut-short one is not taken.
    void receivedPicturesAreKeptAsPng()
    {
        quillettest::RunningProgram p;
        auto *image = Pemmo1->ui->Image5;
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Picture", jpeg.left(jpeg.size() / 2));
        QVERIFY(image->bitmap().isNull());
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("Picture", jpeg);
        QCOMPARE(image->bitmap().size(), QSize(800, 600));
        QImage back;
        QVERIFY(back.loadFromData(image->toPng(), "PNG"));
        QCOMPARE(back.size(), QSize(800, 600));
        QVERIFY(p.errors.isEmpty());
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
        QCOMPARE(Pemmo1->ui->Label29->text(),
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

    // A note that arrives while the user types a nameless new note is kept in the data
    // folder before the sender is told it arrived: closing the program does not lose it,
    // the next start adds it.
    void aHeldNoteOutlivesTheProgram()
    {
        quillettest::RunningProgram p;
        ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
        notes->append();
        notes->setValue(1, QVariant()); // no name: it cannot be saved yet
        notes->setValue(3, QStringLiteral("typed"));
        const QByteArray sent = tableFileBytes(layouts::notes(), {{{"NoteName", "Kept"}, {"Note", "from the peer"}}});
        QCOMPARE(Pemmo1->sharePage()->acceptResource("Note", sent), QString());
        QTRY_VERIFY(Pemmo1->ui->Label29->text().startsWith("Notes Data Received from PC on LAN: it will be added"));
        QCOMPARE(notes->recordCount(), 0);
        QCOMPARE(QDir(p.path("Received")).entryList(QDir::Files).size(), 1);
        QCOMPARE(Pemmo1->sharePage()->waitingBytes(), sent.size());

        programblock::destroyWindows(false); // the program ends with the note held
        programblock::createWindows();
        Pemmo1->show();
        QTRY_COMPARE(Pemmo1->store().ClientDataSet3->recordCount(), 1);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
        auto t = openFile(p.path("Notes.cds"));
        QCOMPARE(t->valueAt(rowWhere(*t, 1, "Kept"), 3).toString(), QStringLiteral("from the peer"));
        QCOMPARE(QDir(p.path("Received")).entryList(QDir::Files).size(), 0);
        QCOMPARE(Pemmo1->sharePage()->waitingBytes(), 0);
    }

    // What waits to be added is capped (sharing/maxWaitingBytes): beyond it a stream is
    // refused before it is acknowledged; once the waiting data is added there is room.
    void waitingDataIsCapped()
    {
        const QByteArray sent = tableFileBytes(layouts::notes(), {{{"NoteName", "N"}}});
        quillettest::RunningProgram p(quillettest::Start::Later);
        QFile ini(p.path("Quillet.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[sharing]\nloopbackOnly=true\nmaxWaitingBytes=%1\n")
                      .arg(2 * sent.size() + sent.size() / 2).toUtf8());
        ini.close();
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        programblock::createWindows();
        Pemmo1->show();
        quillet::SharePage *page = Pemmo1->sharePage();
        ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
        notes->append();
        notes->setValue(1, QVariant());

        QCOMPARE(page->acceptResource("Note", sent), QString());
        QCOMPARE(page->acceptResource("Note", sent), QString());
        const QString refused = page->acceptResource("Note", sent);
        QVERIFY2(refused.startsWith("The received data was refused: ") && refused.contains("waiting"),
                 qPrintable(refused));
        QCOMPARE(Pemmo1->ui->Label29->text(), refused);
        QCOMPARE(QDir(p.path("Received")).entryList(QDir::Files).size(), 2);

        notes->cancel();
        QTRY_COMPARE(page->waitingBytes(), 0);
        QCOMPARE(page->acceptResource("Note", sent), QString());
        QTRY_COMPARE(page->waitingBytes(), 0);
        QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join('\n')));
    }

    // What cannot be added is refused before the acknowledgement, with nothing kept and
    // no message box (that would run inside the network code).
    void badStreamsAreRefusedBeforeTheyAreKept_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("damaged file") << "Addr" << QByteArray("not a table");
        QTest::newRow("foreign columns") << "Note" << tableFileBytes(layouts::contacts(), {{{"LastName", "X"}}});
        QTest::newRow("short account") << "EMail" << accountText({"|##|", "Home"});
        QTest::newRow("bad picture") << "Picture" << QByteArray("\x89PNG\r\n\x1a\n");
        QTest::newRow("unknown name") << "Other" << QByteArray("x");
    }
    void badStreamsAreRefusedBeforeTheyAreKept()
    {
        QFETCH(QString, hint);
        QFETCH(QByteArray, data);
        quillettest::RunningProgram p;
        const QString refused = Pemmo1->sharePage()->acceptResource(hint, data);
        QVERIFY2(refused.startsWith("The received data was refused: "), qPrintable(refused));
        QCOMPARE(Pemmo1->ui->Label29->text(), refused);
        QVERIFY(!QDir(p.path("Received")).exists() || QDir(p.path("Received")).isEmpty());
        QTest::qWait(50);
        QVERIFY(p.errors.isEmpty());
        QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), 0);
    }

    void accountsMergeByName()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("EMailCfg.cds"), layouts::accounts(),
                                {{{"AccountName", "Home"}, {"POPServer", "pop.local"},
                                  {"POPPort", 110}, {"SMTPServer", "smtp.local"},
                                  {"EMailAddress", "me@home"}}});
        programblock::createWindows();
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
        QCOMPARE(quillet::passwordStore().read(quillet::passwordKey("Home", quillet::PasswordKind::Pop)),
                 QStringLiteral("secret"));
        QVERIFY(t->valueAt(h, 4).toString().isEmpty()); // no password in the file
        QCOMPARE(t->valueAt(rowWhere(*t, 0, "Work"), 8).toString(), QStringLiteral("None"));
        QCOMPARE(Pemmo1->ui->Label34->text(), QStringLiteral("EMail Account - Work Added to Quillet"));
        QCOMPARE(Pemmo1->ui->CMBEMAIL->count(), 2);
    }

    void badAccountTextsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("short") << accountText({"|##|", "Home", "pop"});
        QTest::newRow("port not a number")
            << accountText({"|##|", "Home", "", "pop3", "", "", "", "", "", "", "", ""});
        QTest::newRow("port too large")
            << accountText({"|##|", "Home", "", "", "", "", "", "", "99999", "", "", ""});
        QTest::newRow("port 65536")
            << accountText({"|##|", "Home", "", "65536", "", "", "", "", "", "", "", ""});
        QTest::newRow("negative port")
            << accountText({"|##|", "Home", "", "-5", "", "", "", "", "", "", "", ""});
        QTest::newRow("blank account name")
            << accountText({"|##|", "   ", "pop.other", "110", "", "", "", "", "", "", "", ""});
        QTest::newRow("empty account name")
            << accountText({"|##|", "", "pop.other", "110", "", "", "", "", "", "", "", ""});
    }
    void badAccountTextsAreRefused()
    {
        QFETCH(QByteArray, bytes);
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("EMailCfg.cds"), layouts::accounts(),
                                {{{"AccountName", "Home"}, {"POPPort", 110}}});
        const QByteArray before = fileBytes(p.path("EMailCfg.cds"));
        programblock::createWindows();
        Pemmo1->sharePage()->TetheringAppProfile1ResourceReceived("EMail", bytes);
        QCOMPARE(p.errors.size(), 1);
        QCOMPARE(fileBytes(p.path("EMailCfg.cds")), before);
        QCOMPARE(Pemmo1->store().ClientDataSet4->recordCount(), 1);
        QCOMPARE(Pemmo1->store().ClientDataSet4->value(2).toInt(), 110);
    }
};

QTEST_MAIN(SharePageTest)
#include "tst_sharepage.moc"
