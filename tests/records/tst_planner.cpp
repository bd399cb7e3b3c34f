// The schedule page: appointments shown in the planner, and what the user does there
// written back to Schedules.cds.

#include "pemmo1.h"
#include "programblock.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"

#include "colorpanel.h"
#include "datetimetext.h"
#include "dayplanner.h"
#include "errordisplay.h"
#include "questions.h"
#include "samplecolors.h"
#include "selcolor.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QListWidget>
#include <QtTest>

#include "quillettest.h"
#include "realfaults.h"

using quillet::ClientDataSet;
using quillet::DateTimeText;
using quillet::DayPlanner;
using quillet::PlannerItem;

namespace {

// The day most tests use; with the UK locale set in initTestCase it is stored as the text
// "10/12/2016", day before month.
const QDate Day(2016, 12, 10);

// Builds a time on Day unless another date is given, so at(0, 0, Day.addDays(1)) is the midnight
// that closes Day.
QDateTime at(int h, int m, QDate d = Day)
{
    return QDateTime(d, QTime(h, m));
}

// One appointment row: texts as stored, Null where the QVariant is invalid.
struct Row {
    // The values go to columns 1 and 2 (the date, twice), 3 (begin), 4 (end), 5 (title) and 6
    // (text); an invalid QVariant is written as Null, while QString() is a valid empty value, and
    // the rebuild test shows the two read back differently.
    QVariant date, begin, end, title, text;
    // Colours for columns 7 to 10, in the order TitleColor, TitleFontColor, Color, FontColor, as
    // rebuildReadsTheColumns reads them back; an empty brace at this place in a Row initialiser
    // leaves all four invalid.
    QVariant colours[4];
};

// Replaces the schedule file with a new data set of the appointments layout holding the given
// rows, so the program reads them when it starts.
void writeSchedules(const QString &path, const QList<Row> &rows)
{
    ClientDataSet t;
    t.setFieldDefs(layouts::appointments());
    t.setFileName(path);
    t.createDataSet();
    for (const Row &r : rows) {
        t.append();
        // The date goes to both column 1 and column 2; column 0, the ID, is not set here, and the
        // tests find IDs 1, 2, 3 in append order.
        t.setValue(1, r.date);
        t.setValue(2, r.date);
        t.setValue(3, r.begin);
        t.setValue(4, r.end);
        t.setValue(5, r.title);
        t.setValue(6, r.text);
        // Column 7 + i, so colours[0] lands in column 7 and colours[3] in column 10.
        for (int i = 0; i < 4; ++i)
            t.setValue(7 + i, r.colours[i]);
        t.post();
    }
    // Saved once, after every row has been posted.
    t.saveToFile();
}

// The records of a file in ID order: column values as text.
QList<QStringList> recordsInFile(const QString &path)
{
    // A missing file gives an empty list, so callers can test "no file or no records" as one case.
    QList<QStringList> out;
    if (!QFile::exists(path))
        return out;
    ClientDataSet t;
    t.setFileName(path);
    t.open();
    // Sorting by ID makes records[0] the lowest ID, for example Dentist (ID 1) in startWithThree,
    // whatever the date order in the file.
    t.setIndexFieldNames(QStringLiteral("ID"));
    for (int row = 0; row < t.recordCount(); ++row) {
        QStringList cols;
        for (int c = 0; c < t.fieldCount(); ++c)
            cols << t.valueAt(row, c).toString();
        out << cols;
    }
    return out;
}

// Runs fn on the next modal window of type W.
template <class W> void whenModal(std::function<void(W *)> fn)
{
    // A zero timer fires at the next turn of an event loop, which is the loop a modal dialog runs,
    // so fn acts on the dialog while the call that opened it is still waiting. If the active modal
    // widget is not a W, or none is open, fn is not called and the timer is spent.
    QTimer::singleShot(0, [fn] {
        if (auto *w = qobject_cast<W *>(QApplication::activeModalWidget()))
            fn(w);
    });
}

} // namespace

