// The share page without the main window: Send builds the shown list's transfer file and
// hands it to the peer link, with the status texts the user sees.

#include "sharepagefixture.h"
#include "sharingtests.h"
#include "tablelayouts.h"

#include <QFile>
#include <QTreeWidget>
#include <QtTest>

using quillet::ClientDataSet;
using sharingtest::openFile;
using sharingtest::SharePageFixture;
using sharingtest::writeTable;

// Tests Send on a share page in a SharePageFixture. The fixture's own Label34 stands in for the
// main window's status line.
class SharePageTest : public QObject {
    Q_OBJECT
private slots:
    // A ticked record deleted since the list was built cannot go: Send says so.
    void aTickedRecordThatIsGoneIsReported()
    {
        SharePageFixture f;
        writeTable(f.path("Notes.cds"), layouts::notes(),
                   {{{"NoteName", "Keep"}}, {{"NoteName", "Gone"}}});
        f.start();
        f.show();
        f.ui()->TabControl3->setCurrentWidget(f.ui()->TabItem7);
        // The lists are built now, so both notes are in the list before one is deleted.
        f.page->buildPendingLists();
        ClientDataSet *notes = f.store.ClientDataSet3;
        QVERIFY(notes->locate("NoteName", {"Gone"}));
        notes->deleteRecord(); // the list is not rebuilt here
        // CHKALL ticks both entries, including the one for the deleted record.
        f.ui()->CHKALL->setChecked(true);
        f.page->SendBtnClick();
        QCOMPARE(f.ui()->Label29->text(), QStringLiteral("1 of the ticked records could not be sent: they are "
                                                     "no longer in the table."));
        // The fixture's Label34 repeats the share page's own status text.
        QCOMPARE(f.Label34.text(), f.ui()->Label29->text());
        auto t = openFile(f.path("TranNote.cds"));
        // The record that still exists is sent even though another ticked one failed.
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(t->valueAt(0, 1).toString(), QStringLiteral("Keep"));
    }

    void sendWritesStatusTextsAndUnticksAll_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("statusLine");
        // Page 0, 1 and 2 are the contacts, schedules and notes tabs. The contacts text is
        // compared exactly, double space included.
        QTest::newRow("contacts") << 0 << "Address Data Sent to PC on LAN or  Mobile Device";
        QTest::newRow("schedules") << 1 << "Schedule Info Sent to Mobile Device";
        QTest::newRow("notes") << 2 << "Sending Note Data to Mobile Device";
    }

    void sendWritesStatusTextsAndUnticksAll()
    {
        QFETCH(int, page);
        QFETCH(QString, statusLine);
        SharePageFixture f;
        // No tables are written, so Send runs with empty lists and still writes the page's
        // transfer file.
        f.start();
        f.show();
        f.ui()->TabControl3->setCurrentIndex(page);
        f.ui()->CHKALL->setChecked(true);
        f.page->SendBtnClick();
        QCOMPARE(f.ui()->Label29->text(), statusLine);
        QCOMPARE(f.Label34.text(), QStringLiteral("Data Sent to Mobile or Desktop Device on LAN."));
        QVERIFY(!f.ui()->CHKALL->isChecked());
        // files[] is indexed by the same page number as the tab.
        const char *files[] = {"TranAddr.cds", "TranSchd.cds", "TranNote.cds"};
        QVERIFY(QFile::exists(f.path(files[page])));
        QVERIFY(f.errors.isEmpty());
    }
};

QTEST_MAIN(SharePageTest)
#include "tst_sharepage.moc"
