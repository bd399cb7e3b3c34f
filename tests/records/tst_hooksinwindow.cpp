// The record hooks in the running program, where the window answers them with its own
// controls: the pictures shown, the first entries of its lists; and the share page lists
// the posted records build. The hooks themselves are checked on a bare Store in tst_hooks.

#include "pemmo1.h"
#include "quillettest.h"
#include "sharepageview.h"
#include "ui_TPemmo1.h"

#include "datetimetext.h"
#include "imagecontrol.h"

#include <QTreeWidget>
#include <QtTest>

using quillet::ClientDataSet;

// Each test starts the whole program anew through RunningProgram and reaches its window through
// Pemmo1. The tests drive the tables directly and check the window's controls and lists.
class HooksInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // A fresh program per test keeps records posted in one test out of the lists checked in the
    // next.
    void init() { m_program = std::make_unique<quillettest::RunningProgram>(); }
    void cleanup() { m_program.reset(); }

    void contactPictureAndSalutation();
    void newNoteDoesNotInheritAPicture();
    void letterStartsWithTheListsFirstEntries();
    void shareListEntries_data();
    void shareListEntries();
    void selectAllTicksActiveListOnly();

private:
    ClientDataSet *table(const QString &name) const { return Pemmo1->store().findChild<ClientDataSet *>(name); }
    std::unique_ptr<quillettest::RunningProgram> m_program;
};

void HooksInWindowTest::contactPictureAndSalutation()
{
    ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::green);
    // A picture is shown before the append, so the hook's clearing can be seen.
    Pemmo1->ui->ImageControl1->setBitmap(image);
    t->append();
    QVERIFY(Pemmo1->ui->ImageControl1->isEmpty()); // the new-record hook empties it
    // The salutation list's first entry is both shown and written into the record.
    QCOMPARE(Pemmo1->ui->CMBSALT->currentText(), QStringLiteral("Mr."));
    QCOMPARE(t->text(4), QStringLiteral("Mr."));
    // Defaults written by the hook do not count as the user's changes.
    QVERIFY(!t->modified());
    Pemmo1->ui->ImageControl1->setBitmap(image); // the user opens a picture
    const int before = Pemmo1->state().WKCOUNTER;
    t->post();
    QVERIFY(!t->isNull(15)); // stored although the record had none before
    QImage stored;
    // The picture is stored as PNG bytes, read back here with its 4 by 3 size.
    QVERIFY(stored.loadFromData(t->value(15).toByteArray(), "PNG"));
    QCOMPARE(stored.size(), QSize(4, 3));
    QCOMPARE(Pemmo1->state().WKCOUNTER, before + 1);
    QVERIFY(Pemmo1->state().ADDRESSUPD_FLG);
}

void HooksInWindowTest::newNoteDoesNotInheritAPicture()
{
    ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    // Cancel leaves nothing open in the table before the append. SKIP_FLG is off so every hook
    // runs.
    notes->cancel();
    Pemmo1->state().SKIP_FLG = false;
    notes->append();
    QImage image(5, 5, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    Pemmo1->ui->Image1->setBitmap(image);
    notes->post();
    QVERIFY(!notes->isNull(7));
    // The hook must blank Image1 here, or the post below would store the yellow picture with the
    // new note.
    notes->append(); // the picture control showed the other note's picture until now
    notes->setValue(1, QStringLiteral("Plain"));
    notes->post();
    QCOMPARE(notes->text(1), QStringLiteral("Plain"));
    QVERIFY(notes->isNull(7));
}

// The greeting, closing, punctuation and salutation format of a new letter are the first
// entries of the letters page's lists, which show them.
void HooksInWindowTest::letterStartsWithTheListsFirstEntries()
{
    ClientDataSet *letters = Pemmo1->store().ClientDataSet10;
    // The counter starts at 1, which names the first letter New Letter1.
    QCOMPARE(Pemmo1->state().WKCOUNTER, 1);
    letters->append();
    QCOMPARE(letters->text(1), QStringLiteral("New Letter1"));
    QCOMPARE(letters->text(7), QStringLiteral("Dear"));
    QCOMPARE(letters->text(14), QStringLiteral("Sincerely"));
    QCOMPARE(letters->text(5), QStringLiteral(","));
    QCOMPARE(letters->text(6), QStringLiteral("Lastname, Firstname"));
    // The letters page's lists show the same first entries the record took.
    QCOMPARE(Pemmo1->ui->LettersPageView->ui->CMBGRTCLN->currentText(), QStringLiteral("Dear"));
    QCOMPARE(Pemmo1->ui->LettersPageView->ui->CMBCLOSE->currentText(), QStringLiteral("Sincerely"));
    QCOMPARE(Pemmo1->ui->LettersPageView->ui->CMBSALPNC->currentText(), QStringLiteral(","));
    QCOMPARE(Pemmo1->ui->LettersPageView->ui->CMBSALTNFMT->currentText(), QStringLiteral("Lastname, Firstname"));
    letters->post();
}

void HooksInWindowTest::shareListEntries_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<QString>("text");
    const QVariant null;
    QTest::newRow("contact") << "ClientDataSet1"
                             << QVariantMap{{"LastName", "Smith"}, {"FirstName", "Ann"}, {"Phone1", "555-1234"}}
                             << "   Smith - Ann - 555-1234";
    QTest::newRow("contact empty phone") << "ClientDataSet1"
                                         << QVariantMap{{"LastName", "Smith"}, {"FirstName", "Ann"}, {"Phone1", ""}}
                                         << "   Smith - Ann -  ";
    QTest::newRow("contact Null phone") << "ClientDataSet1"
                                        << QVariantMap{{"LastName", "Smith"}, {"FirstName", "Ann"}}
                                        << "   Smith - Ann -  ";
    QTest::newRow("contact Null names") << "ClientDataSet1" << QVariantMap{{"Phone1", "555"}}
                                        << "    -  - 555";
    QTest::newRow("appointment") << "ClientDataSet2"
                                 << QVariantMap{{"Date", "1/2/2027"}, {"DispDate", "1/2/2027"}, {"BTime", "9:00:00 AM"},
                                                {"ETime", "10:00:00 AM"}, {"EventDescription", "Dentist"}}
                                 << "   1/2/2027 - 9:00:00 AM - 10:00:00 AM - Dentist";
    // Appointments show DispDate, not Date, so without it the first field is empty although Date
    // is set.
    QTest::newRow("appointment no display date")
        << "ClientDataSet2" << QVariantMap{{"Date", "1/2/2027"}, {"BTime", "9"}, {"ETime", "10"}, {"EventDescription", "X"}}
        << "    - 9 - 10 - X";
    QTest::newRow("note") << "ClientDataSet3"
                          << QVariantMap{{"NoteName", "Idea"}, {"NoteDescription", "big"}, {"LastUpdated", "1/2/2027"}}
                          << "   Idea - big - 1/2/2027";
    QTest::newRow("note Null stamp") << "ClientDataSet3" << QVariantMap{{"NoteName", "Idea"}}
                                     << "   Idea -  - ";
}