// Each test gets its own program from init, may write Schedules.cds first, then calls start();
// cleanup drops the program after each test and each data row.
class PlannerTest : public QObject {
    Q_OBJECT
private slots:
    // Every expected date and time text below is in the English (UK) form dd/MM/yyyy and HH:mm:ss.
    void initTestCase() { DateTimeText::setLocale(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    void init()
    {
        // Start::Later runs nothing until start(), so a test can write Schedules.cds into the
        // program's folder before the planner reads it.
        m_program = std::make_unique<quillettest::RunningProgram>(quillettest::Start::Later);
        // Each test begins with no recorded questions and with Yes as the answer to any question.
        m_questions.clear();
        m_answer = QMessageBox::Yes;
    }
    void cleanup() { m_program.reset(); }

    void emptyFileKeepsTheSampleItem();
    void rebuildReadsTheColumns();
    void rebuildStopsAtABadRecord();
    void insertWritesTheRecord_data();
    void insertWritesTheRecord();
    void insertWithTheMouseAndDialog();
    void selectMakesTheRecordCurrent();
    void changeRewritesTheRecordWithOptionsColours();
    void resizeShowsTheNewTimes();
    void deleteHandleAsks_data();
    void deleteHandleAsks();
    void deletedRecordIsGoneAfterQuitting();
    void sampleItemTouchesNoRecord();
    void colourCommands_data();
    void colourCommands();
    void colourCommandWithoutItemShowsNoPicker();
    void daySelectShowsTheDayAtTen();
    void toolbarDeleteRemovesTheActiveAppointment_data();
    void toolbarDeleteRemovesTheActiveAppointment();
    void menuEntries();
    void rebuildsKeepTheShownDay();
    void pastMidnightEndsTheNextDay();
    void resizeAcrossMidnight();
    void failedInsertKeepsPlannerAndTableAgreed_data();
    void dayListShowsTheShownDay();
    void failedInsertKeepsPlannerAndTableAgreed();

private:
    // Paths lie in the running program's folder, so files written here are the ones the program
    // opens.
    QString file(const char *name) const { return m_program->path(QString::fromLatin1(name)); }
    void start()
    {
        quillet::ProgramHooks hooks;
        // Every question the program asks is recorded in m_questions and answered with m_answer,
        // so no message box appears and a test sets the answer before the question comes.
        hooks.questionAnswerer = [this](const QString &q) {
            m_questions << q;
            return m_answer;
        };
        m_program->start(hooks);
        Pemmo1->show();
        // ui and planner hold only from start() until the windows are destroyed; tests that
        // destroy the windows call start() again before using them.
        ui = Pemmo1->ui;
        planner = ui->Planner1;
    }
    // Three appointments written before start-up.
    void startWithThree()
    {
        // Appended in this order, the records get IDs 1 Dentist, 2 Lunch and 3 Call; only Dentist
        // has a text and no row has colours.
        writeSchedules(file("Schedules.cds"),
                       {{QStringLiteral("10/12/2016"), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"),
                         QStringLiteral("Dentist"), QStringLiteral("Bring the card"), {}},
                        {QStringLiteral("11/12/2016"), QStringLiteral("14:00:00"), QStringLiteral("15:00:00"),
                         QStringLiteral("Lunch"), {}, {}},
                        {QStringLiteral("10/12/2016"), QStringLiteral("11:00:00"), QStringLiteral("12:00:00"),
                         QStringLiteral("Call"), {}, {}}});
        start();
    }
    // Finds an item by its record ID, because item order follows the table's index and not the
    // IDs; gives nullptr when no item carries the tag, as after a delete.
    PlannerItem *itemTagged(int tag) const
    {
        for (int i = 0; i < planner->itemCount(); ++i)
            if (planner->item(i)->Tag == tag)
                return planner->item(i);
        return nullptr;
    }
    // The four Options edits get font colours base, base+1, base+2 and base+3; an insert or a move
    // stores these in columns 7 to 10, so with base 0xFF010200 the item's Color becomes
    // 0xFF010202.
    void setOptionsColours(quint32 base)
    {
        QLineEdit *edits[] = {ui->Edit36, ui->Edit37, ui->Edit38, ui->Edit39};
        for (int i = 0; i < 4; ++i)
            samplecolors::setFontColor(edits[i], base + quint32(i));
    }

    std::unique_ptr<quillettest::RunningProgram> m_program;
    QStringList m_questions;
    // Handed back for every question; the "closed" row of deleteHandleAsks sets it to
    // QMessageBox::NoButton.
    int m_answer = QMessageBox::Yes;
    Ui::TPemmo1 *ui = nullptr;
    DayPlanner *planner = nullptr;
};

void PlannerTest::emptyFileKeepsTheSampleItem()
{
    // No schedule file is written, so the planner has nothing to load and keeps its sample item,
    // tag 0.
    start();
    QCOMPARE(planner->itemCount(), 1);
    QCOMPARE(planner->item(0)->Title, QStringLiteral("Sample Item"));
    QCOMPARE(planner->item(0)->Text, QStringLiteral("Notes"));
    QCOMPARE(planner->item(0)->Tag, 0);
    // With only the sample item the keyboard insert mode is SelectionDialog; once records are
    // loaded it is Selection, as the next test checks.
    QCOMPARE(planner->keyboardInsertMode(), DayPlanner::KeyboardInsertMode::SelectionDialog);
}

void PlannerTest::rebuildReadsTheColumns()
{
    writeSchedules(file("Schedules.cds"),
                   {{QStringLiteral("10/12/2016"), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"),
                     QStringLiteral("Full"), QStringLiteral("text"),
                     {qint64(0xFF112233u), qint64(0xFF445566u), qint64(0xFF778899u), qint64(0xFFAABBCCu)}},
                    {QStringLiteral("10/12/2016"), QStringLiteral("10:00:00"), {}, {}, {},
                     {qint64(0), {}, qint64(0), {}}},
                    {QStringLiteral("10/12/2016"), QStringLiteral("23:00:00"), QString(), QStringLiteral("Late"), {}, {}}});
    start();
    QCOMPARE(planner->itemCount(), 3);
    QCOMPARE(planner->displayDate(), Day); // opens on the first appointment
    // At four rows an hour, row 36 is 09:00 (9 × 4), the start of the first appointment; a day
    // click scrolls to row 40, 10:00.
    QCOMPARE(planner->viewRow(), 36);
    QCOMPARE(planner->keyboardInsertMode(), DayPlanner::KeyboardInsertMode::Selection);

    const PlannerItem *full = planner->item(0);
    // Tags are the record IDs, 1 for the first row written.
    QCOMPARE(full->Tag, 1);
    QCOMPARE(full->Title, QStringLiteral("Full"));
    QCOMPARE(full->Text, QStringLiteral("text"));
    QCOMPARE(full->StartTime, at(9, 0));
    QCOMPARE(full->EndTime, at(9, 30));
    // Columns 7 to 10 map to TitleColor, TitleFontColor, Color and FontColor in that order.
    QCOMPARE(full->TitleColor, 0xFF112233u);
    QCOMPARE(full->TitleFontColor, 0xFF445566u);
    QCOMPARE(full->Color, 0xFF778899u);
    QCOMPARE(full->FontColor, 0xFFAABBCCu);

    // Null and 0 leave a new item's values.
    const PlannerItem *bare = planner->item(1);
    // A default PlannerItem holds the values a new item has, to compare against.
    const PlannerItem fresh;
    QCOMPARE(bare->Tag, 2);
    QCOMPARE(bare->Title, QString());
    QCOMPARE(bare->StartTime, at(10, 0));
    // The invalid end of this row keeps the default EndTime, unlike the empty string of the third
    // row below.
    QCOMPARE(bare->EndTime, fresh.EndTime);
    QCOMPARE(bare->TitleColor, fresh.TitleColor);
    QCOMPARE(bare->TitleFontColor, fresh.TitleFontColor);
    QCOMPARE(bare->Color, fresh.Color);
    QCOMPARE(bare->FontColor, fresh.FontColor);

    // Stored without an end time: it ended at midnight, the close of its day.
    QCOMPARE(planner->item(2)->EndTime, at(0, 0, Day.addDays(1)));
    Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
    // One entry per record, three in all.
    QCOMPARE(ui->SharePageView->ui->TreeView2->topLevelItemCount(), 3);
}

void PlannerTest::rebuildStopsAtABadRecord()
{
    writeSchedules(file("Schedules.cds"),
                   {{QStringLiteral("10/12/2016"), QStringLiteral("09:00:00"), {}, QStringLiteral("a"), {}, {}},
                    {QStringLiteral("10/12/2016"), QStringLiteral("nonsense"), {}, QStringLiteral("b"), {}, {}},
                    {QStringLiteral("12/12/2016"), QStringLiteral("09:00:00"), {}, QStringLiteral("c"), {}, {}}});
    start();
    // Reading stops quietly: no error is reported.
    QVERIFY(m_program->errors.isEmpty());
    QCOMPARE(planner->itemCount(), 2); // a, then the item that failed; c is not shown
    QCOMPARE(planner->item(0)->Title, QStringLiteral("a"));
    // The record that failed still becomes an item, with a null start, and reading stops after it.
    QCOMPARE(planner->item(1)->StartTime, QDateTime());

    // A first record whose start does not convert leaves the planner without items.
    programblock::destroyWindows(false);
    writeSchedules(file("Schedules.cds"),
                   {{QStringLiteral("32/12/2016"), QStringLiteral("09:00:00"), {}, QStringLiteral("a"), {}, {}}});
    start();
    QCOMPARE(planner->itemCount(), 0);
}

void PlannerTest::insertWritesTheRecord_data()
{
    QTest::addColumn<QDateTime>("startTime");
    QTest::addColumn<QDateTime>("endTime");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("stored"); // Date, DispDate, BTime, ETime, title
    QTest::addColumn<QDateTime>("shownEnd");
    QTest::newRow("morning") << at(9, 0) << at(9, 30) << QStringLiteral("Dentist")
                             << QStringList{"10/12/2016", "10/12/2016", "09:00:00", "09:30:00", "Dentist"}
                             << at(9, 30);
    // An end at midnight is stored as an empty ETime and read back as midnight of the next day.
    QTest::newRow("ends at midnight") << at(23, 30) << at(0, 0, Day.addDays(1)) << QStringLiteral("Late")
                                      << QStringList{"10/12/2016", "10/12/2016", "23:30:00", "", "Late"}
                                      << at(0, 0, Day.addDays(1));
    // The stored and shown title is cut to 20 characters: "A title of more than" is 20 long.
    QTest::newRow("long title") << at(9, 0) << at(10, 0) << QStringLiteral("A title of more than twenty")
                                << QStringList{"10/12/2016", "10/12/2016", "09:00:00", "10:00:00", "A title of more than"}
                                << at(10, 0);
}

void PlannerTest::insertWritesTheRecord()
{
    QFETCH(QDateTime, startTime);
    QFETCH(QDateTime, endTime);
    QFETCH(QString, title);
    QFETCH(QStringList, stored);
    QFETCH(QDateTime, shownEnd);
    start();
    // With this base, columns 7 to 10 must read 0xFF010200 to 0xFF010203.
    setOptionsColours(0xFF010200u);
    planner->setDisplayDate(Day);

    // The record is written at once, so the file can be read straight after.
    planner->insertItem(startTime, endTime, title, QStringLiteral("Bring the card"));

    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    // The state's BEG_TIME and END_TIME take the stored texts, so END_TIME is empty for an end at
    // midnight.
    QCOMPARE(Pemmo1->state().BEG_TIME, stored[2]);
    QCOMPARE(Pemmo1->state().END_TIME, stored[3]);
    const auto records = recordsInFile(file("Schedules.cds")); // written at once
    QCOMPARE(records.size(), 1);
    const QStringList &r = records[0];
    // r[0] is the ID, so r.mid(1, 4) lines up Date, DispDate, BTime and ETime with stored[0..3].
    QCOMPARE(r.mid(1, 4), stored.mid(0, 4));
    QCOMPARE(r[5], stored[4]);
    QCOMPARE(r[6], QStringLiteral("Bring the card"));
    QCOMPARE(r.mid(7, 4), (QStringList{QString::number(0xFF010200u), QString::number(0xFF010201u),
                                       QString::number(0xFF010202u), QString::number(0xFF010203u)}));
    // Column 11 is filled on insert; only that it is not empty is checked.
    QVERIFY(!r[11].isEmpty());

    // Rebuilt from the table: the sample item is gone, the new item carries the record.
    QCOMPARE(planner->itemCount(), 1);
    PlannerItem *item = planner->item(0);
    QCOMPARE(item->Tag, r[0].toInt());
    QCOMPARE(item->Title, stored[4]);
    QCOMPARE(item->StartTime, startTime);
    QCOMPARE(item->EndTime, shownEnd);
    QCOMPARE(item->Color, 0xFF010202u);
    // After the rebuild the new item is the active one.
    QCOMPARE(planner->activeItem(), item);
    Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
    QCOMPARE(ui->SharePageView->ui->TreeView2->topLevelItemCount(), 1);
    // value(0) is the ID of the table's current record, so the inserted record is current.
    QCOMPARE(Pemmo1->store().ClientDataSet2->value(0).toInt(), item->Tag);
}

void PlannerTest::insertWithTheMouseAndDialog()
{
    start();
    planner->setDisplayDate(Day);
    // Row 32 is 08:00, which keeps rows 36 and 37 (09:00 to 09:30) in view for the mouse.
    planner->setViewRow(32);
    // The schedule tab must be current so the planner is shown and gets the mouse events.
    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
    // The dialog that the drag opens gets the title and is accepted.
    whenModal<QDialog>([](QDialog *d) {
        d->findChild<QLineEdit *>(QStringLiteral("TitleEdit"))->setText(QStringLiteral("Dentist"));
        d->accept();
    });
    QWidget *vp = planner->viewport();
    // Press on the 09:00 row, drag to the 09:15 row and release there: the span runs to the end of
    // row 37, so 09:00 to 09:30.
    QTest::mousePress(vp, Qt::LeftButton, {}, planner->rowRect(36).center());
    QTest::mouseMove(vp, planner->rowRect(37).center());
    QTest::mouseRelease(vp, Qt::LeftButton, {}, planner->rowRect(37).center());
    const auto records = recordsInFile(file("Schedules.cds"));
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].mid(1, 5), (QStringList{"10/12/2016", "10/12/2016", "09:00:00", "09:30:00", "Dentist"}));
    // Label11 shows start, title and end of the current appointment.
    QCOMPARE(ui->Label11->text(), QStringLiteral("10/12/2016 09:00:00 - Dentist - 10/12/2016 09:30:00"));
}

