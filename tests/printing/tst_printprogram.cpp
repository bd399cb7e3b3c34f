// The print window in the running program: showing it leaves the main window's current
// contact alone, its Help turns the help window to the printing topic, and a pick in the
// Options page's return-address list (filled by the share page) fills the letter.

#include "helpwin.h"
#include "pemmo1.h"
#include "prntprmpt.h"
#include "quillettest.h"
#include "printsamples.h"
#include "ui_THelpWin1.h"
#include "ui_TPemmo1.h"
#include "ui_TPrntPrmpt1.h"

#include <QtTest>

using quillet::ClientDataSet;

class PrintProgramTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_program.reset(); }

    void showingLeavesTheCurrentContact();
    void helpAsksForThePrintingTopic();
    void returnAddressPick();

private:
    std::unique_ptr<quillettest::RunningProgram> m_program;
    Ui::TPrntPrmpt1 *w = nullptr;
};

void PrintProgramTest::init()
{
    m_program = std::make_unique<quillettest::RunningProgram>(quillettest::Start::Later);
    printtest::writeSampleFiles(m_program->path());
    m_program->start();
    Pemmo1->show();
    w = programblock::windows().PrntPrmpt1->ui;
}

// Showing the print window reads the contacts without moving the main window's current
// contact and without posting what is being typed into it.
void PrintProgramTest::showingLeavesTheCurrentContact()
{
    ClientDataSet *contacts = Pemmo1->store().ClientDataSet1;
    QVERIFY(contacts->locate("LastName", {"Jones"}));
    contacts->edit();
    contacts->setValue("FirstName", "Annabel");
    programblock::windows().PrntPrmpt1->show();
    QCOMPARE(contacts->value("LastName").toString(), QStringLiteral("Jones"));
    QCOMPARE(contacts->state(), quillet::DataSetState::Edit);
    QVERIFY(contacts->modified());
    QCOMPARE(contacts->postedValue(contacts->fieldIndex("FirstName")).toString(), QStringLiteral("Ann"));
    QCOMPARE(Pemmo1->ui->Edit1->text(), QStringLiteral("Jones"));
    // The lists show the contacts as posted.
    QCOMPARE(w->ListBox7->item(1)->text(), QStringLiteral("Jones - Ann"));
}


void PrintProgramTest::helpAsksForThePrintingTopic()
{
    Pemmo1->ui->TabControl1->setCurrentWidget(Pemmo1->ui->TabAddress);
    programblock::windows().PrntPrmpt1->show();
    w->HelpBtn->click();
    QVERIFY(programblock::windows().HelpWin1);
    QVERIFY(programblock::windows().HelpWin1->isVisible());
    QCOMPARE(programblock::windows().HelpWin1->ui->ListBox1->currentRow(), 5); // the printing topic, not contacts
    programblock::windows().HelpWin1->hide();
    // An open help window turns to the printing topic too.
    programblock::windows().HelpWin1->show();
    programblock::windows().HelpWin1->SetHelp(1);
    w->HelpBtn->click();
    QCOMPARE(programblock::windows().HelpWin1->ui->ListBox1->currentRow(), 5);
}


void PrintProgramTest::returnAddressPick()
{
    QComboBox *pick = Pemmo1->ui->CMBADDR;
    Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
    QCOMPARE(pick->count(), 3);
    const int before = Pemmo1->state().FRMLTRADDRID;
    // Rebuilding the list is no pick: the letter stays as it is.
    Pemmo1->LoadTreeView1();
    Pemmo1->sharePage()->buildPendingLists();
    QCOMPARE(Pemmo1->state().FRMLTRADDRID, before);
    QCOMPARE(Pemmo1->store().ClientDataSet10->value("FrmLtrName").toString(), QStringLiteral("Old"));

    const int jones = pick->findText("Jones");
    pick->setCurrentIndex(jones);
    emit pick->activated(jones);
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(Pemmo1->state().FRMLTRADDRID, 2);
    quillet::ClientDataSet *letter = Pemmo1->store().ClientDataSet10;
    QCOMPARE(letter->value("FrmLtrName").toString(), QStringLiteral("Jones"));
    QCOMPARE(letter->value("FrmLtAName").toString(), QStringLiteral("Ann"));
    QCOMPARE(letter->value("FrmLtrAddress").toString(), QStringLiteral("2 High St"));
    QCOMPARE(letter->value("FrmLtrCity").toString(), QStringLiteral("Leeds"));
    QCOMPARE(Pemmo1->ui->LettersPageView->ui->Edit43->text(), QStringLiteral("Jones"));

    // Brown has no city, state or zip: those keep the values the letter had.
    const int brown = pick->findText("Brown");
    pick->setCurrentIndex(brown);
    emit pick->activated(brown);
    QCOMPARE(Pemmo1->state().FRMLTRADDRID, 3);
    QCOMPARE(letter->value("FrmLtrName").toString(), QStringLiteral("Brown"));
    QCOMPARE(letter->value("FrmLtrCity").toString(), QStringLiteral("Leeds"));
    QCOMPARE(letter->value("FrmLtAName").toString(), QStringLiteral("Ann"));
    // In the edit buffer only: the file keeps the old letter until Save.
    QCOMPARE(letter->state(), quillet::DataSetState::Edit);
    ClientDataSet saved;
    saved.setFileName(m_program->path("Letters.cds"));
    saved.open();
    QCOMPARE(saved.value("FrmLtrName").toString(), QStringLiteral("Old"));
    // The second cursor is closed and put back.
    QVERIFY(!Pemmo1->store().ClientDataSet1b->active());
    QCOMPARE(Pemmo1->store().ClientDataSet1b->fileName(), QStringLiteral("Addresses2.cds"));
}

QTEST_MAIN(PrintProgramTest)
#include "tst_printprogram.moc"
