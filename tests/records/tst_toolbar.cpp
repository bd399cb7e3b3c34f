// The toolbar on each page, driven through the widgets as a user would.

#include "pemmo1.h"
#include "programblock.h"
#include "quillettest.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"

#include "errordisplay.h"
#include "imagecontrol.h"
#include "prntprmpt.h"
#include "ui_TPrntPrmpt1.h"
#include "contrast.h"
#include "samplecolors.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPageLayout>
#include <QPrinter>
#include <optional>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using quillet::ClientDataSet;
using quillet::DataSetState;

namespace {

// Returns -1 when the file does not exist, so a caller can tell "never written" from an empty
// table. Otherwise it opens a separate ClientDataSet on the file, which counts what was saved to
// disk rather than what the running program holds in memory.
int recordsInFile(const QString &path)
{
    if (!QFile::exists(path))
        return -1;
    ClientDataSet t;
    t.setFileName(path);
    t.open();
    return t.recordCount();
}

// Reads column 1 of every saved row and sorts the names, so comparisons do not depend on record
// order. Unlike recordsInFile, it does not check first that the file exists.
QStringList lastNamesInFile(const QString &path)
{
    ClientDataSet t;
    t.setFileName(path);
    t.open();
    QStringList names;
    for (int row = 0; row < t.recordCount(); ++row)
        names << t.valueAt(row, 1).toString();
    names.sort();
    return names;
}

// Answers the next question window: "Yes", "No", "close" (close box) or "escape".
void answerNextQuestion(const QString &how)
{
    // Every caller sets the handler up before the click that opens the question. "Yes" presses
    // CornerButton1, "No" presses CornerButton2, "escape" sends the Escape key, and any other
    // value closes the window as the close box would.
    quillettest::whenModal<QDialog>([how](QDialog *w) {
        if (how == QLatin1String("Yes"))
            w->findChild<QPushButton *>(QStringLiteral("CornerButton1"))->click();
        else if (how == QLatin1String("No"))
            w->findChild<QPushButton *>(QStringLiteral("CornerButton2"))->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
    });
}

// Focus is given first so the key clicks land where a user's typing would, including any handlers
// that depend on focus. After the call, focus stays in this edit.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

} // namespace

// Each test runs against a fresh RunningProgram made in init and dropped in cleanup, so no table,
// file or window state passes from one test to the next. The ui pointer reaches the main window's
// widgets through the global Pemmo1.
class ToolbarTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_program = std::make_unique<quillettest::RunningProgram>();
        // ui is read again on every init, after the program object exists, so it refers to the
        // window of this test's own run.
        ui = Pemmo1->ui;
    }
    // Dropping the program here means the next init starts from a new run.
    void cleanup() { m_program.reset(); }

    void addTypeSaveWritesAndLists();
    void addTypeNextPostsWithoutWriting();
    void shareListsShowTheContactsOfTheLastSave();
    void addThenDeleteDropsTheNewRecord();
    void refusedDeleteChangesNothing_data();
    void refusedDeleteChangesNothing();
    void deleteRemovesTheRecordAskedAbout();
    void deleteOnEmptyTableReportsTheEngineMessage();
    void saveInBrowseStateWithPicture();
    void pictureDoesNotFollowIntoOtherRecords();
    void notesPageStartsANewNoteOnEmptyTable();
    void captionsPerPage_data();
    void captionsPerPage();
    void emailPageKeepsTheWindowSize();
    void menuOpensAtItsButton();
    void printSetupIsKeptForThePrintJobs();
    void colourSampleCaptionStaysReadable_data();
    void colourSampleCaptionStaysReadable();
    void typingIsKeptAtClose_data();
    void typingIsKeptAtClose();
    void printOpensTheMatchingPage_data();
    void printOpensTheMatchingPage();

private:
    // Resolves a table file name under the directory of the current program run.
    QString file(const char *name) const { return m_program->path(QString::fromLatin1(name)); }
    // Leaves the new record unposted. The caller then chooses whether Save, Next, Delete or
    // closing the window comes next. The last name goes to Edit1 and the first name to Edit2.
    void addContact(const QString &last, const QString &first)
    {
        ui->TAddBtn->click();
        typeInto(ui->Edit1, last);
        typeInto(ui->Edit2, first);
    }

    // Owns the run; resetting it ends the program.
    std::unique_ptr<quillettest::RunningProgram> m_program;
    // Non-owning; it points into the window of the current run.
    Ui::TPemmo1 *ui = nullptr;
};