void PlannerTest::selectMakesTheRecordCurrent()
{
    startWithThree();
    // Index order is by the date text: 10/12 Dentist, 10/12 Call, 11/12 Lunch.
    QCOMPARE(planner->itemCount(), 3);
    // Lunch is tag 2 but comes third in the planner, after the two appointments on 10/12.
    PlannerItem *lunch = itemTagged(2);
    QVERIFY(lunch);
    planner->selectItem(lunch);
    // Selecting an item moves the table to its record.
    QCOMPARE(Pemmo1->store().ClientDataSet2->value(0).toInt(), 2);
    QCOMPARE(ui->Label11->text(), QStringLiteral("11/12/2016 14:00:00 - Lunch - 11/12/2016 15:00:00"));
    planner->selectItem(itemTagged(3));
    QCOMPARE(Pemmo1->store().ClientDataSet2->value(0).toInt(), 3);
}

void PlannerTest::changeRewritesTheRecordWithOptionsColours()
{
    startWithThree();
    PlannerItem *dentist = itemTagged(1);
    // The move below stores the Options colours, not this value.
    dentist->Color = 0xFF00FF00u; // coloured with the menu
    setOptionsColours(0xFF0A0B00u);
    Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
    const QString listBefore = ui->SharePageView->ui->TreeView2->topLevelItem(0)->text(0);

    // Three days on, 13/12/2016, from 16:00 to 17:15.
    planner->moveItem(dentist, at(16, 0, Day.addDays(3)), at(17, 15, Day.addDays(3)));

    QVERIFY(m_program->errors.isEmpty());
    // Record 0 is Dentist, ID 1.
    const QStringList r = recordsInFile(file("Schedules.cds"))[0];
    QCOMPARE(r.mid(1, 5), (QStringList{"13/12/2016", "13/12/2016", "16:00:00", "17:15:00", "Dentist"}));
    // Column 9 (Color) holds base + 2 from Options, not the item's 0xFF00FF00.
    QCOMPARE(r[9], QString::number(0xFF0A0B02u));
    QCOMPARE(ui->SharePageView->ui->TreeView2->topLevelItem(0)->text(0), listBefore); // not rebuilt
    QCOMPARE(planner->itemCount(), 3);                            // nor the planner

    // After the next rebuild the item is on its new day with the Options colours.
    Pemmo1->LoadPlanner();
    PlannerItem *moved = itemTagged(1);
    QCOMPARE(moved->StartTime, at(16, 0, Day.addDays(3)));
    QCOMPARE(moved->Color, 0xFF0A0B02u);
}

