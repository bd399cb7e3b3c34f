// Building transfer files from the ticked entries of the share lists.

#include "pemmo1.h"
#include "quillettest.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"

#include <QTreeWidget>
#include <QtTest>

using quillet::ClientDataSet;

namespace {

// Builds one record's column map from the three given values; a null QVariant for the phone leaves
// Phone1 Null, as the NoPhone row below needs.
QVariantMap contact(const QString &last, const QString &first, const QVariant &phone)
{
    return {{QStringLiteral("LastName"), last},
            {QStringLiteral("FirstName"), first},
            {QStringLiteral("Phone1"), phone}};
}

// Ticks every top-level item whose first-column text, once trimmed, starts with the given prefix,
// so one call can tick several rows: "Twin" ticks both twins, "Pad" matches "  Pad  ", and "Lee"
// matches "Lee - Ann".
void tick(QTreeWidget *list, const QString &startsWith)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0).trimmed().startsWith(startsWith))
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

// Returns false for any item that is Checked or PartiallyChecked; an empty list counts as all
// unticked.
bool allUnticked(QTreeWidget *list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) != Qt::Unchecked)
            return false;
    return true;
}

// The caller owns the returned dataset; the file is opened with whatever open() does on a missing
// path.
std::unique_ptr<ClientDataSet> openFile(const QString &path)
{
    auto t = std::make_unique<ClientDataSet>();
    t->setFileName(path);
    t->open();
    return t;
}

} // namespace

class TransferTest : public QObject {
    Q_OBJECT
private slots:
    // Every ticked contact goes once by its ID, whatever its texts: twins with the same
    // name and phone, no phone or first name, " - " in the name, padded blanks.
    void everyTickedContactIsSentOnce()
    {
        // Start::Later so the table file exists before the windows are created and read it.
        quillettest::RunningProgram p(quillettest::Start::Later);
        QVariantMap smith = contact("Smith", "John", "555");
        smith["MiddleName"] = "Q";
        smith["SndBrthCrd"] = true;
        QVariantMap twin2 = contact("Twin", "A", "1");
        twin2["City"] = "Second";
        // Seven records: the five prefixes below tick six of them (both twins), and only Zed stays
        // unticked.
        quillettest::writeTable(p.path("Addresses.cds"), layouts::contacts(),
                                {smith, contact("NoPhone", "Al", QVariant()), contact("Lee - Ann", "Kim", "1"),
                                 contact("Twin", "A", "1"), twin2, contact("  Pad  ", QString(), " 2 "),
                                 contact("Zed", "Unticked", "9")});
        programblock::createWindows();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        // One row per record, so the two twins with identical name and phone appear as two
        // separate rows.
        QCOMPARE(ui->TreeView1->topLevelItemCount(), 7);
        for (const char *name : {"Smith", "NoPhone", "Lee", "Twin", "Pad"})
            tick(ui->TreeView1, name);

        // The "Addr" key gives the file name TranAddr.cds in the data folder, as checked next.
        const QString path = Pemmo1->sharePage()->BuildTransferFile("Addr");
        Pemmo1->store().ClientDataSet7->close();
        QCOMPARE(path, p.path("TranAddr.cds"));
        auto t = openFile(path);
        QCOMPARE(t->fields(), layouts::transferContacts());
        QStringList sent;
        for (int r = 0; r < t->recordCount(); ++r)
            sent << t->valueAt(r, 1).toString() + "/" + t->valueAt(r, 7).toString();
        sent.sort();
        // Six entries, with each ticked record present once: the twins both appear, the padded
        // name keeps its blanks, and Zed is absent.
        QCOMPARE(sent, QStringList({"  Pad  /", "Lee - Ann/", "NoPhone/", "Smith/", "Twin/", "Twin/Second"}));
        const int s = sent.indexOf("Smith/");
        QVERIFY(s >= 0);
        for (int r = 0; r < t->recordCount(); ++r)
            if (t->valueAt(r, 1).toString() == "Smith") {
                // Column 3 carries the MiddleName set on Smith.
                QCOMPARE(t->valueAt(r, 3).toString(), QStringLiteral("Q"));
                QVERIFY(t->valueAt(r, 5).isNull()); // Null columns stay Null
            }
        // Building the file unticks every item in the list.
        QVERIFY(allUnticked(ui->TreeView1));
        QVERIFY(p.errors.isEmpty());
    }