void ToolbarTest::addTypeSaveWritesAndLists()
{
    addContact(QStringLiteral("Smith"), QStringLiteral("Ann")); // focus stays in Edit2
    ui->TSaveBtn->click();
    QVERIFY(m_program->errors.isEmpty());
    QCOMPARE(lastNamesInFile(file("Addresses.cds")), QStringList{QStringLiteral("Smith")});
    // Builds the share page lists on demand while they are not shown, so their contents can be
    // checked without switching tabs.
    Pemmo1->sharePage()->buildPendingLists(); // the lists are not shown
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 1);
    // Each tree entry is the last name, then the first name, joined by " - " with the surrounding
    // spaces kept exactly.
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItem(0)->text(0), QStringLiteral("   Smith - Ann -  "));
    QCOMPARE(ui->CMBADDR->itemText(0), QStringLiteral("Smith"));
    ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    // Field 4 is filled on Save even though the test never typed into it.
    QCOMPARE(t->text(4), QStringLiteral("Mr.")); // default salutation
    QVERIFY(!t->text(16).isEmpty());             // stamped
    // After one added contact and one Save, this counter reads 2.
    QCOMPARE(Pemmo1->state().WKCOUNTER, 2);
}

void ToolbarTest::addTypeNextPostsWithoutWriting()
{
    addContact(QStringLiteral("First"), QStringLiteral("One"));
    ui->TSaveBtn->click();
    addContact(QStringLiteral("Second"), QStringLiteral("Two"));
    // Next posts the typed record to the in-memory table without writing the file: the table
    // returns to Browse with 2 records, while the file still holds 1.
    ui->TNextBtn->click();
    QCOMPARE(Pemmo1->store().ClientDataSet1->state(), DataSetState::Browse);
    QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), 2); // posted ...
    QCOMPARE(recordsInFile(file("Addresses.cds")), 1);  // ... but not written
    // Only Save writes both contacts to disk.
    ui->TSaveBtn->click();
    QCOMPARE(lastNamesInFile(file("Addresses.cds")),
             (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
}

// The share page's contact list and the return-address list show the contacts as they
// were at the last Save, also when they were hidden then and are shown later; a Save takes
// the ticks even from a hidden list.
void ToolbarTest::shareListsShowTheContactsOfTheLastSave()
{
    // Checked items get a " [x]" suffix, so tick states are compared together with the texts.
    auto entries = [this] {
        QStringList texts;
        for (int i = 0; i < ui->SharePageView->ui->TreeView1->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = ui->SharePageView->ui->TreeView1->topLevelItem(i);
            texts << item->text(0) + (item->checkState(0) == Qt::Checked ? QStringLiteral(" [x]") : QString());
        }
        return texts;
    };
    auto addresses = [this] {
        QStringList names;
        for (int i = 0; i < ui->CMBADDR->count(); ++i)
            names << ui->CMBADDR->itemText(i);
        return names;
    };
    // Needs three nested tab switches to reach the tree; the QVERIFY confirms the list is really
    // on screen.
    auto showSharePage = [this] {
        ui->TabControl1->setCurrentWidget(ui->TabOptions);
        ui->TabControl2->setCurrentWidget(ui->TabItem3);
        ui->SharePageView->ui->TabControl3->setCurrentWidget(ui->SharePageView->ui->TabItem5);
        QVERIFY(ui->SharePageView->ui->TreeView1->isVisible());
    };

    addContact(QStringLiteral("Smith"), QStringLiteral("Ann"));
    ui->TSaveBtn->click();
    showSharePage();
    QCOMPARE(entries(), QStringList{QStringLiteral("   Smith - Ann -  ")});
    // Smith is ticked here so the next Save can be seen clearing the tick.
    ui->SharePageView->ui->TreeView1->topLevelItem(0)->setCheckState(0, Qt::Checked);
    ui->TabControl2->setCurrentWidget(ui->TabItem1);
    QVERIFY(ui->CMBADDR->isVisible());
    QCOMPARE(addresses(), QStringList{QStringLiteral("Smith")});

    ui->TabControl1->setCurrentWidget(ui->TabAddress);
    addContact(QStringLiteral("Jones"), QStringLiteral("Bob"));
    ui->TSaveBtn->click();
    QVERIFY(m_program->errors.isEmpty());
    // After the second Save, every tick is cleared even though the share page was hidden at the
    // time.
    for (int i = 0; i < ui->SharePageView->ui->TreeView1->topLevelItemCount(); ++i)
        QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItem(i)->checkState(0), Qt::Unchecked);
    // an edit not yet posted stays out of the lists
    quillet::ClientDataSet *contacts = Pemmo1->store().ClientDataSet1;
    contacts->first();
    contacts->edit();
    // The edit is left unposted. The rebuilt list must still show the stored last names, with
    // "Unposted" nowhere in it.
    contacts->setValue(QStringLiteral("LastName"), QStringLiteral("Unposted"));
    Pemmo1->sharePage()->buildPendingLists();
    QCOMPARE(entries(), (QStringList{QStringLiteral("   Jones - Bob -  "), QStringLiteral("   Smith - Ann -  ")}));
    // Cancelling ends the edit before the visible rebuild, so both rebuilds must give the same two
    // entries.
    contacts->cancel();
    showSharePage();
    QCOMPARE(entries(), (QStringList{QStringLiteral("   Jones - Bob -  "), QStringLiteral("   Smith - Ann -  ")}));
    ui->TabControl2->setCurrentWidget(ui->TabItem1);
    QCOMPARE(addresses(), (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    // The return-address box selects its first entry after the rebuild.
    QCOMPARE(ui->CMBADDR->currentIndex(), 0);
}

void ToolbarTest::addThenDeleteDropsTheNewRecord()
{
    addContact(QStringLiteral("Keep"), QStringLiteral("K"));
    ui->TSaveBtn->click();
    addContact(QStringLiteral("Drop"), QStringLiteral("D"));
    // Delete is pressed while the new "Drop" record is still unposted, and the question is
    // answered Yes. Only the saved "Keep" record may remain, both in the file and in the list.
    answerNextQuestion(QStringLiteral("Yes"));
    ui->TDeleteBtn->click();
    QVERIFY(m_program->errors.isEmpty());
    QCOMPARE(lastNamesInFile(file("Addresses.cds")), QStringList{QStringLiteral("Keep")});
    Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 1);
    // The flag is clear again once the delete has finished.
    QVERIFY(!Pemmo1->state().CANCEL_FLG);
}

void ToolbarTest::refusedDeleteChangesNothing_data()
{
    // Each row refuses the question in a different way: the No button, the close box, or the
    // Escape key.
    QTest::addColumn<QString>("how");
    QTest::newRow("No") << "No";
    QTest::newRow("close box") << "close";
    QTest::newRow("Escape") << "escape";
}

void ToolbarTest::refusedDeleteChangesNothing()
{
    QFETCH(QString, how);
    addContact(QStringLiteral("Stay"), QStringLiteral("S"));
    ui->TSaveBtn->click();
    // Captures the file's bytes right after the Save. If the refused delete rewrites the file with
    // different content, the byte comparison fails.
    const QByteArray before = [this] {
        QFile f(file("Addresses.cds"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    answerNextQuestion(how);
    ui->TDeleteBtn->click();
    QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), 1);
    QFile f(file("Addresses.cds"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    // The refusal must not leave the flag set.
    QVERIFY(!Pemmo1->state().CANCEL_FLG); // reset after the refusal
}

void ToolbarTest::deleteRemovesTheRecordAskedAbout()
{
    addContact(QStringLiteral("Alpha"), QStringLiteral("A"));
    ui->TSaveBtn->click();
    addContact(QStringLiteral("Bravo"), QStringLiteral("B"));
    ui->TSaveBtn->click(); // the table is back on its first record, Alpha
    QCOMPARE(Pemmo1->store().ClientDataSet1->text(1), QStringLiteral("Alpha"));
    // While the question is open, something moves the table to another record.
    quillettest::whenModal<QDialog>([](QDialog *w) {
        Pemmo1->store().ClientDataSet1->last();
        w->findChild<QPushButton *>(QStringLiteral("CornerButton1"))->click();
    });
    ui->TDeleteBtn->click();
    QCOMPARE(lastNamesInFile(file("Addresses.cds")), QStringList{QStringLiteral("Bravo")});
}

void ToolbarTest::deleteOnEmptyTableReportsTheEngineMessage()
{
    // The Letters page uses ClientDataSet10, which is still empty here.
    ui->TabControl1->setCurrentWidget(ui->TabLetters);
    QVERIFY(Pemmo1->store().ClientDataSet10->isEmpty());
    answerNextQuestion(QStringLiteral("Yes"));
    ui->TDeleteBtn->click();
    // Deleting from the empty table is answered Yes. The engine's error text must be the only
    // entry collected, and no Letters.cds is created.
    QCOMPARE(m_program->errors, QStringList{QStringLiteral("Cannot perform this operation on an empty dataset")});
    QVERIFY(!QFile::exists(file("Letters.cds")));
}

void ToolbarTest::saveInBrowseStateWithPicture()
{
    addContact(QStringLiteral("Pic"), QStringLiteral("P"));
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ui->ImageControl1->setBitmap(image);
    ui->TSaveBtn->click();
    // The picture from the image control is stored in field 15 on the first Save.
    QVERIFY(!Pemmo1->store().ClientDataSet1->isNull(15));
    QCOMPARE(Pemmo1->store().ClientDataSet1->state(), DataSetState::Browse);
    // A second Save with the table already in Browse and a picture present must raise no error.
    // QVERIFY2 prints any collected errors if it fails.
    ui->TSaveBtn->click(); // browse state, a picture in the record
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
}

void ToolbarTest::pictureDoesNotFollowIntoOtherRecords()
{
    addContact(QStringLiteral("APic"), QStringLiteral("A"));
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ui->ImageControl1->setBitmap(image);
    // APic is saved with a blue picture. BNone is then added without one and must keep field 15
    // null, with the image control emptied for it.
    ui->TSaveBtn->click();
    addContact(QStringLiteral("BNone"), QStringLiteral("B"));
    ui->TSaveBtn->click();
    ClientDataSet *t = Pemmo1->store().ClientDataSet1;
    QVERIFY(t->locate(QStringLiteral("LastName"), {QStringLiteral("BNone")}));
    QVERIFY(t->isNull(15));
    QVERIFY(ui->ImageControl1->isEmpty());
    // Editing and saving the picture-less contact after showing the other keeps it so.
    t->first();
    // Moving to APic shows its picture, so the control is non-empty when the test moves on to
    // BNone.
    QVERIFY(!ui->ImageControl1->isEmpty());
    // From the first record, Next reaches BNone. Typing "M" into Edit3 edits it while the control
    // may still hold APic's picture, and the Save that follows must not copy that picture into
    // BNone.
    ui->TNextBtn->click();
    typeInto(ui->Edit3, QStringLiteral("M"));
    ui->TSaveBtn->click();
    QVERIFY(t->locate(QStringLiteral("LastName"), {QStringLiteral("BNone")}));
    QVERIFY(t->isNull(15));
}

void ToolbarTest::notesPageStartsANewNoteOnEmptyTable()
{
    ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    // The pending insert on the notes table is cancelled first so the table is empty and in Browse
    // when the page is opened.
    notes->cancel();
    QCOMPARE(notes->state(), DataSetState::Browse);
    ui->TabControl1->setCurrentWidget(ui->TabNotes);
    // Opening the Notes page on the empty table starts an insert with the default name "New Note".
    // Save writes that note, and the notes list then holds one entry.
    QCOMPARE(notes->state(), DataSetState::Insert);
    QCOMPARE(notes->text(1), QStringLiteral("New Note"));
    ui->TSaveBtn->click();
    QCOMPARE(recordsInFile(file("Notes.cds")), 1);
    Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
    QCOMPARE(ui->SharePageView->ui->TreeView3->topLevelItemCount(), 1);
}

void ToolbarTest::captionsPerPage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("visible");
    // Values of 0 or more are a fixed x position in pixels. The negative codes place Delete 4
    // pixels right of Menu or of Save, measured from those buttons' current geometry.
    QTest::addColumn<int>("deleteLeft"); // -1: right of Menu; -2: right of Save, however wide
    const QStringList normal = {"Add", "Edit", "Save", "Delete", "Prior", "Next"};
    const QStringList all = {"TAddBtn", "TEditBtn", "TSaveBtn", "TDeleteBtn", "TPreviousBtn",
                             "TNextBtn", "TPrntBtn", "TMenuBtn", "HelpBtn"};
    // On Schedule the six edit buttons keep their captions but are hidden. Only Delete, Print,
    // Menu, Help and Label11 are shown there.
    QTest::newRow("Schedule") << "TabSchedule" << normal
                              << QStringList{"TDeleteBtn", "TPrntBtn", "TMenuBtn", "HelpBtn", "Label11"} << -1;
    QTest::newRow("Notes") << "TabNotes" << normal << all << 184;
    QTest::newRow("Letters") << "TabLetters" << normal << all << 184;
    QTest::newRow("Options") << "TabOptions" << normal << all << 184;
    // The EMail page relabels the six buttons and adds the CMBEMAIL box.
    QTest::newRow("EMail") << "TabEMail"
                           << QStringList{"Setup", "Receive", "New", "Delete", "Reply", "Forward"}
                           << (all + QStringList{"CMBEMAIL"}) << -2;
    QTest::newRow("back to Contacts") << "TabAddress" << normal << all << 184;
}

void ToolbarTest::captionsPerPage()
{
    QFETCH(QString, page);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, visible);
    QFETCH(int, deleteLeft);
    // Go through the Schedule page first so every row also checks the way back.
    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
    ui->TabControl1->setCurrentWidget(Pemmo1->findChild<QWidget *>(page));

    const QStringList buttons = {"TAddBtn", "TEditBtn", "TSaveBtn", "TDeleteBtn", "TPreviousBtn", "TNextBtn"};
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(Pemmo1->findChild<QToolButton *>(buttons[i])->text(), captions[i]);
    const QStringList toolbar = {"TAddBtn", "TEditBtn", "TSaveBtn", "TDeleteBtn", "TPreviousBtn", "TNextBtn",
                                 "TPrntBtn", "TMenuBtn", "HelpBtn", "CMBEMAIL", "Label11"};
    for (const QString &name : toolbar) {
        auto *w = Pemmo1->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        // isVisibleTo checks each widget's own hidden state relative to the toolbar, so the result
        // does not depend on the window being on screen.
        QCOMPARE(w->isVisibleTo(ui->ToolBar1), visible.contains(name));
    }
    // Worked example: if Menu sits at x=100 with width 50, code -1 expects Delete at 100+50+4 =
    // 154.
    const int expectedLeft = deleteLeft >= 0   ? deleteLeft
                             : deleteLeft == -1 ? ui->TMenuBtn->x() + ui->TMenuBtn->width() + 4
                                                : ui->TSaveBtn->x() + ui->TSaveBtn->width() + 4;
    QCOMPARE(ui->TDeleteBtn->x(), expectedLeft);
    // The calendar is shown only on the Schedule page.
    QCOMPARE(ui->Calendar1->isVisibleTo(Pemmo1), page == QLatin1String("TabSchedule"));
    // The shown buttons stand side by side from the left: no gap where hidden ones are.
    int left = 4;
    for (const char *name : {"TAddBtn", "TEditBtn", "TSaveBtn", "TPreviousBtn", "TNextBtn", "TPrntBtn", "TMenuBtn"}) {
        auto *b = Pemmo1->findChild<QToolButton *>(QLatin1String(name));
        if (b->isHidden())
            continue;
        if (b == ui->TPreviousBtn && page != QLatin1String("TabSchedule"))
            left = ui->TDeleteBtn->x() + ui->TDeleteBtn->width() + 4;
        QCOMPARE(b->x(), left);
        left += b->width() + 4;
    }
    // The tooltip text, including the double space, is the same on every page.
    QCOMPARE(ui->TAddBtn->toolTip(), QStringLiteral("Add Address, Schedule or Note Record  by Tab."));
}

void ToolbarTest::emailPageKeepsTheWindowSize()
{
    const QSize size = Pemmo1->size();
    // Three round trips are made so that any growth per visit to the EMail page would add up and
    // show in the size comparison.
    for (int visit = 0; visit < 3; ++visit) {
        ui->TabControl1->setCurrentWidget(ui->TabEMail);
        ui->TabControl1->setCurrentWidget(ui->TabAddress);
    }
    QCOMPARE(Pemmo1->size(), size);
}

void ToolbarTest::menuOpensAtItsButton()
{
    // The window is moved away from the origin so that global and local coordinates differ, and
    // the position check cannot pass by chance.
    Pemmo1->move(300, 200);
    ui->TabControl1->setCurrentWidget(ui->TabSchedule);
    ui->TMenuBtn->click();
    auto *menu = Pemmo1->findChild<QMenu *>(QStringLiteral("PopupMenu3"));
    // QTRY_VERIFY waits for events, since the popup may not be visible right after the click.
    QTRY_VERIFY(menu->isVisible());
    // The menu's top-left corner must be at the button's bottom-left corner in screen coordinates.
    QCOMPARE(menu->pos(), ui->TMenuBtn->mapToGlobal(QPoint(0, ui->TMenuBtn->height())));
    menu->close();
}

// The page chosen with "Print Setup" is what the print jobs start from; a cancelled set-up
// keeps the one before.
void ToolbarTest::printSetupIsKeptForThePrintJobs()
{
    // One posted note gives the Notes print job something to print.
    ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    notes->append();
    notes->post(); // something to print
    // Each set-up replaces the page-setup chooser. A given orientation is applied and reported as
    // accepted; std::nullopt reports a cancelled dialog and changes nothing.
    auto setUp = [this](std::optional<QPageLayout::Orientation> choice) {
        Pemmo1->PageSetupChooser = [choice](QPrinter &printer) {
            if (choice)
                printer.setPageOrientation(*choice);
            return choice.has_value();
        };
        ui->PrntSetBtn->click();
    };
    // Holds the orientation the print job saw. It is reset before each print, so a job that never
    // reaches the chooser leaves it empty and the comparison fails.
    std::optional<QPageLayout::Orientation> printed;
    auto print = [&] {
        printed.reset();
        // The printer chooser records the page layout it was given, then returns false so nothing
        // is actually printed.
        programblock::windows().PrntPrmpt1->PrinterChooser = [&printed](QPrinter &printer) {
            printed = printer.pageLayout().orientation();
            return false; // the print dialog is cancelled
        };
        ui->TabControl1->setCurrentWidget(ui->TabNotes);
        ui->TPrntBtn->click(); // the print window on its notes page
        programblock::windows().PrntPrmpt1->ui->OKBtn->click();
        // The print window is hidden so the next Print click opens it again.
        programblock::windows().PrntPrmpt1->hide();
    };
    setUp(QPageLayout::Landscape);
    print();
    QCOMPARE(printed, std::optional(QPageLayout::Landscape));
    // The cancelled set-up must keep Landscape from the set-up before.
    setUp(std::nullopt);
    print();
    QCOMPARE(printed, std::optional(QPageLayout::Landscape));
    setUp(QPageLayout::Portrait);
    print();
    QCOMPARE(printed, std::optional(QPageLayout::Portrait));
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
}

void ToolbarTest::colourSampleCaptionStaysReadable_data()
{
    // Each value is 0xAARRGGBB with full alpha. The rows cover light text (white, pale yellow),
    // dark text (black) and a middle grey.
    QTest::addColumn<quint32>("colour");
    QTest::newRow("white") << 0xFFFFFFFFu;
    QTest::newRow("pale yellow") << 0xFFFFFFE0u;
    QTest::newRow("black") << 0xFF000000u;
    QTest::newRow("mid grey") << 0xFF808080u;
}

void ToolbarTest::colourSampleCaptionStaysReadable()
{
    QFETCH(quint32, colour);
    samplecolors::setFontColor(ui->Edit36, colour);
    // The font colour reads back exactly as set, and the palette's Text role holds it.
    QCOMPARE(samplecolors::fontColor(ui->Edit36), colour); // the colour chosen stays
    const QPalette p = ui->Edit36->palette();
    QCOMPARE(p.color(QPalette::Text), QColor::fromRgba(colour));
    // The background chosen for that text must reach at least the ReadableContrast ratio against
    // it.
    QVERIFY(quillet::contrastRatio(p.color(QPalette::Text), p.color(QPalette::Base)) >= quillet::ReadableContrast);
    // and the edit is drawn on that ground
    ui->Edit36->resize(200, ui->Edit36->height());
    const QImage shot = ui->Edit36->grab().toImage();
    QCOMPARE(QColor(shot.pixel(shot.width() - 6, shot.height() / 2)).rgb(), p.color(QPalette::Base).rgb());
}

void ToolbarTest::typingIsKeptAtClose_data()
{
    QTest::addColumn<QString>("what");
    // Each row leaves different typing unsaved: a change to a saved contact, a new unposted
    // contact, or a new note.
    QTest::newRow("contact being edited") << "contact";
    QTest::newRow("new contact") << "new contact";
    QTest::newRow("new note") << "note";
}

// Text typed and not saved when the window closes is written with the tables.
void ToolbarTest::typingIsKeptAtClose()
{
    QFETCH(QString, what);
    addContact(QStringLiteral("Smith"), QStringLiteral("Ann"));
    ui->TSaveBtn->click();
    if (what == QLatin1String("contact")) {
        // Edit2 already holds "Ann", and the key click adds to it, so the saved first name is
        // expected to be "Anne".
        typeInto(ui->Edit2, QStringLiteral("e"));
    } else if (what == QLatin1String("new contact")) {
        addContact(QStringLiteral("Jones"), QStringLiteral("Bo"));
    } else {
        ui->TabControl1->setCurrentWidget(ui->TabNotes);
        ui->TAddBtn->click();
        // selectAll makes the typed name replace the default note name instead of being added to
        // it.
        ui->Edit12->selectAll();
        typeInto(ui->Edit12, QStringLiteral("Shopping"));
        ui->Memo3->setFocus();
        QTest::keyClicks(ui->Memo3, QStringLiteral("milk"));
    }
    // Closing the windows as at a normal end must write the pending typing; no Save is pressed
    // after it.
    programblock::destroyWindows(true); // the program ends normally
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    // The tables are reopened from disk with a separate dataset, so only what was written at close
    // counts.
    ClientDataSet t;
    if (what == QLatin1String("note")) {
        t.setFileName(file("Notes.cds"));
        t.open();
        QVERIFY(t.locate(QStringLiteral("NoteName"), {QStringLiteral("Shopping")}));
        QCOMPARE(t.text(t.fieldIndex(QStringLiteral("Note"))), QStringLiteral("milk"));
    } else {
        t.setFileName(file("Addresses.cds"));
        t.open();
        if (what == QLatin1String("contact"))
            QVERIFY(t.locate(QStringLiteral("FirstName"), {QStringLiteral("Anne")}));
        else
            QCOMPARE(lastNamesInFile(file("Addresses.cds")), (QStringList{"Jones", "Smith"}));
    }
}

void ToolbarTest::printOpensTheMatchingPage_data()
{
    // Each row maps a main page to the tab the print window must show. Options maps to Labels.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("printPage");
    QTest::newRow("Contacts") << "TabAddress" << "Addresses";
    QTest::newRow("Schedule") << "TabSchedule" << "Schedules";
    QTest::newRow("Notes") << "TabNotes" << "Notes";
    QTest::newRow("Letters") << "TabLetters" << "Letters";
    QTest::newRow("Options") << "TabOptions" << "Labels";
    // EMail has no matching tab, so the print window keeps the Notes tab preset by the test.
    QTest::newRow("EMail keeps the page") << "TabEMail" << "Notes";
}

void ToolbarTest::printOpensTheMatchingPage()
{
    QFETCH(QString, page);
    QFETCH(QString, printPage);
    QWidget *print = programblock::windows().PrntPrmpt1;
    QVERIFY(print);
    auto *tabs = print->findChild<QTabWidget *>(QStringLiteral("TabControl1"));
    // The print window starts on index 2, its Notes tab. This makes it visible whether a page
    // changes the tab or leaves it.
    tabs->setCurrentIndex(2); // "Notes"
    ui->TabControl1->setCurrentWidget(Pemmo1->findChild<QWidget *>(page));
    ui->TPrntBtn->click();
    QVERIFY(print->isVisible());
    QCOMPARE(tabs->tabText(tabs->currentIndex()), printPage);
    // The print window is hidden again after the check.
    print->hide();
}

// Creates the application object and runs every private slot, calling init before each test and
// cleanup after it.
QTEST_MAIN(ToolbarTest)
#include "tst_toolbar.moc"