void PlannerTest::resizeShowsTheNewTimes()
{
    startWithThree();
    PlannerItem *dentist = itemTagged(1);
    planner->sizeItem(dentist, at(9, 0), at(10, 45));
    // After a resize the label shows the start time padded, then the new end with its date.
    QCOMPARE(ui->Label11->text(), QStringLiteral("09:00:00    - 10/12/2016 10:45:00"));
    // Column 4 is ETime.
    QCOMPARE(recordsInFile(file("Schedules.cds"))[0][4], QStringLiteral("10:45:00"));
}

void PlannerTest::deleteHandleAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("deleted");
    // Only Yes deletes; No and a closed box (NoButton) keep the record.
    QTest::newRow("Yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("No") << int(QMessageBox::No) << false;
    QTest::newRow("closed") << int(QMessageBox::NoButton) << false;
}

void PlannerTest::deleteHandleAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, deleted);
    startWithThree();
    m_answer = answer;
    // Lunch, tag 2, dated 11/12/2016; the question names its date twice.
    planner->deleteByUser(itemTagged(2));
    QCOMPARE(m_questions, QStringList{QStringLiteral("Do You want to Delete this Scheduled Event: 11/12/2016 - 11/12/2016?")});
    QCOMPARE(planner->itemCount(), deleted ? 2 : 3);
    // The table loses the record at once, but the file keeps all three until it is written.
    QCOMPARE(Pemmo1->store().ClientDataSet2->recordCount(), deleted ? 2 : 3);
    QCOMPARE(Pemmo1->store().ClientDataSet2->locate(QStringLiteral("ID"), {2}), !deleted);
    QCOMPARE(recordsInFile(file("Schedules.cds")).size(), 3); // the file is not written
    Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
    QCOMPARE(ui->SharePageView->ui->TreeView2->topLevelItemCount(), 3);            // nor the list rebuilt
}

