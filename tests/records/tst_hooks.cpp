// Record hooks of every table, with and without SKIP_FLG, and the share page lists.

#include "pemmo1.h"
#include "programblock.h"
#include "quillettest.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"

#include "datetimetext.h"
#include "errordisplay.h"
#include "imagecontrol.h"
#include "samplecolors.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using quillet::ClientDataSet;
using quillet::DataSetState;

class HooksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { quillet::DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void init() { m_program = std::make_unique<quillettest::RunningProgram>(); }
    void cleanup() { m_program.reset(); }

    void skipFlagMatrix_data();
    void skipFlagMatrix();
    void contactHooks();
    void letterNaming();
    void newNoteDoesNotInheritAPicture();
    void stampFormat();
    void requiredNameAfterHooks();
    void shareListEntries_data();
    void shareListEntries();
    void selectAllTicksActiveListOnly();

private:
    ClientDataSet *table(const QString &name) const { return Pemmo1->store().findChild<ClientDataSet *>(name); }
    std::unique_ptr<quillettest::RunningProgram> m_program;
};

void HooksTest::skipFlagMatrix_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("operation"); // "new" (append) or "post" (edit + post)
    QTest::addColumn<bool>("skip");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("written");
    struct Row {
        const char *table, *op;
        int column;
        bool writtenWhenSkipping;
    } rows[] = {
        {"ClientDataSet1", "new", 4, false},   // salutation
        {"ClientDataSet1", "post", 16, false}, // stamp
        {"ClientDataSet2", "new", 7, false},   // colours
        {"ClientDataSet2", "new", 10, false},
        {"ClientDataSet2", "post", 11, false}, // appointments are never stamped by a hook
        {"ClientDataSet3", "new", 1, false},   // "New Note"
        {"ClientDataSet3", "new", 8, false},
        {"ClientDataSet3", "post", 8, false},
        {"ClientDataSet4", "new", 2, true},    // port 110
        {"ClientDataSet4", "new", 8, true},    // "Simple Login"
        {"ClientDataSet4", "post", 11, true},  // stamp
        {"ClientDataSet10", "new", 1, true},   // letter name
        {"ClientDataSet10", "new", 16, true},  // started
        {"ClientDataSet10", "post", 15, true}, // DateCreated
    };
    for (const Row &r : rows) {
        for (bool skip : {false, true}) {
            const bool written = QLatin1String(r.table) == QLatin1String("ClientDataSet2") &&
                                         QLatin1String(r.op) == QLatin1String("post")
                                     ? false
                                     : (skip ? r.writtenWhenSkipping : true);
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 col %3 skip=%4")
                                         .arg(QLatin1String(r.table), QLatin1String(r.op))
                                         .arg(r.column)
                                         .arg(skip)))
                << QString::fromLatin1(r.table) << QString::fromLatin1(r.op) << skip << r.column << written;
        }
    }
}

void HooksTest::skipFlagMatrix()
{
    QFETCH(QString, table);
    QFETCH(QString, operation);
    QFETCH(bool, skip);
    QFETCH(int, column);
    QFETCH(bool, written);

    ClientDataSet *t = this->table(table);
    t->cancel();
    if (operation == QLatin1String("post")) {
        // A stored record; the column is emptied in an edit, then the hook runs on post.
        Pemmo1->state().SKIP_FLG = true;
        t->append();
        const int key = table == QLatin1String("ClientDataSet4") ? 0 : 1;
        t->setValue(key, QStringLiteral("01/02/2027"));
        t->post();
        t->edit();
        t->setValue(column, QVariant());
        Pemmo1->state().SKIP_FLG = skip;
        t->post();
    } else {
        Pemmo1->state().SKIP_FLG = skip;
        t->append();
    }
    QCOMPARE(!t->isNull(column), written);
}

void HooksTest::contactHooks()
{
    ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::green);
    Pemmo1->ui->ImageControl1->setBitmap(image);
    t->append();
    QVERIFY(Pemmo1->ui->ImageControl1->isEmpty()); // the new-record hook empties it
    QCOMPARE(Pemmo1->ui->CMBSALT->currentText(), QStringLiteral("Mr."));
    QVERIFY(!t->modified());
    Pemmo1->ui->ImageControl1->setBitmap(image); // the user opens a picture
    const int before = Pemmo1->state().WKCOUNTER;
    t->post();
    QVERIFY(!t->isNull(15)); // stored although the record had none before
    QImage stored;
    QVERIFY(stored.loadFromData(t->value(15).toByteArray(), "PNG"));
    QCOMPARE(stored.size(), QSize(4, 3));
    QCOMPARE(Pemmo1->state().WKCOUNTER, before + 1);
    QVERIFY(Pemmo1->state().ADDRESSUPD_FLG);
    // The after-post hook counts merges too.
    Pemmo1->state().SKIP_FLG = true;
    t->append();
    t->setValue(1, QStringLiteral("Merged"));
    t->post();
    QCOMPARE(Pemmo1->state().WKCOUNTER, before + 2);
    QVERIFY(t->isNull(16)); // not stamped while skipping
}

