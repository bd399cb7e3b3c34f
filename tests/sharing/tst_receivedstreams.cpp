// What peers send, received by the share page without the main window: records and
// accounts merged into the tables, pictures held, damaged or foreign streams refused,
// streams kept until they are added and held while the user edits their table, with the
// status texts and lists the user sees.

#include "receivedstreams.h"
#include "sharepagefixture.h"
#include "sharingtests.h"
#include "tablefixtures.h"
#include "tablelayouts.h"

#include "imagecontrol.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using quillet::ClientDataSet;
using quillet::TransferKind;
using quillettest::pngBytes;
using quillettest::tableFileBytes;
using sharingtest::fileBytes;
using sharingtest::openFile;
using sharingtest::rowWhere;
using sharingtest::SharePageFixture;
using sharingtest::writeTable;

// Registers TransferKind with the Qt meta-type system, so kindsOf can turn the QVariant arguments
// the spy records back into the enum with value<TransferKind>().
Q_DECLARE_METATYPE(quillet::TransferKind)

namespace {

// Builds an account stream the way the share page receives it: a fixed three-byte prefix, then
// each line in UTF-8 followed by a newline. For example, {"a", "b"} becomes the prefix plus
// "a\nb\n". The tests pass twelve lines for a full account and fewer for a short one.
QByteArray accountText(const QStringList &lines)
{
    QByteArray out("\xEF\xBB\xBF");
    // Every line gets its own newline, the last one included, so an empty list yields only the
    // prefix.
    for (const QString &l : lines)
        out += l.toUtf8() + '\n';
    return out;
}

// The kinds the page said were received, in order.
QList<TransferKind> kindsOf(const QSignalSpy &spy)
{
    QList<TransferKind> kinds;
    // Each recorded emission is one argument list whose first entry is the kind. The result keeps
    // emission order and holds one entry per signal.
    for (const QList<QVariant> &args : spy)
        kinds << args.at(0).value<TransferKind>();
    return kinds;
}

} // namespace

