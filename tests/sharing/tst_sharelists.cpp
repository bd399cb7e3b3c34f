// The share lists without the main window: built when they are shown, and the transfer
// files built from their ticked entries.

#include "sharelists.h"
#include "sharepagefixture.h"
#include "sharingtests.h"
#include "tablelayouts.h"

#include <QTreeWidget>
#include <QtTest>

using sharingtest::openFile;
using sharingtest::SharePageFixture;
using sharingtest::writeTable;

using quillet::ClientDataSet;

namespace {

// Builds one contact row from three named columns. The phone is a QVariant, so a null one leaves
// Phone1 Null and a padded string such as " 2 " keeps its blanks.
QVariantMap contact(const QString &last, const QString &first, const QVariant &phone)
{
    return {{QStringLiteral("LastName"), last},
            {QStringLiteral("FirstName"), first},
            {QStringLiteral("Phone1"), phone}};
}

// Ticks each top-level item whose first-column text, once trimmed, starts with the prefix. So
// "Twin" ticks both twins and "Lee" matches "Lee - Ann". Items that do not match keep their
// current state.
void tick(QTreeWidget *list, const QString &startsWith)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).trimmed().startsWith(startsWith))
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// Returns true only when no top-level item is checked or partly checked; an empty list also gives
// true.
bool allUnticked(QTreeWidget *list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) != Qt::Unchecked)
            return false;
    return true;
}

} // namespace

// Drives the share lists through a SharePageFixture, which has its own store and share page
// instead of the main window.
class ShareListsTest : public QObject {
    Q_OBJECT
private slots:
    // A rebuilt list that is hidden keeps no ticks and gets its items when it is shown;
    // a shown list is rebuilt at once.
    void aHiddenListIsBuiltWhenShown()
    {
        SharePageFixture f;
        // The table is written before start(), so the page finds two notes when it opens them.
        writeTable(f.path("Notes.cds"), layouts::notes(), {{{"NoteName", "Alpha"}}, {{"NoteName", "Beta"}}});
        f.start();
        QTreeWidget *notes = f.ui()->TreeView3;
        // Started but not shown, the notes list is still empty.
        QCOMPARE(notes->topLevelItemCount(), 0); // not shown yet
        f.ui()->TabControl3->setCurrentWidget(f.ui()->TabItem7);
        f.show();
        QCOMPARE(notes->topLevelItemCount(), 2);
        notes->topLevelItem(0)->setCheckState(0, Qt::Checked);

        // Switching to another tab hides the notes list, so the reload below only marks it as
        // waiting.
        f.ui()->TabControl3->setCurrentWidget(f.ui()->TabItem5);
        f.store.ClientDataSet3->append();
        // Column 1 is the note name; after post() the table holds three notes.
        f.store.ClientDataSet3->setValue(1, QStringLiteral("Gamma"));
        f.store.ClientDataSet3->post();
        f.page->lists().LoadTreeView3();
        // While hidden, the list keeps its two old items and drops the tick set on item 0.
        QCOMPARE(notes->topLevelItemCount(), 2); // hidden: waits
        QVERIFY(allUnticked(notes));
        f.ui()->TabControl3->setCurrentWidget(f.ui()->TabItem7);
        // Showing the tab builds the waiting list, with the new note last.
        QCOMPARE(notes->topLevelItemCount(), 3);
        QCOMPARE(notes->topLevelItem(2)->text(0).trimmed().left(5), QStringLiteral("Gamma"));

        f.page->lists().LoadTreeView3(); // shown: at once
        QCOMPARE(notes->topLevelItemCount(), 3);
        QVERIFY(f.errors.isEmpty());
    }

