// The print window driven offscreen: field choice, the contact lists, and real print jobs
// into PDF files read back with poppler's pdftotext and pdfinfo.

#include "helpwin.h"
#include "pemmo1.h"
#include "prntprmpt.h"
#include "quillettest.h"
#include "tablelayouts.h"
#include "ui_THelpWin1.h"
#include "ui_TPemmo1.h"
#include "ui_TPrntPrmpt1.h"

#include <QGraphicsOpacityEffect>
#include <QMessageBox>
#include <QPrinter>
#include <QProcess>
#include <QtTest>

using quillet::ClientDataSet;

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000))
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPages(const QString &file)
{
    const QString info = run("pdfinfo", {file});
    const QRegularExpressionMatch m = QRegularExpression("Pages:\\s+(\\d+)").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfTitle(const QString &file)
{
    const QRegularExpressionMatch m =
        QRegularExpression("Title:\\s+(.*)\\n").match(run("pdfinfo", {file}));
    return m.captured(1).trimmed();
}

// Text of one page (1-based), blanks squeezed, or of the whole file. Ligatures the font
// drew ("fi") are read back as their letters.
QString pdfText(const QString &file, int page = 0)
{
    QStringList args{"-layout"};
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    args << file << "-";
    return run("pdftotext", args).normalized(QString::NormalizationForm_KC).simplified();
}

} // namespace

class PrintPdfTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_program.reset(); }

    void columnListsAndFieldChoice();
    void contactListsAreRebuiltOnShow();
    void showingLeavesTheCurrentContact();
    void reportThatCannotPostPrintsNothing();
    void unreadableLabelGridIsRefused();
    void addressReportWithAllColumns();
    void noteReportWithChosenColumns();
    void letterForTwoTickedContacts();
    void labelSheetFromTheOptions();
    void cancelledDialogPrintsNothing();
    void failingJobIsReportedAndRestoresTheWindow();
    void helpAsksForThePrintingTopic();
    void returnAddressPick();

private:
    // Prints the page with the given index; returns the PDF file or "" when nothing came.
    QString print(int page, const QString &name);
    void tick(QListWidget *list, const QList<int> &rows);

    std::unique_ptr<quillettest::RunningProgram> m_program;
    Ui::TPrntPrmpt1 *w = nullptr;
};

void PrintPdfTest::init()
{
    m_program = std::make_unique<quillettest::RunningProgram>(quillettest::Start::Later);
    quillettest::writeTable(m_program->path("Addresses.cds"), layouts::contacts(),
                            {{{"LastName", "Smith"}, {"FirstName", "John"}, {"Salutation", "Mr"},
                              {"Address", "1 Main St"}, {"City", "Springfield"}, {"StateProv", "IL"},
                              {"ZipCode", "62701"}},
                             {{"LastName", "Jones"}, {"FirstName", "Ann"}, {"Salutation", "Ms"},
                              {"Address", "2 High St"}, {"City", "Leeds"}, {"Phone1", "555-0100"}},
                             {{"LastName", "Brown"}, {"Salutation", "Dr"}, {"Address", "3 Low Rd"}}});
    quillettest::writeTable(m_program->path("Notes.cds"), layouts::notes(),
                            {{{"NoteName", "Groceries"}, {"Note", "milk\nbread"}, {"URL1", "example.org"}}});
    quillettest::writeTable(m_program->path("Letters.cds"), layouts::letters(),
                            {{{"LetterName", "Thanks"}, {"FrmLtrName", "Old"}, {"FrmLtrCity", "Old City"}}});
    programblock::createWindows();
    Pemmo1->show();
    w = programblock::windows().PrntPrmpt1->ui;
}