// Each private slot is one QtTest case that builds its own SharePageFixture. The only case that
// needs state across a restart passes one folder to two fixtures.
class ReceivedStreamsTest : public QObject {
    Q_OBJECT
private slots:
    // Sent contacts are matched to local ones on last name, first name and phone: a matching row
    // is updated in place and any other row is appended. The local Smith row has fields the sender
    // leaves out, so the checks show which local values survive the merge.
    void contactsMergeByNameAndPhone()
    {
        SharePageFixture f;
        // The local table is written before the page starts, so the merge meets these rows as
        // existing ones. Smith carries a middle name, a set flag, a red picture and a local stamp.
        // Doe has no phone.
        writeTable(f.path("Addresses.cds"), layouts::contacts(),
                   {{{"LastName", "Smith"}, {"FirstName", "John"}, {"Phone1", "555"},
                     {"MiddleName", "Q"}, {"City", "Rome"}, {"SndBrthCrd", true},
                     {"Picture", pngBytes(Qt::red)}, {"LastUpdated", "local"}},
                    {{"LastName", "Doe"}, {"FirstName", "Jane"}}});
        f.start();
        // The spy is created after start, so it counts only the signals caused by the receive
        // below.
        QSignalSpy received(&f.page->streams(), &quillet::ReceivedStreams::recordsReceived);

        // The sender uses the transfer layout. Its Smith picture is not an image and its stamp
        // reads sender, so the test can tell whether each value is taken or left alone.
        const QByteArray sent = tableFileBytes(
            layouts::transferContacts(),
            {{{"LastName", "Smith"}, {"FirstName", "John"}, {"Phone1", "555"}, {"City", "Paris"},
              {"Picture", QByteArray("not a picture")}, {"LastUpdated", "sender"}},
             // Null phone: searched as empty text, matches no Null phone, so appended.
             {{"LastName", "Doe"}, {"FirstName", "Jane"}, {"Picture", pngBytes(Qt::blue)}}});
        // The "Addr" hint selects the contacts path. The raw stream is also kept as TranAddr.cds,
        // which the next check compares byte for byte.
        f.page->streams().TetheringAppProfile1ResourceReceived("Addr", sent);
        // errors collects the failures the page reports; joining them into the message shows what
        // went wrong if any arrive.
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        QCOMPARE(fileBytes(f.path("TranAddr.cds")), sent);

        // The saved file is reopened rather than the in-memory table, so the checks see what was
        // written.
        auto t = openFile(f.path("Addresses.cds"));
        // Smith was updated in place, and only the sent Doe added a row, beside the local Doe.
        QCOMPARE(t->recordCount(), 3);
        const int s = rowWhere(*t, 1, "Smith");
        QCOMPARE(t->valueAt(s, 7).toString(), QStringLiteral("Paris"));
        QCOMPARE(t->valueAt(s, 3).toString(), QStringLiteral("Q"));   // Null keeps local
        QCOMPARE(t->valueAt(s, 17).toBool(), true);                   // flags untouched
        // The sent bytes are not a picture, so the red local picture is kept rather than
        // overwritten.
        QCOMPARE(t->valueAt(s, 15).toByteArray(), pngBytes(Qt::red));      // unreadable: skipped
        // Contacts keep the stamp as sent, not a time of receipt.
        QCOMPARE(t->valueAt(s, 16).toString(), QStringLiteral("sender")); // hooks silenced
        // The blue picture must appear in exactly one row, the appended Doe: the local Doe had no
        // picture and Smith kept red.
        int withPicture = 0;
        for (int r = 0; r < t->recordCount(); ++r)
            withPicture += t->valueAt(r, 15).toByteArray() == pngBytes(Qt::blue);
        QCOMPARE(withPicture, 1);

        QVERIFY(!f.state.SKIP_FLG);
        QCOMPARE(f.ui()->Label29->text(),
                 QStringLiteral("Address Data Completely Received from Mobile Device or PC on LAN."));
        // The second label shows the same completion text as the status label.
        QCOMPARE(f.Label34.text(), f.ui()->Label29->text());
        // One signal is emitted per completed receive, carrying the kind that was merged.
        QCOMPARE(kindsOf(received), QList<TransferKind>{TransferKind::Contacts});
        QCOMPARE(f.reopened, 1); // through the window's opener
        f.page->buildPendingLists(); // the list is not shown
        // The tree holds one item per stored contact, three in all, matching the combo and the
        // in-memory table.
        QCOMPARE(f.ui()->TreeView1->topLevelItemCount(), 3);
        QCOMPARE(f.CMBADDR.count(), 3);
        QCOMPARE(f.store.ClientDataSet1->recordCount(), 3);
        QVERIFY(!f.store.ClientDataSet7->active());

        // The same file again: the Null-phone contact is appended once more.
        f.page->streams().TetheringAppProfile1ResourceReceived("Addr", sent);
        // Smith matches again and is updated, while the Null-phone Doe again matches nothing. Each
        // resend of this file therefore grows the table by exactly one row.
        QCOMPARE(openFile(f.path("Addresses.cds"))->recordCount(), 4);
    }

    // Appointments sharing date, start and end time update one record, and rows are applied in the
    // order sent, so the later row wins.
    void appointmentsWithTheSameKeyUpdateOneRecord()
    {
        SharePageFixture f;
        f.start();
        QSignalSpy received(&f.page->streams(), &quillet::ReceivedStreams::recordsReceived);
        // The first two rows share date and both times and differ only in Event; the third has
        // another date.
        const QByteArray sent = tableFileBytes(
            layouts::appointments(),
            {{{"Date", "02/02/2026"}, {"BTime", "9:00"}, {"ETime", "10:00"}, {"Event", "first"}},
             {{"Date", "02/02/2026"}, {"BTime", "9:00"}, {"ETime", "10:00"}, {"Event", "later"}},
             {{"Date", "03/02/2026"}, {"BTime", "9:00"}, {"ETime", "10:00"}}});
        f.page->streams().TetheringAppProfile1ResourceReceived("Schd", sent);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        auto t = openFile(f.path("Schedules.cds"));
        // Two records remain: the duplicate pair became one holding "later" from the second row.
        QCOMPARE(t->recordCount(), 2);
        QCOMPARE(t->valueAt(rowWhere(*t, 1, "02/02/2026"), 6).toString(), QStringLiteral("later"));
        QCOMPARE(kindsOf(received), QList<TransferKind>{TransferKind::Appointments});
        f.page->buildPendingLists(); // the list is not shown
        // One tree item per stored appointment.
        QCOMPARE(f.ui()->TreeView2->topLevelItemCount(), 2);
    }