    // Every ticked contact goes once by its ID, whatever its texts: twins with the same
    // name and phone, no phone or first name, " - " in the name, padded blanks.
    void everyTickedContactIsSentOnce()
    {
        SharePageFixture f;
        QVariantMap smith = contact("Smith", "John", "555");
        smith["MiddleName"] = "Q";
        smith["SndBrthCrd"] = true;
        QVariantMap twin2 = contact("Twin", "A", "1");
        twin2["City"] = "Second";
        writeTable(f.path("Addresses.cds"), layouts::contacts(),
                   {smith, contact("NoPhone", "Al", QVariant()), contact("Lee - Ann", "Kim", "1"),
                    contact("Twin", "A", "1"), twin2, contact("  Pad  ", QString(), " 2 "),
                    contact("Zed", "Unticked", "9")});
        f.start();
        // buildPendingLists fills the list without showing it: all seven contacts, including the
        // unticked "Zed".
        f.page->lists().buildPendingLists(); // the list is not shown
        QCOMPARE(f.ui()->TreeView1->topLevelItemCount(), 7);
        // Five prefixes tick six contacts, since "Twin" matches both twins. Only "Zed" stays
        // unticked.
        for (const char *name : {"Smith", "NoPhone", "Lee", "Twin", "Pad"})
            tick(f.ui()->TreeView1, name);

        const QString path = f.page->lists().BuildTransferFile("Addr");
        // The transfer table is closed before its file is read back.
        f.store.ClientDataSet7->close();
        QCOMPARE(path, f.path("TranAddr.cds"));
        auto t = openFile(path);
        // The transfer file has the transferContacts layout, not the contacts layout of
        // Addresses.cds.
        QCOMPARE(t->fields(), layouts::transferContacts());
        QStringList sent;
        // Column 1 is paired with column 7 so the two twins can be told apart: only the second has
        // City "Second".
        for (int r = 0; r < t->recordCount(); ++r)
            sent << t->valueAt(r, 1).toString() + "/" + t->valueAt(r, 7).toString();
        sent.sort();
        // "  Pad  " keeps its blanks and sorts first because of its leading space.
        QCOMPARE(sent, QStringList({"  Pad  /", "Lee - Ann/", "NoPhone/", "Smith/", "Twin/", "Twin/Second"}));
        const int s = sent.indexOf("Smith/");
        QVERIFY(s >= 0);
        for (int r = 0; r < t->recordCount(); ++r)
            if (t->valueAt(r, 1).toString() == "Smith") {
                // Column 3 carries the middle name "Q" given only to Smith.
                QCOMPARE(t->valueAt(r, 3).toString(), QStringLiteral("Q"));
                QVERIFY(t->valueAt(r, 5).isNull()); // Null columns stay Null
            }
        // Building the transfer file clears every tick.
        QVERIFY(allUnticked(f.ui()->TreeView1));
        QVERIFY(f.errors.isEmpty());
    }


    // The three appointments differ only in their dates. Ticking rows 0 and 2 must send exactly
    // those two, so they cannot be picked by their shared texts. TitleBkClr 4278190080 is above
    // the 32-bit signed range and must come back as the same 64-bit number.
    void appointmentsAreFoundById()
    {
        SharePageFixture f;
        QList<QVariantMap> recs;
        for (int i = 1; i <= 3; ++i)
            recs << QVariantMap{{"Date", "01/0" + QString::number(i) + "/2026"},
                                {"DispDate", "01/0" + QString::number(i) + "/2026"},
                                {"BTime", "9:00 AM"},
                                {"ETime", "10:00 AM"},
                                {"EventDescription", "Same"},
                                {"TitleBkClr", 4278190080LL}};
        writeTable(f.path("Schedules.cds"), layouts::appointments(), recs);
        f.start();
        f.page->lists().buildPendingLists(); // the list is not shown
        QCOMPARE(f.ui()->TreeView2->topLevelItemCount(), 3);
        f.ui()->TreeView2->topLevelItem(0)->setCheckState(0, Qt::Checked);
        f.ui()->TreeView2->topLevelItem(2)->setCheckState(0, Qt::Checked);

        const QString path = f.page->lists().BuildTransferFile("Schd");
        f.store.ClientDataSet8->close();
        auto t = openFile(path);
        QCOMPARE(t->fields(), layouts::appointments());
        QCOMPARE(t->recordCount(), 2);
        // The dates are sorted because the test does not fix the order of records in the file.
        QStringList dates{t->valueAt(0, 1).toString(), t->valueAt(1, 1).toString()};
        dates.sort();
        QCOMPARE(dates, QStringList({"01/01/2026", "01/03/2026"}));
        // Every record has the same colour, so row 0 is enough to check column 7.
        QCOMPARE(t->valueAt(0, 7).toLongLong(), 4278190080LL);
        QVERIFY(allUnticked(f.ui()->TreeView2));
    }

    // An old TranNote.cds holding "Old" must be replaced, not appended to.
    void nothingTickedGivesAnEmptyFileThatReplacesTheOldOne()
    {
        SharePageFixture f;
        writeTable(f.path("Notes.cds"), layouts::notes(),
                   {{{"NoteName", "Alpha"}, {"Note", "text"}}});
        writeTable(f.path("TranNote.cds"), layouts::notes(),
                   {{{"NoteName", "Old"}}});
        f.start();
        auto path = f.page->lists().BuildTransferFile("Note");
        f.store.ClientDataSet9->close();
        auto t = openFile(path);
        QCOMPARE(t->fields(), layouts::notes());
        // With nothing ticked, the file keeps the notes layout but has zero records.
        QCOMPARE(t->recordCount(), 0);

        // After "Alpha" is ticked, the same build gives one record, with its Note text in column
        // 3.
        tick(f.ui()->TreeView3, "Alpha");
        path = f.page->lists().BuildTransferFile("Note");
        f.store.ClientDataSet9->close();
        t = openFile(path);
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(t->valueAt(0, 3).toString(), QStringLiteral("text"));
    }
};

QTEST_MAIN(ShareListsTest)
#include "tst_sharelists.moc"