QString PrintPdfTest::print(int page, const QString &name)
{
    const QString file = m_program->path(name);
    programblock::windows().PrntPrmpt1->PrinterChooser = [file](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    w->TabControl1->setCurrentIndex(page);
    w->OKBtn->click();
    if (!w->OKBtn->isEnabled() || QGuiApplication::overrideCursor())
        return QStringLiteral("window left busy");
    return QFile::exists(file) ? file : QString();
}

void PrintPdfTest::tick(QListWidget *list, const QList<int> &rows)
{
    for (int row : rows)
        list->item(row)->setCheckState(Qt::Checked);
}

void PrintPdfTest::columnListsAndFieldChoice()
{
    QCOMPARE(w->ListBox1->count(), 18);
    QCOMPARE(w->ListBox1->item(17)->text(), QStringLiteral("SndBrthCrd"));
    QCOMPARE(w->ListBox3->count(), 11);
    QCOMPARE(w->ListBox3->item(10)->text(), QStringLiteral("SchdFntClr"));
    QCOMPARE(w->ListBox5->count(), 8);
    QCOMPARE(w->ListBox5->item(7)->text(), QStringLiteral("Picture1"));
    QCOMPARE(w->ListBox1->currentRow(), 0);

    // Add moves the selection on; a name already chosen is neither added nor moves it.
    w->ListBox1->setCurrentRow(1);
    w->SelBtn1->click();
    w->SelBtn1->click();
    QCOMPARE(w->ListBox2->count(), 2);
    QCOMPARE(w->ListBox2->item(1)->text(), QStringLiteral("FirstName"));
    w->ListBox1->setCurrentRow(1);
    w->SelBtn1->click();
    QCOMPARE(w->ListBox2->count(), 2);
    QCOMPARE(w->ListBox1->currentRow(), 1);
    // The last entry is added and the selection stays on it.
    w->ListBox1->setCurrentRow(17);
    w->SelBtn1->click();
    QCOMPARE(w->ListBox2->count(), 3);
    QCOMPARE(w->ListBox1->currentRow(), 17);
    // Remove one without a selection changes nothing; with one, removes it.
    w->ListBox2->setCurrentRow(-1);
    w->DelBtn->click();
    QCOMPARE(w->ListBox2->count(), 3);
    w->ListBox2->setCurrentRow(0);
    w->DelBtn->click();
    QCOMPARE(w->ListBox2->item(0)->text(), QStringLiteral("FirstName"));
    w->DelAllBtn->click();
    QCOMPARE(w->ListBox2->count(), 0);
    w->DelAllBtn->click();
    QCOMPARE(w->ListBox2->count(), 0);

    // The other pages' buttons work on their own lists.
    w->SelBtn2->click();
    w->SelBtn3->click();
    QCOMPARE(w->ListBox4->item(0)->text(), QStringLiteral("ID"));
    QCOMPARE(w->ListBox6->item(0)->text(), QStringLiteral("ID"));
    w->DelAllBtn2->click();
    QCOMPARE(w->ListBox4->count(), 0);
    QCOMPARE(w->ListBox6->count(), 1);

    // The buttons light up under the mouse.
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(w->DelBtn3->graphicsEffect());
    QVERIFY(effect);
    QCOMPARE(effect->opacity(), 0.5);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w->DelBtn3, &enter);
    QCOMPARE(effect->opacity(), 1.0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w->DelBtn3, &leave);
    QCOMPARE(effect->opacity(), 0.5);
}