    // Notes are matched by name. The existing note keeps fields the sender left Null, and its
    // LastUpdated becomes a stamp made at receipt, neither the local value nor the sent one.
    void notesGetTheReceiveTime()
    {
        SharePageFixture f;
        writeTable(f.path("Notes.cds"), layouts::notes(),
                   {{{"NoteName", "Shop"}, {"Note", "old"}, {"URL1", "keep"}, {"LastUpdated", "long ago"}}});
        f.start();
        const QByteArray sent = tableFileBytes(
            layouts::notes(),
            {{{"NoteName", "Shop"}, {"Note", "new"}, {"LastUpdated", "sender"}},
             {{"NoteName", "Other"}}});
        f.page->streams().TetheringAppProfile1ResourceReceived("Note", sent);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        auto t = openFile(f.path("Notes.cds"));
        QCOMPARE(t->recordCount(), 2);
        const int s = rowWhere(*t, 1, "Shop");
        QCOMPARE(t->valueAt(s, 3).toString(), QStringLiteral("new"));
        QCOMPARE(t->valueAt(s, 4).toString(), QStringLiteral("keep"));
        // Only that the stamp is new and not empty is checked, not its format.
        const QString stamp = t->valueAt(s, 8).toString();
        QVERIFY(stamp != "long ago" && stamp != "sender" && !stamp.isEmpty());
        QCOMPARE(f.ui()->Label29->text(),
                 QStringLiteral("Notes Data Completely Received from Mobile Device or PC on LAN."));
    }

    // A transfer file with no rows is still accepted. The data table is written out again even
    // though it was deleted just before, and the completion text appears.
    void emptyTransferFileStillRewritesTheTable()
    {
        SharePageFixture f;
        f.start();
        QFile::remove(f.path("Schedules.cds"));
        f.page->streams().TetheringAppProfile1ResourceReceived("Schd", tableFileBytes(layouts::appointments(), {}));
        QVERIFY(f.errors.isEmpty());
        QVERIFY(QFile::exists(f.path("Schedules.cds")));
        QCOMPARE(f.ui()->Label29->text(),
                 QStringLiteral("Schedule Data Completely Received from Mobile Device or PC on LAN."));
    }