void PlannerTest::deletedRecordIsGoneAfterQuitting()
{
    startWithThree();
    planner->deleteByUser(itemTagged(2));
    programblock::destroyWindows(true); // the program ends normally
    const auto records = recordsInFile(file("Schedules.cds"));
    // The normal end writes the table, so the file now lacks ID 2.
    QCOMPARE(records.size(), 2);
    for (const QStringList &r : records)
        QVERIFY(r[0] != QLatin1String("2"));
    start(); // cleanup destroys these windows
    QCOMPARE(planner->itemCount(), 2);
}

void PlannerTest::sampleItemTouchesNoRecord()
{
    // A file with no rows: the planner still shows its sample item, tag 0.
    writeSchedules(file("Schedules.cds"), {});
    start();
    PlannerItem *sample = planner->item(0);
    QCOMPARE(sample->Tag, 0);
    planner->selectItem(sample);
    planner->moveItem(sample, at(10, 0), at(11, 0));
    // Neither the select nor the move wrote a record for the sample item.
    QVERIFY(!QFile::exists(file("Schedules.cds")) || recordsInFile(file("Schedules.cds")).isEmpty());
    planner->deleteByUser(sample);
    QVERIFY(m_questions.isEmpty()); // no question, and the planner removes it
    QCOMPARE(planner->itemCount(), 0);
    QCOMPARE(Pemmo1->store().ClientDataSet2->recordCount(), 0);
    QVERIFY(m_program->errors.isEmpty());
}

void PlannerTest::colourCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("select");
    // Each menu entry sets the colour stored in column 7, 8, 9 or 10.
    QTest::newRow("title background") << "MenuItem6" << 7 << true;
    QTest::newRow("title font") << "MenuItem7" << 8 << true;
    QTest::newRow("background") << "MenuItem8" << 9 << true;
    QTest::newRow("font") << "MenuItem9" << 10 << true;
    // ExitBtn closes the picker without choosing.
    QTest::newRow("font, picker closed") << "MenuItem9" << 10 << false;
}