void PrintPdfTest::contactListsAreRebuiltOnShow()
{
    programblock::windows().PrntPrmpt1->show();
    QCOMPARE(w->ListBox7->count(), 3);
    QCOMPARE(w->ListBox8->count(), 3);
    // Contacts in the table's order; a contact without a first name has an empty text.
    QCOMPARE(w->ListBox7->item(0)->text(), QString());
    QCOMPARE(w->ListBox7->item(1)->text(), QStringLiteral("Jones - Ann"));
    QCOMPARE(w->ListBox8->item(2)->text(), QStringLiteral("Smith - John"));
    QCOMPARE(w->ListBox7->item(2)->data(Qt::UserRole).toInt(), 1);
    QCOMPARE(w->ListBox7->item(0)->checkState(), Qt::Unchecked);

    w->CHKLTRALL->setChecked(true);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(w->ListBox7->item(i)->checkState(), Qt::Checked);
    QCOMPARE(w->ListBox8->item(0)->checkState(), Qt::Unchecked);
    w->CHKLBLALL->setChecked(true);
    QCOMPARE(w->ListBox8->item(1)->checkState(), Qt::Checked);

    // Showing again unticks every contact; "Select All" keeps its state.
    programblock::windows().PrntPrmpt1->hide();
    programblock::windows().PrntPrmpt1->show();
    QCOMPARE(w->ListBox7->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(w->ListBox8->item(1)->checkState(), Qt::Unchecked);
    QVERIFY(w->CHKLTRALL->isChecked());
    w->CHKLTRALL->setChecked(false);
    QCOMPARE(w->ListBox7->item(1)->checkState(), Qt::Unchecked);
}

// Showing the print window reads the contacts without moving the main window's current
// contact and without posting what is being typed into it.
void PrintPdfTest::showingLeavesTheCurrentContact()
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

// A report whose table cannot post the record being edited shows why and prints nothing:
// no print dialog, no page.
void PrintPdfTest::reportThatCannotPostPrintsNothing()
{
    ClientDataSet *notes = Pemmo1->store().ClientDataSet3;
    notes->first();
    notes->edit();
    notes->setValue("NoteName", QVariant()); // required
    int dialogs = 0;
    const QString file = m_program->path("failed.pdf");
    programblock::windows().PrntPrmpt1->PrinterChooser = [&](QPrinter &printer) {
        ++dialogs;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    w->TabControl1->setCurrentIndex(2);
    w->OKBtn->click();
    QCOMPARE(m_program->errors.size(), 1);
    QVERIFY2(m_program->errors.first().contains("The report"), qPrintable(m_program->errors.first()));
    QCOMPARE(dialogs, 0);
    QVERIFY(!QFile::exists(file));
    QVERIFY(w->OKBtn->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    // The record stays as it was being edited.
    QCOMPARE(notes->state(), quillet::DataSetState::Edit);
}

void PrintPdfTest::unreadableLabelGridIsRefused()
{
    programblock::windows().PrntPrmpt1->show();
    Pemmo1->ui->SPNLBLROWS->setValue(50);
    Pemmo1->ui->SPNLBLCOLS->setValue(50);
    w->CHKLBLALL->setChecked(true);
    QString message;
    quillettest::whenModal<QMessageBox>([&message](QMessageBox *box) {
        message = box->text();
        box->accept();
    });
    QCOMPARE(print(4, "tiny.pdf"), QString());
    QVERIFY2(message.startsWith("The labels are too small"), qPrintable(message));
    QVERIFY(m_program->errors.isEmpty());
}

void PrintPdfTest::addressReportWithAllColumns()
{
    const QString pdf = print(0, "addresses.pdf");
    QVERIFY2(!pdf.isEmpty() && pdf != "window left busy", qPrintable(pdf));
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    // With no column chosen every column is printed and stays chosen.
    QCOMPARE(w->ListBox2->count(), 18);
    QCOMPARE(programblock::windows().PrntPrmpt1->ADDR_ARR.size(), 18);
    QCOMPARE(programblock::windows().PrntPrmpt1->ADDR_ARR.at(17), 17);
    // Three full caption lines, an empty one, and the rule 0.06 in below that: the caption
    // lines at least 0.20 in and one caption height apart (0.21 in at the size that fits
    // the slots).
    QCOMPARE(programblock::windows().PrntPrmpt1->PAGENO, 2);
    const double captionStep = (programblock::windows().PrntPrmpt1->PRINT_Y - 0.58 - 0.06) / 3;
    QVERIFY2(captionStep >= 0.20 - 1e-9 && captionStep <= 0.25, qPrintable(QString::number(programblock::windows().PrntPrmpt1->PRINT_Y)));
    QVERIFY(programblock::windows().PrntPrmpt1->WkXRes > 1000); // a high-resolution printer
    QCOMPARE(pdfPages(pdf), 1);
    QCOMPARE(pdfTitle(pdf), QStringLiteral("Name and Address Report"));
    const QString text = pdfText(pdf);
    for (const char *expected : {"Name and Address Report", "Page No", "Last Name", "Telephone 1",
                                 "Smith", "Springfield", "555-0100", "3 Low Rd"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    // The report leaves the contacts on their last record.
    QCOMPARE(Pemmo1->store().ClientDataSet1->value("LastName").toString(), QStringLiteral("Smith"));

    // A second report keeps the chosen columns and starts at page 1 again.
    w->ListBox2->clear();
    w->ListBox1->setCurrentRow(1);
    w->SelBtn1->click();
    const QString again = print(0, "again.pdf");
    QCOMPARE(programblock::windows().PrntPrmpt1->ADDR_ARR, QList<int>{1});
    const QString text2 = pdfText(again);
    QVERIFY(text2.contains("Page No 1"));
    QVERIFY(text2.contains("Jones"));
    QVERIFY(!text2.contains("555-0100"));
}

void PrintPdfTest::noteReportWithChosenColumns()
{
    w->ListBox5->setCurrentRow(1);
    w->SelBtn3->click(); // NoteName
    w->SelBtn3->click(); // NoteDescription
    w->ListBox5->setCurrentRow(3);
    w->SelBtn3->click(); // Note
    const QString pdf = print(2, "notes.pdf");
    QVERIFY2(!pdf.isEmpty() && pdf != "window left busy", qPrintable(pdf));
    QCOMPARE(programblock::windows().PrntPrmpt1->NOTE_ARR, (QList<int>{1, 2, 3}));
    const QString text = pdfText(pdf);
    for (const char *expected : {"Clipboard Notes Report", "Note Name", "Description", "Groceries", "milk", "bread"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    QVERIFY(!text.contains("example.org"));
}

void PrintPdfTest::letterForTwoTickedContacts()
{
    programblock::windows().PrntPrmpt1->show();
    const Ui::TPemmo1 *m = Pemmo1->ui;
    m->DateEdit1->setDate(QDate(2026, 12, 24));
    m->Edit43->setText(" Sender ");
    m->Edit44->setText("Sam");
    m->Edit47->setText("Dover");
    m->CMBGRTCLN->setCurrentIndex(0);
    m->CMBSALTNFMT->setCurrentIndex(1);
    m->CMBSALPNC->setCurrentIndex(1);
    m->Memo2->setPlainText("Thank you for the lovely evening.\nSee you soon");
    m->CMBCLOSE->setCurrentText("Regards");
    m->Edit50->setText("Sam Sender");
    tick(w->ListBox7, {1, 2}); // Jones, Smith
    const QString pdf = print(3, "letters.pdf");
    QVERIFY2(!pdf.isEmpty() && pdf != "window left busy", qPrintable(pdf));
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(pdfPages(pdf), 2);
    QCOMPARE(pdfTitle(pdf), QStringLiteral("Print Form letters - Quillet"));
    const QString first = pdfText(pdf, 1);
    const QString second = pdfText(pdf, 2);
    // The punctuation right after the name, the comma right after the closing.
    QVERIFY2(first.contains("Dear Ms Ann Jones:"), qPrintable(first));
    QVERIFY(first.contains("Sender"));
    QVERIFY(first.contains("Thank you for the lovely evening"));
    QVERIFY2(first.contains("Regards,"), qPrintable(first));
    QVERIFY(first.contains("Sam Sender"));
    QVERIFY(!first.contains("Smith"));
    QVERIFY2(second.contains("Dear Mr John Smith:"), qPrintable(second));
    QVERIFY(!pdfText(pdf).contains("Brown"));

    // Brown has no first name: the name is what is set, no gap before the colon.
    tick(w->ListBox7, {0});
    w->ListBox7->item(1)->setCheckState(Qt::Unchecked);
    w->ListBox7->item(2)->setCheckState(Qt::Unchecked);
    const QString brown = pdfText(print(3, "brown.pdf"));
    QVERIFY2(brown.contains("Dear Dr Brown:"), qPrintable(brown));
    // The letter job leaves the letters table and the second cursor as they were.
    QVERIFY(!Pemmo1->store().ClientDataSet1b->active());
}

void PrintPdfTest::labelSheetFromTheOptions()
{
    programblock::windows().PrntPrmpt1->show();
    const Ui::TPemmo1 *m = Pemmo1->ui;
    QCOMPARE(m->SPNLBLROWS->value(), 9);
    m->SPNLBLROWS->setValue(1);
    m->SPNLBLCOLS->setValue(2);
    w->CHKLBLALL->setChecked(true);
    const QString pdf = print(4, "labels.pdf");
    QVERIFY2(!pdf.isEmpty() && pdf != "window left busy", qPrintable(pdf));
    QCOMPARE(pdfTitle(pdf), QStringLiteral("Print Labels - Quillet"));
    // Two labels a page: the third contact starts page 2.
    QCOMPARE(pdfPages(pdf), 2);
    const QString first = pdfText(pdf, 1);
    QVERIFY2(first.contains("Dr"), qPrintable(first));
    QVERIFY(first.contains("Ms Ann Jones"));
    QVERIFY(first.contains("3 Low Rd"));
    QVERIFY(first.contains("Leeds"));
    const QString second = pdfText(pdf, 2);
    QVERIFY(second.contains("Mr John Smith"));
    QVERIFY2(second.contains("Springfield, IL 62701"), qPrintable(second));

    // A contact deleted and saved away since the window was shown is skipped.
    Pemmo1->store().ClientDataSet1->first();
    Pemmo1->store().ClientDataSet1->deleteRecord(); // Brown
    Pemmo1->store().ClientDataSet1->saveToFile();
    const QString after = print(4, "labels2.pdf");
    QCOMPARE(pdfPages(after), 1);
    QVERIFY(!pdfText(after).contains("3 Low Rd"));
}

void PrintPdfTest::cancelledDialogPrintsNothing()
{
    programblock::windows().PrntPrmpt1->PrinterChooser = [](QPrinter &) { return false; };
    w->TabControl1->setCurrentIndex(2); // the notes: there is something to print
    w->OKBtn->click();
    QVERIFY(w->OKBtn->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
    QVERIFY(m_program->errors.isEmpty());
    QVERIFY(QDir(m_program->path()).entryList({"*.pdf"}).isEmpty());
}

void PrintPdfTest::failingJobIsReportedAndRestoresTheWindow()
{
    programblock::windows().PrntPrmpt1->PrinterChooser = [this](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_program->path("no-such-folder/x.pdf"));
        return true;
    };
    w->TabControl1->setCurrentIndex(2);
    w->OKBtn->click();
    QCOMPARE(m_program->errors, QStringList{"The printer could not be started."});
    QVERIFY(w->OKBtn->isEnabled());
    QVERIFY(!QGuiApplication::overrideCursor());
}

void PrintPdfTest::helpAsksForThePrintingTopic()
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

void PrintPdfTest::returnAddressPick()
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
    QCOMPARE(Pemmo1->ui->Edit43->text(), QStringLiteral("Jones"));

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

QTEST_MAIN(PrintPdfTest)
#include "tst_printpdf.moc"
