// The Options tab's "Backup/Restore" page in the running program: what the main window
// opens and rebuilds after a backup or a restore (the share lists, the planner, the
// current records, the settings), and a typed edit taken into the backup. The page on its
// own is covered in tst_backuppage, the copying in tst_backup.

#include "backupfiles.h"
#include "backuppage.h"
#include "backuppageview.h"
#include "pemmo1.h"
#include "quillettest.h"
#include "sharepageview.h"
#include "ui_TPemmo1.h"
#include "warningboxes.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using backuptest::Answerer;
using backuptest::columnInFile;
using quillet::ClientDataSet;

class BackupInWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_program = std::make_unique<quillettest::RunningProgram>();
        m_backup = std::make_unique<QTemporaryDir>();
        ui = Pemmo1->ui;
        page = Pemmo1->ui->BackupPageView->ui;
        Pemmo1->backupPage().SaveDialog1Chooser = [this](QFileDialog &d) {
            m_dialogFile = QFileInfo(d.selectedFiles().value(0)).fileName();
            return m_chosen;
        };
        Pemmo1->OpenDialog1Chooser = [this](QFileDialog &d) {
            m_dialogFile = QFileInfo(d.selectedFiles().value(0)).fileName();
            m_dialogFilters = d.nameFilters();
            return m_chosen;
        };
        m_chosen = backup(QStringLiteral("Backup.d"));
    }
    void cleanup()
    {
        m_program.reset();
        m_backup.reset();
    }

    void backupAndRestoreRebuildTheShareLists();
    void restoreRebuildsEveryView();
    void typedEditGoesIntoTheBackup();

private:
    QString live(const QString &name) const { return m_program->path(name); }
    QString backup(const QString &name) const { return m_backup->filePath(name); }

    void add(ClientDataSet *t, const char *column, const QString &value, bool write = true)
    {
        t->append();
        if (t == Pemmo1->store().ClientDataSet2)
            t->setValue(QStringLiteral("Date"), QStringLiteral("01/02/2026"));
        t->setValue(QString::fromLatin1(column), value);
        t->post();
        if (write)
            t->saveToFile();
    }
    void setFromAddress(const QString &address)
    {
        ui->Edit32->setText(address);
        Pemmo1->UpDateOptionsFile();
    }
    void chooseRestore(const QString &copy)
    {
        page->RDRESTORE->setChecked(true);
        m_chosen = backup(copy);
    }

    std::unique_ptr<quillettest::RunningProgram> m_program;
    std::unique_ptr<QTemporaryDir> m_backup;
    Ui::TPemmo1 *ui = nullptr;
    Ui::BackupPageView *page = nullptr;
    QString m_chosen;
    QString m_dialogFile;
    QStringList m_dialogFilters;
};

// The window shows the page with its result line hidden; a backup reopens the tables
// through the window's openers, which rebuild the share lists; a restore shows the
// restored contacts there, and settings whose replacement was refused stay on screen.
void BackupInWindowTest::backupAndRestoreRebuildTheShareLists()
{
    quillet::Store &store = Pemmo1->store();
    add(store.ClientDataSet1, "LastName", QStringLiteral("Smith"));
    add(store.ClientDataSet1, "LastName", QStringLiteral("Jones"), false); // posted, not yet written
    add(store.ClientDataSet2, "EventDescription", QStringLiteral("Dentist"));
    add(store.ClientDataSet3, "NoteName", QStringLiteral("Shopping"));
    setFromAddress(QStringLiteral("first@example.org"));
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 0);
    QVERIFY(page->Panel7->isHidden());

    {
        Answerer answers({});
        page->OKBtn2->click();
        QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
        QVERIFY(answers.questions.isEmpty());
    }
    QCOMPARE(m_dialogFile, QStringLiteral("Backup.d"));
    QCOMPARE(page->Label32->text(), QStringLiteral(" Files Copied."));
    QVERIFY(!page->Panel7->isHidden());
    Pemmo1->sharePage()->buildPendingLists(); // the lists are not shown
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 2);
    QCOMPARE(ui->SharePageView->ui->TreeView2->topLevelItemCount(), 1);
    QCOMPARE(ui->SharePageView->ui->TreeView3->topLevelItemCount(), 1);

    add(store.ClientDataSet1, "LastName", QStringLiteral("Brown"));
    Pemmo1->LoadTreeView1(); // as the toolbar's Save does
    setFromAddress(QStringLiteral("second@example.org"));
    Pemmo1->sharePage()->buildPendingLists();
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 3);

    // Contacts restored, the settings refused (closing the box refuses like No).
    chooseRestore(QStringLiteral("Notes.CDS"));
    Answerer answerer({"Yes", "No", "No", "close", "No"});
    page->OKBtn2->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(page->Label32->text(), QStringLiteral(" Files Restored."));
    QCOMPARE(answerer.questions.size(), 5);
    QCOMPARE(store.ClientDataSet1->recordCount(), 2);
    Pemmo1->sharePage()->buildPendingLists();
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 2);
    QCOMPARE(ui->Edit32->text(), QStringLiteral("second@example.org"));
}