void HooksInWindowTest::shareListEntries()
{
    QFETCH(QString, table);
    QFETCH(QVariantMap, record);
    QFETCH(QString, text);
    ClientDataSet *t = this->table(table);
    t->cancel();
    Pemmo1->state().SKIP_FLG = true; // keep the hooks from adding defaults and stamps
    t->append();
    for (auto it = record.begin(); it != record.end(); ++it)
        t->setValue(it.key(), it.value());
    t->post();
    // The key the post left in column 0, which the list entry must carry as its user data.
    const int id = t->value(0).toInt();
    QTreeWidget *list = table == QLatin1String("ClientDataSet1")   ? Pemmo1->ui->SharePageView->ui->TreeView1
                        : table == QLatin1String("ClientDataSet2") ? Pemmo1->ui->SharePageView->ui->TreeView2
                                                                   : Pemmo1->ui->SharePageView->ui->TreeView3;
    // Each table fills its own list. The lists are built only on request because the share page is
    // not shown.
    if (table == QLatin1String("ClientDataSet1"))
        Pemmo1->LoadTreeView1();
    else if (table == QLatin1String("ClientDataSet2"))
        Pemmo1->LoadTreeView2();
    else
        Pemmo1->LoadTreeView3();
    Pemmo1->sharePage()->buildPendingLists(); // the lists are not shown
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), text);
    QCOMPARE(list->topLevelItem(0)->data(0, Qt::UserRole).toInt(), id);
    // New entries start unticked.
    QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    // A contact also fills CMBADDR, with its key as item data.
    if (table == QLatin1String("ClientDataSet1")) {
        QCOMPARE(Pemmo1->ui->CMBADDR->count(), 1);
        QCOMPARE(Pemmo1->ui->CMBADDR->itemData(0).toInt(), id);
    }
}

void HooksInWindowTest::selectAllTicksActiveListOnly()
{
    Pemmo1->state().SKIP_FLG = true;
    // Two records in each of the three tables, posted with SKIP_FLG so hooks add nothing.
    for (ClientDataSet *t : {Pemmo1->store().ClientDataSet1, Pemmo1->store().ClientDataSet2, Pemmo1->store().ClientDataSet3}) {
        t->cancel();
        for (int i = 0; i < 2; ++i) {
            t->append();
            t->setValue(1, QStringLiteral("n%1").arg(i));
            t->post();
        }
    }
    Pemmo1->LoadTreeView1();
    Pemmo1->LoadTreeView2();
    Pemmo1->LoadTreeView3();
    Pemmo1->sharePage()->buildPendingLists(); // the lists are not shown
    auto ticked = [](QTreeWidget *list) {
        int n = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            n += list->topLevelItem(i)->checkState(0) == Qt::Checked;
        return n;
    };
    Ui::TPemmo1 *ui = Pemmo1->ui;
    ui->SharePageView->ui->TabControl3->setCurrentWidget(ui->SharePageView->ui->TabItem5);
    // One appointment is ticked by hand on TabItem5 before moving to TabItem7.
    ui->SharePageView->ui->TreeView2->topLevelItem(0)->setCheckState(0, Qt::Checked);
    ui->SharePageView->ui->TabControl3->setCurrentWidget(ui->SharePageView->ui->TabItem7);
    ui->SharePageView->ui->CHKALL->setChecked(true);
    // Select All ticks only the list on the active tab, TreeView3, and leaves the hand-ticked
    // appointment.
    QCOMPARE(ticked(ui->SharePageView->ui->TreeView3), 2);
    QCOMPARE(ticked(ui->SharePageView->ui->TreeView1), 0);
    QCOMPARE(ticked(ui->SharePageView->ui->TreeView2), 1);
    ui->SharePageView->ui->CHKALL->setChecked(false);
    // Clearing Select All unticks every list, including the entry ticked by hand on another tab.
    QCOMPARE(ticked(ui->SharePageView->ui->TreeView1) + ticked(ui->SharePageView->ui->TreeView2) + ticked(ui->SharePageView->ui->TreeView3), 0);
}

QTEST_MAIN(HooksInWindowTest)
#include "tst_hooksinwindow.moc"