    // Each row pairs a hint with bytes the page must refuse: unreadable, empty, a table of another
    // kind, a record that breaks a required field, or a file cut short.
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
        // Only the sending layout is loosened. Its second row has no date, so the receiver must
        // reject the whole file even though the first row is complete.
        auto loose = layouts::appointments(); // a sender that lets a record without date through
        loose[1].required = false;
        QTest::newRow("appointment without date")
            << "Schd" << tableFileBytes(loose, {{{"Date", "04/04/2026"}}, {{"BTime", "9:00"}}});
        QByteArray cut = tableFileBytes(layouts::transferContacts(), {{{"LastName", "Cut"}}});
        // Chopping a third off the end (for example, 300 bytes become 200) leaves a file that
        // stops partway through.
        cut.chop(cut.size() / 3);
        QTest::newRow("truncated") << "Addr" << cut;
    }
    void damagedOrForeignFilesAreRefused()
    {
        QFETCH(QString, hint);
        QFETCH(QByteArray, bytes);
        SharePageFixture f;
        // Maps the hint to the table it would merge into and to the transfer copy it would write.
        // Any hint other than Addr or Schd falls to notes.
        const QString data = hint == "Addr" ? "Addresses.cds" : hint == "Schd" ? "Schedules.cds" : "Notes.cds";
        const QString tran = hint == "Addr" ? "TranAddr.cds" : hint == "Schd" ? "TranSchd.cds" : "TranNote.cds";
        writeTable(f.path("Addresses.cds"), layouts::contacts(), {{{"LastName", "A"}}});
        writeTable(f.path("Schedules.cds"), layouts::appointments(), {{{"Date", "1"}}});
        writeTable(f.path("Notes.cds"), layouts::notes(), {{{"NoteName", "N"}}});
        // An earlier transfer copy exists, so the later check proves a refused stream does not
        // overwrite it. Its layout does not matter here.
        writeTable(f.path(tran), layouts::notes(), {{{"NoteName", "previous"}}});
        const QByteArray before = fileBytes(f.path(data));
        const QByteArray tranBefore = fileBytes(f.path(tran));
        f.start();
        // This time the page is shown, so the refusal happens with the page visible.
        f.show();

        f.page->streams().TetheringAppProfile1ResourceReceived(hint, bytes);
        // Exactly one error is reported per refused stream.
        QCOMPARE(f.errors.size(), 1);
        QVERIFY(!f.state.SKIP_FLG);
        // Neither the data table nor the earlier transfer copy changes by a single byte. Each
        // in-memory table keeps its one row, and nothing is reopened.
        QCOMPARE(fileBytes(f.path(data)), before);
        QCOMPARE(fileBytes(f.path(tran)), tranBefore);
        QCOMPARE(f.store.ClientDataSet1->recordCount(), 1);
        QCOMPARE(f.store.ClientDataSet2->recordCount(), 1);
        QCOMPARE(f.store.ClientDataSet3->recordCount(), 1);
        QCOMPARE(f.reopened, 0);
    }

    // A picture stream is decoded into Image5, and one that does not decode leaves it empty. Hints
    // are matched exactly, so "addr" is dropped without a file, a merge or an error.
    void picturesAndUnknownHints()
    {
        SharePageFixture f;
        f.start();
        auto *image = f.ui()->Image5;
        f.page->streams().TetheringAppProfile1ResourceReceived("Picture", QByteArray("broken"));
        QVERIFY(image->bitmap().isNull());
        f.page->streams().TetheringAppProfile1ResourceReceived("Picture", pngBytes(Qt::green));
        // The fixture's PNG is expected to decode to 4 by 4 pixels.
        QCOMPARE(image->bitmap().size(), QSize(4, 4));
        const QByteArray sent = tableFileBytes(layouts::transferContacts(), {{{"LastName", "X"}}});
        f.page->streams().TetheringAppProfile1ResourceReceived("addr", sent); // hints are case-sensitive
        QVERIFY(!QFile::exists(f.path("TranAddr.cds")));
        QCOMPARE(f.store.ClientDataSet1->recordCount(), 0);
        QVERIFY(f.errors.isEmpty());
    }

    // A receive runs to its end without the event loop: a command waiting in the queue
    // runs after it, and a stream that arrives meanwhile (here: from inside the merge)
    // waits until the first merge is done.
    void aReceiveRunsAloneAndLaterStreamsWait()
    {
        SharePageFixture f;
        f.start();
        quillet::SharePage *page = f.page.get();
        ClientDataSet *contacts = f.store.ClientDataSet1;
        ClientDataSet *notes = f.store.ClientDataSet3;
        QSignalSpy received(&page->streams(), &quillet::ReceivedStreams::recordsReceived);

        bool commandRan = false;
        int contactsSeenByCommand = -1;
        // A zero-delay single shot queues a command on the event loop; it can only run once
        // control returns there.
        QTimer::singleShot(0, [&] {
            commandRan = true;
            contactsSeenByCommand = contacts->recordCount();
        });

        const QByteArray noteSent = tableFileBytes(layouts::notes(), {{{"NoteName", "Later"}}});
        int notesWhileContactsMerged = -1;
        bool sent = false;
        // afterPost runs after each post to the contacts table. On the first call it feeds a note
        // stream from inside the contacts merge, and std::exchange makes sure this happens only
        // once.
        contacts->afterPost = [&](ClientDataSet &) {
            if (std::exchange(sent, true))
                return;
            page->streams().TetheringAppProfile1ResourceReceived("Note", noteSent);
            // Read right after the nested call returns: zero shows the note was queued, not merged
            // inside the contacts merge.
            notesWhileContactsMerged = notes->recordCount();
        };
        page->streams().TetheringAppProfile1ResourceReceived(
            "Addr", tableFileBytes(layouts::transferContacts(),
                                   {{{"LastName", "A"}, {"FirstName", "B"}, {"Phone1", "1"}}}));
        // Cleared so that later posts run no hook.
        contacts->afterPost = nullptr;
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));

        QVERIFY(sent);
        QCOMPARE(notesWhileContactsMerged, 0); // the note waited for the contacts merge
        QCOMPARE(notes->recordCount(), 1);     // and was merged after it
        QCOMPARE(contacts->recordCount(), 1);
        // The order shows the contacts merge completed before the note was merged.
        QCOMPARE(kindsOf(received), (QList<TransferKind>{TransferKind::Contacts, TransferKind::Notes}));
        QVERIFY(!page->streams().receiving());
        // The command has not run, because the whole receive, nested note included, finished
        // without returning to the event loop. QTRY_VERIFY then spins the loop until it runs, and
        // the command sees the merged contact.
        QVERIFY(!commandRan);
        QTRY_VERIFY(commandRan);
        QCOMPARE(contactsSeenByCommand, 1);
    }

    // Ports 0 and 65535 are taken; the mail page reads the port column as 16 bits unsigned.
    void portsFromZeroTo65535AreTaken()
    {
        SharePageFixture f;
        f.start();
        // The two ports in the twelve lines are 65535 and 0.
        f.page->streams().TetheringAppProfile1ResourceReceived(
            "EMail", accountText({"|##|", "Edge", "pop.edge", "65535", "", "", "", "smtp.edge", "0", "", "", ""}));
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        auto t = openFile(f.path("EMailCfg.cds"));
        const int r = rowWhere(*t, 0, "Edge");
        QVERIFY(r >= 0);
        // Only the low 16 bits are compared, so 65535 passes whether it is stored as 65535 or as
        // -1.
        QCOMPARE(quint16(t->valueAt(r, 2).toInt() & 0xFFFF), quint16(65535));
        QCOMPARE(t->valueAt(r, 7).toInt(), 0);
        // The second label names the account that was added.
        QCOMPARE(f.Label34.text(), QStringLiteral("EMail Account - Edge Added to Quillet"));
        // The memo shows the received text as sent, beginning with its first four lines.
        QVERIFY(f.ui()->Memo5->toPlainText().startsWith(QStringLiteral("|##|\nEdge\npop.edge\n65535")));
    }

    // A received JPEG is kept as PNG (and so shown); a cut-short one is not taken.
    void receivedPicturesAreKeptAsPng()
    {
        SharePageFixture f;
        f.start();
        auto *image = f.ui()->Image5;
        // An 800 by 600 picture is saved as JPEG into memory through a QBuffer.
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(Qt::darkYellow);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "JPEG");
        // With only half the bytes the decode fails and nothing is shown.
        f.page->streams().TetheringAppProfile1ResourceReceived("Picture", jpeg.left(jpeg.size() / 2));
        QVERIFY(image->bitmap().isNull());
        f.page->streams().TetheringAppProfile1ResourceReceived("Picture", jpeg);
        QCOMPARE(image->bitmap().size(), QSize(800, 600));
        QImage back;
        // Loading toPng() back as PNG proves the kept form is a PNG of the full size.
        QVERIFY(back.loadFromData(image->toPng(), "PNG"));
        QCOMPARE(back.size(), QSize(800, 600));
        QVERIFY(f.errors.isEmpty());
    }

    // A note that arrives while a nameless new note is being edited is held (the status
    // line says so) and merged once that edit ends; a note being edited that can be saved
    // is saved first.
    void aNoteIsHeldWhileTheNotesTableIsEdited()
    {
        SharePageFixture f;
        f.start();
        ClientDataSet *notes = f.store.ClientDataSet3;
        // A new, nameless note is left open in Insert, so it cannot be posted and any received
        // note must wait.
        notes->append();
        notes->setValue(1, QVariant()); // no name: it cannot be saved yet
        notes->setValue(3, QStringLiteral("typed so far"));
        f.page->streams().TetheringAppProfile1ResourceReceived(
            "Note", tableFileBytes(layouts::notes(), {{{"NoteName", "Peer"}, {"Note", "from the peer"}}}));
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        // The user's edit is untouched: still in Insert, with its text kept and nothing stored.
        QCOMPARE(notes->state(), quillet::DataSetState::Insert);
        QCOMPARE(notes->value(3).toString(), QStringLiteral("typed so far"));
        QCOMPARE(notes->recordCount(), 0);
        QCOMPARE(f.ui()->Label29->text(),
                 QStringLiteral("Notes Data Received from PC on LAN: it will be added when the note "
                                "being edited is saved or cancelled."));
        // A second note for the same table waits behind the first.
        f.page->streams().TetheringAppProfile1ResourceReceived("Note", tableFileBytes(layouts::notes(), {{{"NoteName", "Peer2"}}}));
        QCOMPARE(notes->recordCount(), 0);

        // Naming the note makes it postable. The post ends the edit, after which the two held
        // notes are added from the event loop, three rows in all.
        notes->setValue(1, QStringLiteral("Mine"));
        notes->post();
        QTRY_COMPARE(notes->recordCount(), 3);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        auto t = openFile(f.path("Notes.cds"));
        QCOMPARE(t->valueAt(rowWhere(*t, 1, "Mine"), 3).toString(), QStringLiteral("typed so far"));
        QCOMPARE(t->valueAt(rowWhere(*t, 1, "Peer"), 3).toString(), QStringLiteral("from the peer"));
        QVERIFY(rowWhere(*t, 1, "Peer2") >= 0);

        // Editing an existing, named note is different: the edit is saved first and the new note
        // is merged at once, giving four rows with "changed" in the file.
        notes->first();
        notes->edit();
        notes->setValue(3, QStringLiteral("changed"));
        f.page->streams().TetheringAppProfile1ResourceReceived("Note", tableFileBytes(layouts::notes(), {{{"NoteName", "Peer3"}}}));
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        auto t2 = openFile(f.path("Notes.cds"));
        QCOMPARE(t2->recordCount(), 4);
        QVERIFY(rowWhere(*t2, 3, "changed") >= 0);
    }

    // A note that arrives while the user types a nameless new note is kept in the data
    // folder before the sender is told it arrived: ending the program does not lose it,
    // the next start adds it.
    void aHeldNoteOutlivesTheProgram()
    {
        // One folder is passed to both fixtures, so the second start reads what the first one left
        // behind.
        QTemporaryDir folder;
        const QByteArray sent = tableFileBytes(layouts::notes(), {{{"NoteName", "Kept"}, {"Note", "from the peer"}}});
        {
            SharePageFixture f(folder.path());
            f.start();
            ClientDataSet *notes = f.store.ClientDataSet3;
            notes->append();
            notes->setValue(1, QVariant()); // no name: it cannot be saved yet
            notes->setValue(3, QStringLiteral("typed"));
            // acceptResource returns an empty string when it takes the stream and a refusal text
            // otherwise.
            QCOMPARE(f.page->streams().acceptResource("Note", sent), QString());
            QTRY_VERIFY(f.ui()->Label29->text().startsWith("Notes Data Received from PC on LAN: it will be added"));
            QCOMPARE(notes->recordCount(), 0);
            // The held stream is kept as one file under Received, and waitingBytes counts its
            // size.
            QCOMPARE(QDir(f.path("Received")).entryList(QDir::Files).size(), 1);
            QCOMPARE(f.page->streams().waitingBytes(), sent.size());
        } // the program ends with the note held, writing no table
        // A second fixture on the same folder plays the next start.
        SharePageFixture f(folder.path());
        f.start();
        // The held file is added on this activation. Afterwards Received is empty and nothing
        // waits.
        f.page->activateProfile(); // the next start's first activation
        QTRY_COMPARE(f.store.ClientDataSet3->recordCount(), 1);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
        auto t = openFile(f.path("Notes.cds"));
        QCOMPARE(t->valueAt(rowWhere(*t, 1, "Kept"), 3).toString(), QStringLiteral("from the peer"));
        QCOMPARE(QDir(f.path("Received")).entryList(QDir::Files).size(), 0);
        QCOMPARE(f.page->streams().waitingBytes(), 0);
    }

    // What waits to be added is capped (sharing/maxWaitingBytes): beyond it a stream is
    // refused before it is acknowledged; once the waiting data is added there is room.
    void waitingDataIsCapped()
    {
        const QByteArray sent = tableFileBytes(layouts::notes(), {{{"NoteName", "N"}}});
        SharePageFixture f;
        QFile ini(f.path("Quillet.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The cap is two and a half streams. With a 100-byte stream it is 250: two held streams
        // total 200 and fit, while a third would make 300 and is refused.
        ini.write(QStringLiteral("[sharing]\nloopbackOnly=true\nmaxWaitingBytes=%1\n")
                      .arg(2 * sent.size() + sent.size() / 2).toUtf8());
        ini.close();
        ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.start();
        f.page->activateProfile();
        quillet::SharePage *page = f.page.get();
        ClientDataSet *notes = f.store.ClientDataSet3;
        // A nameless note left in Insert makes every note stream wait.
        notes->append();
        notes->setValue(1, QVariant());

        QCOMPARE(page->streams().acceptResource("Note", sent), QString());
        QCOMPARE(page->streams().acceptResource("Note", sent), QString());
        // The third stream is refused with a text that mentions waiting. The same text appears in
        // the status label, and only two files are kept.
        const QString refused = page->streams().acceptResource("Note", sent);
        QVERIFY2(refused.startsWith("The received data was refused: ") && refused.contains("waiting"),
                 qPrintable(refused));
        QCOMPARE(f.ui()->Label29->text(), refused);
        QCOMPARE(QDir(f.path("Received")).entryList(QDir::Files).size(), 2);

        // Cancelling ends the edit, so the held streams are added and waitingBytes drops to zero.
        // A fourth stream is then accepted and, with no edit open, added as well.
        notes->cancel();
        QTRY_COMPARE(page->streams().waitingBytes(), 0);
        QCOMPARE(page->streams().acceptResource("Note", sent), QString());
        QTRY_COMPARE(page->streams().waitingBytes(), 0);
        QVERIFY2(f.errors.isEmpty(), qPrintable(f.errors.join('\n')));
    }

    // What cannot be added is refused before the acknowledgement, with nothing kept and
    // no message box (that would run inside the network code).
    void badStreamsAreRefusedBeforeTheyAreKept_data()
    {
        // Each row must be refused inside acceptResource before anything is kept: a damaged table,
        // a notes stream with contacts columns, an account of only two lines, bytes that are no
        // complete picture, and a name no path handles.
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
        SharePageFixture f;
        f.start();
        const QString refused = f.page->streams().acceptResource(hint, data);
        QVERIFY2(refused.startsWith("The received data was refused: "), qPrintable(refused));
        QCOMPARE(f.ui()->Label29->text(), refused);
        // Received is either never created or left empty.
        QVERIFY(!QDir(f.path("Received")).exists() || QDir(f.path("Received")).isEmpty());
        // A short wait lets queued work run, so an error reported later would still be caught.
        QTest::qWait(50);
        QVERIFY(f.errors.isEmpty());
        QCOMPARE(f.store.ClientDataSet1->recordCount(), 0);
    }

    // Each account text breaks one rule: too few lines, a port that is not a number, a port above
    // 65535 or below zero, or a name that is blank or empty.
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
        SharePageFixture f;
        // An existing Home account with POP port 110 must survive each refusal unchanged, both on
        // disk and in memory.
        writeTable(f.path("EMailCfg.cds"), layouts::accounts(), {{{"AccountName", "Home"}, {"POPPort", 110}}});
        const QByteArray before = fileBytes(f.path("EMailCfg.cds"));
        f.start();
        f.page->streams().TetheringAppProfile1ResourceReceived("EMail", bytes);
        // One error is reported, and neither the file nor the in-memory row changes.
        QCOMPARE(f.errors.size(), 1);
        QCOMPARE(fileBytes(f.path("EMailCfg.cds")), before);
        QCOMPARE(f.store.ClientDataSet4->recordCount(), 1);
        QCOMPARE(f.store.ClientDataSet4->value(2).toInt(), 110);
    }
};

QTEST_MAIN(ReceivedStreamsTest)
#include "tst_receivedstreams.moc"