// After a restore every view shows the restored tables: the planner (whose items would
// otherwise write their old values back), the share lists, the letters' return-address
// list, the account list and the current records; the restored settings are the running
// ones and stay in Options.cds when the program closes.
void BackupInWindowTest::restoreRebuildsEveryView()
{
    quillet::Store &store = Pemmo1->store();
    add(store.ClientDataSet1, "LastName", QStringLiteral("Smith"));
    add(store.ClientDataSet2, "EventDescription", QStringLiteral("Dentist"));
    add(store.ClientDataSet3, "NoteName", QStringLiteral("Shopping"));
    add(store.ClientDataSet4, "AccountName", QStringLiteral("Home"));
    setFromAddress(QStringLiteral("first@example.org"));
    {
        Answerer answers({});
        page->OKBtn2->click();
        QCOMPARE(page->Label32->text(), QStringLiteral(" Files Copied."));
    }

    // Later: another contact (now current), the appointment retitled and a second one,
    // another note and account, other settings; every view shows them.
    add(store.ClientDataSet1, "LastName", QStringLiteral("Jones"));
    store.ClientDataSet2->first();
    store.ClientDataSet2->edit();
    store.ClientDataSet2->setValue(QStringLiteral("EventDescription"), QStringLiteral("Dentist moved"));
    store.ClientDataSet2->post();
    add(store.ClientDataSet2, "EventDescription", QStringLiteral("Meeting"));
    add(store.ClientDataSet3, "NoteName", QStringLiteral("Garden"));
    add(store.ClientDataSet4, "AccountName", QStringLiteral("Work"));
    Pemmo1->OpenDataFile4();
    setFromAddress(QStringLiteral("second@example.org"));
    Pemmo1->LoadPlanner();
    Pemmo1->LoadTreeView1();
    Pemmo1->LoadTreeView2();
    Pemmo1->LoadTreeView3();
    store.ClientDataSet1->locate(QStringLiteral("LastName"), {QStringLiteral("Jones")});
    QCOMPARE(ui->Edit1->text(), QStringLiteral("Jones"));
    QCOMPARE(ui->Planner1->itemCount(), 2);
    QCOMPARE(ui->CMBEMAIL->count(), 2);

    chooseRestore(QStringLiteral("Addresses.CDS"));
    Answerer answerer({"Yes", "Yes", "Yes", "Yes", "Yes"});
    page->OKBtn2->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(page->Label32->text(), QStringLiteral(" Files Restored."));
    QCOMPARE(answerer.questions.size(), 5);

    QCOMPARE(ui->Planner1->itemCount(), 1);
    QCOMPARE(ui->Planner1->item(0)->Title, QStringLiteral("Dentist"));
    QCOMPARE(ui->Edit1->text(), QStringLiteral("Smith"));
    QCOMPARE(ui->Edit12->text(), QStringLiteral("Shopping"));
    Pemmo1->sharePage()->buildPendingLists();
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 1);
    QCOMPARE(ui->SharePageView->ui->TreeView2->topLevelItemCount(), 1);
    QCOMPARE(ui->SharePageView->ui->TreeView3->topLevelItemCount(), 1);
    QCOMPARE(ui->CMBADDR->count(), 1);
    QCOMPARE(ui->CMBEMAIL->count(), 1);
    QCOMPARE(ui->Edit32->text(), QStringLiteral("first@example.org"));
    QVERIFY(!Pemmo1->state().SKIP_FLG);

    // Closing writes the running settings: the restored ones.
    Pemmo1->FormActivate();
    Pemmo1->FormClose();
    QCOMPARE(columnInFile(live(QStringLiteral("Options.cds")), QStringLiteral("FromEMail")),
             QStringList{QStringLiteral("first@example.org")});
}

// Typed into a contact's City, not saved, then Backup: the City is in the copy, in the
// live file and still on screen.
void BackupInWindowTest::typedEditGoesIntoTheBackup()
{
    quillet::Store &store = Pemmo1->store();
    add(store.ClientDataSet1, "LastName", QStringLiteral("Smith"));
    store.ClientDataSet1->first();
    ui->Edit5->setFocus();
    QTest::keyClicks(ui->Edit5, QStringLiteral("Paris"));
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("City")), QStringList{QString()});

    Answerer answers({});
    page->OKBtn2->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(page->Label32->text(), QStringLiteral(" Files Copied."));
    QCOMPARE(columnInFile(backup(QStringLiteral("Addresses.CDS")), QStringLiteral("City")),
             QStringList{QStringLiteral("Paris")});
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("City")),
             QStringList{QStringLiteral("Paris")});
    QCOMPARE(store.ClientDataSet1->value(QStringLiteral("City")).toString(), QStringLiteral("Paris"));
    QCOMPARE(ui->Edit5->text(), QStringLiteral("Paris"));
}

QTEST_MAIN(BackupInWindowTest)
#include "tst_backupinwindow.moc"