void PlannerTest::colourCommands()
{
    QFETCH(QString, command);
    QFETCH(int, column);
    QFETCH(bool, select);
    startWithThree();
    // Seeded so the test can see the picker start from this value and find it restored afterwards.
    Pemmo1->state().WKCOLOR = 0xFF223344u;
    PlannerItem *lunch = itemTagged(2);
    planner->selectItem(lunch);
    // A copy taken before the command, to check that the other three colours stay as they were.
    const PlannerItem before = *lunch;
    // The file's bytes before the command, to prove the command does not write the file.
    const QByteArray fileBefore = [&] {
        QFile f(file("Schedules.cds"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const quint32 picked = 0xFF405060u;

    bool skipWhileOpen = true;
    quint32 shownAtStart = 0;
    // Inside the picker: note the colour it shows and SKIP_FLG, choose picked, then press Select
    // or Exit.
    whenModal<TSelColor1>([&](TSelColor1 *w) {
        auto *panel = w->findChild<quillet::ColorPanel *>(QStringLiteral("ColorPanel1"));
        shownAtStart = panel->color();
        skipWhileOpen = Pemmo1->state().SKIP_FLG;
        panel->setColor(picked);
        w->findChild<QAbstractButton *>(QString::fromLatin1(select ? "SelectBtn" : "ExitBtn"))->click();
    });
    // Triggering the action opens the picker modally, and whenModal's timer fires inside it.
    Pemmo1->findChild<QMenu *>(QStringLiteral("PopupMenu3"))->findChild<QAction *>(command)->trigger();

    QCOMPARE(shownAtStart, 0xFF223344u); // the picker starts from WKCOLOR as it was
    QVERIFY(!skipWhileOpen);
    QVERIFY(!Pemmo1->state().SKIP_FLG);
    QVERIFY(!Pemmo1->state().CANCEL_FLG);
    QCOMPARE(Pemmo1->state().WKCOLOR, 0xFF223344u);
    // Member pointers in column order, so props[i] belongs to column 7 + i.
    const quint32 PlannerItem::*props[] = {&PlannerItem::TitleColor, &PlannerItem::TitleFontColor,
                                            &PlannerItem::Color, &PlannerItem::FontColor};
    for (int i = 0; i < 4; ++i) {
        // Only the chosen colour changes, and only after Select; for "title font", TitleFontColor
        // (column 8) becomes picked and the other three keep their values.
        const bool mine = select && 7 + i == column;
        QCOMPARE(lunch->*props[i], mine ? picked : before.*props[i]);
    }
    ClientDataSet *t = Pemmo1->store().ClientDataSet2;
    QVERIFY(t->locate(QStringLiteral("ID"), {2}));
    // Lunch had no colours, so after Exit its column is still Null.
    QCOMPARE(t->isNull(column), !select);
    if (select)
        QCOMPARE(quint32(t->value(column).toLongLong()), picked);
    QFile f(file("Schedules.cds"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), fileBefore); // not written
}

void PlannerTest::colourCommandWithoutItemShowsNoPicker()
{
    startWithThree();
    // No item is active after start-up.
    QVERIFY(!planner->activeItem());
    bool shown = false;
    whenModal<TSelColor1>([&](TSelColor1 *w) {
        shown = true;
        w->close();
    });
    Pemmo1->MenuItem6Click();
    // Without an active item the command opens no picker.
    QVERIFY(!shown);
    // The queued lambda holds shown by reference, so the timer has to fire while this test's
    // locals still exist.
    QCoreApplication::processEvents(); // let the timer pass
}

void PlannerTest::daySelectShowsTheDayAtTen()
{
    start();
    // Emitting clicked acts as the user clicking a day.
    emit ui->Calendar1->clicked(QDate(2017, 3, 4));
    QCOMPARE(planner->displayDate(), QDate(2017, 3, 4));
    // Row 40 is 10:00, at four rows an hour.
    QCOMPARE(planner->viewRow(), 40);
}

void PlannerTest::toolbarDeleteRemovesTheActiveAppointment_data()
{
    QTest::addColumn<int>("selectTag"); // -1: no item active
    QTest::addColumn<int>("recordsLeft");
    QTest::newRow("active appointment") << 3 << 2;
    QTest::newRow("nothing active") << -1 << 3;
    // Tag 0 here means deleting tags 1, 2 and 3 in turn.
    QTest::newRow("last appointment") << 0 << 0; // see below: all deleted one by one
}

void PlannerTest::toolbarDeleteRemovesTheActiveAppointment()
{
    QFETCH(int, selectTag);
    QFETCH(int, recordsLeft);
    startWithThree();
    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
    auto deleteWithYes = [&] {
        // The confirmation dialog's CornerButton1 is pressed; a dialog without it is left alone.
        whenModal<QDialog>([](QDialog *w) {
            if (auto *yes = w->findChild<QPushButton *>(QStringLiteral("CornerButton1")))
                yes->click();
        });
        ui->TDeleteBtn->click();
    };
    if (selectTag == 0) {
        for (int tag : {1, 2, 3}) {
            planner->selectItem(itemTagged(tag));
            deleteWithYes();
        }
    } else {
        if (selectTag > 0)
            planner->selectItem(itemTagged(selectTag));
        deleteWithYes();
    }
    QVERIFY(m_program->errors.isEmpty());
    // Unlike deleteByUser, the toolbar delete writes the file.
    QCOMPARE(recordsInFile(file("Schedules.cds")).size(), recordsLeft); // written
    QCOMPARE(planner->itemCount(), recordsLeft);
    Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
    // The list is rebuilt with it.
    QCOMPARE(ui->SharePageView->ui->TreeView2->topLevelItemCount(), recordsLeft);
    if (selectTag > 0)
        QVERIFY(!itemTagged(selectTag));
}

void PlannerTest::menuEntries()
{
    start();
    auto *menu = Pemmo1->findChild<QMenu *>(QStringLiteral("PopupMenu3"));
    QVERIFY(menu);
    // The planner uses PopupMenu3 as its context menu.
    QCOMPARE(planner->popupMenu(), menu);
    QStringList shown;
    // Hidden actions are left out and separators become "-".
    for (QAction *a : menu->actions())
        if (a->isVisible())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // Texts as they stand, trailing spaces included.
    QCOMPARE(shown, (QStringList{"Copy Selected Text", "Cut Selected Text ", "Paste Text ", "-",
                                 "Set Title Background Color", "Set Title Font Color",
                                 "Set Background Color", "Set Font Color", "Set Grid Background Color", "-"}));
    QAction *google = menu->findChild<QAction *>(QStringLiteral("mnuAddSchdfrGog"));
    // The mnuAddSchdfrGog entry is both hidden and disabled.
    QVERIFY(google && !google->isVisible() && !google->isEnabled());
}

// The planner opens on the first appointment; inserts and deletes afterwards leave it on
// the day the user went to (dates sort as text: 01/01/2017 comes before 10/12/2016), and
// the calendar always marks the planner's day.
void PlannerTest::rebuildsKeepTheShownDay()
{
    // As text "01/01/2017" sorts before "10/12/2016", so the planner opens on 1 January 2017
    // although Dentist is earlier.
    writeSchedules(file("Schedules.cds"),
                   {{QStringLiteral("10/12/2016"), QStringLiteral("09:00:00"), QStringLiteral("09:30:00"),
                     QStringLiteral("Dentist"), {}, {}},
                    {QStringLiteral("01/01/2017"), QStringLiteral("10:00:00"), QStringLiteral("11:00:00"),
                     QStringLiteral("New Year"), {}, {}}});
    start();
    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
    QCOMPARE(planner->displayDate(), QDate(2017, 1, 1));
    QCOMPARE(ui->Calendar1->selectedDate(), QDate(2017, 1, 1));

    const QDate day(2016, 12, 20);
    emit ui->Calendar1->clicked(day);
    // Inserted while the planner shows 20/12/2016.
    planner->insertItem(at(14, 0, day), at(15, 0, day), QStringLiteral("Party"), {});
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(planner->displayDate(), day);
    // Still row 40 from the day click: the rebuild after the insert does not scroll.
    QCOMPARE(planner->viewRow(), 40);
    QCOMPARE(ui->Calendar1->selectedDate(), day);
    // Party is the third record, ID 3.
    PlannerItem *party = itemTagged(3);
    QVERIFY(party);
    QVERIFY(!planner->itemRect(party).isNull()); // on the shown day

    planner->selectItem(party);
    whenModal<QDialog>([](QDialog *w) {
        if (auto *yes = w->findChild<QPushButton *>(QStringLiteral("CornerButton1")))
            yes->click();
    });
    ui->TDeleteBtn->click();
    // The delete reaches the file, leaving two records.
    QCOMPARE(recordsInFile(file("Schedules.cds")).size(), 2);
    QCOMPARE(planner->displayDate(), day);
    QCOMPARE(ui->Calendar1->selectedDate(), day);
}

// Only the end's time is stored: an end earlier than the start is on the next day, for
// drawing, the edit dialog and writing back.
void PlannerTest::pastMidnightEndsTheNextDay()
{
    // The end 01:00 is earlier than the start 23:00.
    writeSchedules(file("Schedules.cds"),
                   {{QStringLiteral("10/12/2016"), QStringLiteral("23:00:00"), QStringLiteral("01:00:00"),
                     QStringLiteral("Late show"), {}, {}}});
    start();
    PlannerItem *show = itemTagged(1);
    QCOMPARE(show->StartTime, at(23, 0));
    // The end is read as 01:00 on the next day.
    QCOMPARE(show->EndTime, at(1, 0, Day.addDays(1)));
    // 23:00 to midnight is one hour, four rows; on the start's day the rect stops at midnight, one
    // pixel short of four units.
    QCOMPARE(planner->itemRect(show).height(), 4 * DayPlanner::DisplayUnitSize - 1); // to midnight
    planner->setDisplayDate(Day.addDays(1));
    QVERIFY(!planner->itemRect(show).isNull()); // and on from midnight the next day

    // OK in the edit dialog without a change writes back what was there.
    whenModal<QDialog>([](QDialog *d) {
        // The dialog receives the end on the next day.
        QCOMPARE(d->findChild<QDateTimeEdit *>(QStringLiteral("EndEdit"))->dateTime(), at(1, 0, Day.addDays(1)));
        d->accept();
    });
    planner->editWithDialog(show);
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    const QStringList r = recordsInFile(file("Schedules.cds"))[0];
    // Written back as a time only, "01:00:00", as it was.
    QCOMPARE(r.mid(1, 4), (QStringList{"10/12/2016", "10/12/2016", "23:00:00", "01:00:00"}));
}

// Resizing with the mouse on the day after the start moves the end on that day.
void PlannerTest::resizeAcrossMidnight()
{
    writeSchedules(file("Schedules.cds"),
                   {{QStringLiteral("10/12/2016"), QStringLiteral("23:00:00"), QStringLiteral("01:00:00"),
                     QStringLiteral("Late show"), {}, {}}});
    start();
    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
    // Showing the next day from row 0, midnight, puts the show's 00:00 to 01:00 part at the top.
    planner->setDisplayDate(Day.addDays(1));
    planner->setViewRow(0);
    PlannerItem *show = itemTagged(1);
    const QRect r = planner->itemRect(show);
    QVERIFY(!r.isNull());
    QWidget *vp = planner->viewport();
    // One pixel above the item's bottom edge is the resize grip.
    const QPoint grip(r.center().x(), r.bottom() - 1);
    QTest::mousePress(vp, Qt::LeftButton, {}, grip);
    QTest::mouseMove(vp, planner->rowRect(7).center()); // 01:45 to 02:00
    QTest::mouseRelease(vp, Qt::LeftButton, {}, planner->rowRect(7).center());
    // The end moves to the end of row 7, 02:00 on the next day.
    QCOMPARE(show->EndTime, at(2, 0, Day.addDays(1)));
    // Columns 3 and 4: the begin is unchanged, the end is the new time.
    QCOMPARE(recordsInFile(file("Schedules.cds"))[0].mid(3, 2), (QStringList{"23:00:00", "02:00:00"}));
}

void PlannerTest::failedInsertKeepsPlannerAndTableAgreed_data()
{
    QTest::addColumn<bool>("fullDisk"); // else: the commit of the file fails
    QTest::newRow("full disk") << true;
    QTest::newRow("commit fails") << false;
}

// The file cannot be written: the error is shown, and the new item stays linked to its
// posted record (written with the next save).
void PlannerTest::failedInsertKeepsPlannerAndTableAgreed()
{
    QFETCH(bool, fullDisk);
    startWithThree();
    {
        // The file may keep its size (three records), not grow by a fourth; or it cannot
        // be replaced.
        const QString schedules = file("Schedules.cds");
        // The fault lasts only until the end of this block, so the save at the normal end can
        // succeed.
        quillettest::WriteFault fault(fullDisk ? quillettest::WriteFault::FullDisk : quillettest::WriteFault::Fixed,
                                      schedules, QFileInfo(schedules).size());
        // Fails with the reason when the fault cannot be set up.
        QVERIFY2(fault.isSet(), qPrintable(fault.why()));
        planner->insertItem(at(16, 0), at(17, 0), QStringLiteral("Tea"), {});
    }
    // Exactly one error is shown for the failed write.
    QCOMPARE(m_program->errors.size(), 1);
    ClientDataSet *t = Pemmo1->store().ClientDataSet2;
    // The table holds the posted fourth record, and the planner has an item for it.
    QCOMPARE(t->recordCount(), 4);
    QCOMPARE(planner->itemCount(), 4);
    for (int i = 0; i < planner->itemCount(); ++i) {
        const int tag = planner->item(i)->Tag;
        // Each item's tag finds a record, and that record's title (column 5) matches the item's.
        QVERIFY2(t->locate(QStringLiteral("ID"), {tag}), qPrintable(QString::number(tag)));
        QCOMPARE(t->text(5), planner->item(i)->Title);
    }
    // The file still holds only the three records from before.
    QCOMPARE(recordsInFile(file("Schedules.cds")).size(), 3);
    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
    programblock::destroyWindows(true); // the record reaches the file at the end
    QCOMPARE(recordsInFile(file("Schedules.cds")).size(), 4);
    // Reopens the program on the four-record file, as in deletedRecordIsGoneAfterQuitting.
    start();
}

// Below the calendar: the appointments of the day the planner shows, by time; a click
// selects one in the planner.
void PlannerTest::dayListShowsTheShownDay()
{
    startWithThree();
    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
    // The texts of the day list, top to bottom.
    auto entries = [this] {
        QStringList texts;
        for (int i = 0; i < ui->DayList->count(); ++i)
            texts << ui->DayList->item(i)->text();
        return texts;
    };
    QCOMPARE(planner->displayDate(), Day);
    // Only the appointments of 10/12, by time: Dentist at 09:00, Call at 11:00; Lunch on 11/12 is
    // absent.
    QCOMPARE(entries(), (QStringList{"09:00 Dentist", "11:00 Call"}));
    // Clicking the second entry, Call.
    QTest::mouseClick(ui->DayList->viewport(), Qt::LeftButton, {},
                      ui->DayList->visualItemRect(ui->DayList->item(1)).center());
    QCOMPARE(planner->activeItem(), itemTagged(3));
    // The table's current record follows the selection.
    QCOMPARE(Pemmo1->store().ClientDataSet2->value(0).toInt(), 3);

    emit ui->Calendar1->clicked(Day.addDays(1));
    // The day list follows the day clicked in the calendar.
    QCOMPARE(entries(), QStringList{"14:00 Lunch"});
    planner->insertItem(at(8, 0, Day.addDays(1)), at(9, 0, Day.addDays(1)), QStringLiteral("Walk"), {});
    // An insert on the shown day is listed by time, before Lunch.
    QCOMPARE(entries(), (QStringList{"08:00 Walk", "14:00 Lunch"}));
}

// QTEST_MAIN creates the application and runs each private slot as a test, the _data slots feeding
// their rows.
QTEST_MAIN(PlannerTest)
#include "tst_planner.moc"