void HooksTest::newNoteDoesNotInheritAPicture()
{
    ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    notes->cancel();
    Pemmo1->state().SKIP_FLG = false;
    notes->append();
    QImage image(5, 5, QImage::Format_ARGB32);
    image.fill(Qt::yellow);
    Pemmo1->ui->Image1->setBitmap(image);
    notes->post();
    QVERIFY(!notes->isNull(7));
    notes->append(); // the picture control showed the other note's picture until now
    notes->setValue(1, QStringLiteral("Plain"));
    notes->post();
    QCOMPARE(notes->text(1), QStringLiteral("Plain"));
    QVERIFY(notes->isNull(7));
}

void HooksTest::letterNaming()
{
    ClientDataSet *letters = Pemmo1->store().ClientDataSet10;
    QCOMPARE(Pemmo1->state().WKCOUNTER, 1);
    letters->append();
    QCOMPARE(letters->text(1), QStringLiteral("New Letter1"));
    QCOMPARE(letters->text(2), QStringLiteral("New Letter 1 Description"));
    QCOMPARE(letters->text(7), QStringLiteral("Dear"));
    QCOMPARE(letters->text(14), QStringLiteral("Sincerely"));
    QCOMPARE(letters->text(5), QStringLiteral(","));
    QCOMPARE(letters->text(6), QStringLiteral("Lastname, Firstname"));
    letters->post();
    letters->append();
    QCOMPARE(letters->text(1), QStringLiteral("New Letter1")); // no contact posted between
    letters->post();

    ClientDataSet *contacts = Pemmo1->store().ClientDataSet1;
    contacts->append();
    contacts->setValue(1, QStringLiteral("Doe"));
    contacts->post();
    letters->append();
    QCOMPARE(letters->text(1), QStringLiteral("New Letter2"));
    // Started: the stamp read back as a moment, to the second.
    const QDateTime started = letters->value(16).toDateTime();
    QVERIFY(started.isValid());
    QVERIFY(qAbs(started.secsTo(QDateTime::currentDateTime())) < 5);
    QCOMPARE(started.time().msec(), 0);
}

void HooksTest::stampFormat()
{
    const QString stamp = quillet::DateTimeText::stamp();
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{4} \\d{1,2}:\\d{2}:\\d{2} (AM|PM)$"))
                 .match(stamp)
                 .hasMatch(),
             qPrintable(stamp));
    ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    notes->cancel();
    Pemmo1->state().SKIP_FLG = false;
    notes->append();
    QCOMPARE(notes->text(8).size(), stamp.size()); // fits and matches the clock's form
}

void HooksTest::requiredNameAfterHooks()
{
    ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    notes->cancel();
    Pemmo1->state().SKIP_FLG = false;
    notes->append();
    notes->setValue(1, QString());
    try {
        notes->post();
        QFAIL("post must fail");
    } catch (const quillet::DataSetError &e) {
        QCOMPARE(e.message(), QStringLiteral("Field 'NoteName' must have a value"));
    }
    QCOMPARE(notes->state(), DataSetState::Insert);
}

void HooksTest::shareListEntries_data()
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
    QTest::newRow("appointment no display date")
        << "ClientDataSet2" << QVariantMap{{"Date", "1/2/2027"}, {"BTime", "9"}, {"ETime", "10"}, {"EventDescription", "X"}}
        << "    - 9 - 10 - X";
    QTest::newRow("note") << "ClientDataSet3"
                          << QVariantMap{{"NoteName", "Idea"}, {"NoteDescription", "big"}, {"LastUpdated", "1/2/2027"}}
                          << "   Idea - big - 1/2/2027";
    QTest::newRow("note Null stamp") << "ClientDataSet3" << QVariantMap{{"NoteName", "Idea"}}
                                     << "   Idea -  - ";
}

void HooksTest::shareListEntries()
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
    const int id = t->value(0).toInt();
    QTreeWidget *list = table == QLatin1String("ClientDataSet1")   ? Pemmo1->ui->SharePageView->ui->TreeView1
                        : table == QLatin1String("ClientDataSet2") ? Pemmo1->ui->SharePageView->ui->TreeView2
                                                                   : Pemmo1->ui->SharePageView->ui->TreeView3;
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
    QCOMPARE(list->topLevelItem(0)->checkState(0), Qt::Unchecked);
    if (table == QLatin1String("ClientDataSet1")) {
        QCOMPARE(Pemmo1->ui->CMBADDR->count(), 1);
        QCOMPARE(Pemmo1->ui->CMBADDR->itemData(0).toInt(), id);
    }
}

void HooksTest::selectAllTicksActiveListOnly()
{
    Pemmo1->state().SKIP_FLG = true;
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
    ui->SharePageView->ui->TreeView2->topLevelItem(0)->setCheckState(0, Qt::Checked);
    ui->SharePageView->ui->TabControl3->setCurrentWidget(ui->SharePageView->ui->TabItem7);
    ui->SharePageView->ui->CHKALL->setChecked(true);
    QCOMPARE(ticked(ui->SharePageView->ui->TreeView3), 2);
    QCOMPARE(ticked(ui->SharePageView->ui->TreeView1), 0);
    QCOMPARE(ticked(ui->SharePageView->ui->TreeView2), 1);
    ui->SharePageView->ui->CHKALL->setChecked(false);
    QCOMPARE(ticked(ui->SharePageView->ui->TreeView1) + ticked(ui->SharePageView->ui->TreeView2) + ticked(ui->SharePageView->ui->TreeView3), 0);
}

QTEST_MAIN(HooksTest)
#include "tst_hooks.moc"