    // A ticked record deleted since the list was built cannot go: Send says so.
    void aTickedRecordThatIsGoneIsReported()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("Notes.cds"), layouts::notes(),
                                {{{"NoteName", "Keep"}}, {{"NoteName", "Gone"}}});
        programblock::createWindows();
        Pemmo1->show();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        // Selects the page whose Send writes TranNote.cds, which is the file read back below.
        ui->TabControl3->setCurrentWidget(ui->TabItem7);
        Pemmo1->sharePage()->buildPendingLists();
        ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
        QVERIFY(notes->locate("NoteName", {"Gone"}));
        // The list still holds a row for Gone, so CHKALL ticks it and Send tries to send it.
        notes->deleteRecord(); // the list is not rebuilt here
        ui->CHKALL->setChecked(true);
        Pemmo1->sharePage()->SendBtnClick();
        // The count in the message is the one ticked record that was deleted.
        QCOMPARE(ui->Label29->text(), QStringLiteral("1 of the ticked records could not be sent: they are "
                                                     "no longer in the table."));
        QCOMPARE(ui->Label34->text(), ui->Label29->text());
        auto t = openFile(p.path("TranNote.cds"));
        // Only the surviving note is written; the missing record does not stop the rest.
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(t->valueAt(0, 1).toString(), QStringLiteral("Keep"));
    }

    void appointmentsAreFoundById()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        QList<QVariantMap> recs;
        // Three appointments that differ only in Date and DispDate, so the list can tell them
        // apart by ID alone, not by their texts.
        for (int i = 1; i <= 3; ++i)
            recs << QVariantMap{{"Date", "01/0" + QString::number(i) + "/2026"},
                                {"DispDate", "01/0" + QString::number(i) + "/2026"},
                                {"BTime", "9:00 AM"},
                                {"ETime", "10:00 AM"},
                                {"EventDescription", "Same"},
                                {"TitleBkClr", 4278190080LL}};
        quillettest::writeTable(p.path("Schedules.cds"), layouts::appointments(), recs);
        programblock::createWindows();
        Ui::TPemmo1 *ui = Pemmo1->ui;
        Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
        QCOMPARE(ui->TreeView2->topLevelItemCount(), 3);
        // Ticks the first and third rows, leaving the 01/02 appointment out.
        ui->TreeView2->topLevelItem(0)->setCheckState(0, Qt::Checked);
        ui->TreeView2->topLevelItem(2)->setCheckState(0, Qt::Checked);

        const QString path = Pemmo1->sharePage()->BuildTransferFile("Schd");
        Pemmo1->store().ClientDataSet8->close();
        auto t = openFile(path);
        QCOMPARE(t->fields(), layouts::appointments());
        QCOMPARE(t->recordCount(), 2);
        QStringList dates{t->valueAt(0, 1).toString(), t->valueAt(1, 1).toString()};
        dates.sort();
        QCOMPARE(dates, QStringList({"01/01/2026", "01/03/2026"}));
        // 4278190080 is above the 32-bit signed range; every record holds this value, so reading
        // row 0 shows the colour came through without being cut down.
        QCOMPARE(t->valueAt(0, 7).toLongLong(), 4278190080LL);
        QVERIFY(allUnticked(ui->TreeView2));
    }

    void nothingTickedGivesAnEmptyFileThatReplacesTheOldOne()
    {
        quillettest::RunningProgram p(quillettest::Start::Later);
        quillettest::writeTable(p.path("Notes.cds"), layouts::notes(),
                                {{{"NoteName", "Alpha"}, {"Note", "text"}}});
        // A stale transfer file with one record, which the next build must overwrite.
        quillettest::writeTable(p.path("TranNote.cds"), layouts::notes(),
                                {{{"NoteName", "Old"}}});
        programblock::createWindows();
        // Nothing is ticked yet, so the build writes an empty file with the notes layout instead
        // of keeping Old.
        auto path = Pemmo1->sharePage()->BuildTransferFile("Note");
        Pemmo1->store().ClientDataSet9->close();
        auto t = openFile(path);
        QCOMPARE(t->fields(), layouts::notes());
        QCOMPARE(t->recordCount(), 0);

        // A second build in the same run, now with Alpha ticked, writes exactly that note; column
        // 3 is its Note text.
        tick(Pemmo1->ui->TreeView3, "Alpha");
        path = Pemmo1->sharePage()->BuildTransferFile("Note");
        Pemmo1->store().ClientDataSet9->close();
        t = openFile(path);
        QCOMPARE(t->recordCount(), 1);
        QCOMPARE(t->valueAt(0, 3).toString(), QStringLiteral("text"));
    }

    void sendWritesStatusTextsAndUnticksAll_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("statusLine");
        // The double blank in this text is kept as it is in the expected status line.
        QTest::newRow("contacts") << 0 << "Address Data Sent to PC on LAN or  Mobile Device";
        QTest::newRow("schedules") << 1 << "Schedule Info Sent to Mobile Device";
        QTest::newRow("notes") << 2 << "Sending Note Data to Mobile Device";
    }
    void sendWritesStatusTextsAndUnticksAll()
    {
        QFETCH(int, page);
        QFETCH(QString, statusLine);
        // Start::Now with no tables written, so Send runs on an empty page and must still write
        // its file and set both status labels.
        quillettest::RunningProgram p;
        Ui::TPemmo1 *ui = Pemmo1->ui;
        ui->TabControl3->setCurrentIndex(page);
        ui->CHKALL->setChecked(true);
        Pemmo1->sharePage()->SendBtnClick();
        QCOMPARE(ui->Label29->text(), statusLine);
        QCOMPARE(ui->Label34->text(), QStringLiteral("Data Sent to Mobile or Desktop Device on LAN."));
        QVERIFY(!ui->CHKALL->isChecked());
        // Indexed by the page value, so rows 0, 1 and 2 of the data match contacts, schedules and
        // notes.
        const char *files[] = {"TranAddr.cds", "TranSchd.cds", "TranNote.cds"};
        QVERIFY(QFile::exists(p.path(files[page])));
        QVERIFY(p.errors.isEmpty());
    }
};

QTEST_MAIN(TransferTest)
#include "tst_transfer.moc"
