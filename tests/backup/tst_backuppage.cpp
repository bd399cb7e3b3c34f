// The Options tab's "Backup/Restore" page in the running program, driven through its OK
// button with the folder supplied in place of the file dialogs and the replace questions
// answered in the real warning box. The copying itself is covered in tst_backup.

#include "backupfiles.h"
#include "backuppage.h"
#include "pemmo1.h"
#include "quillettest.h"
#include "ui_TPemmo1.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using backuptest::bytes;
using backuptest::columnInFile;
using backuptest::question;
using quillet::ClientDataSet;

namespace {

// Answers the warning boxes as they come, in the order given ("Yes", "No", "close",
// "escape"); a box beyond the list is closed. Records every question asked.
class Answerer {
public:
    explicit Answerer(QStringList answers) : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            questions << box->text();
            const QString how = m_answers.isEmpty() ? QStringLiteral("close") : m_answers.takeFirst();
            if (how == QLatin1String("Yes"))
                box->button(QMessageBox::Yes)->click();
            else if (how == QLatin1String("No"))
                box->button(QMessageBox::No)->click();
            else if (how == QLatin1String("escape"))
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->close();
        });
        m_timer.start(5);
    }
    QStringList questions;

private:
    QStringList m_answers;
    QTimer m_timer;
};

} // namespace

class BackupPageTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_program = std::make_unique<quillettest::RunningProgram>();
        m_backup = std::make_unique<QTemporaryDir>();
        ui = Pemmo1->ui;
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

    void backupAndRestoreThroughThePage();
    void restoreRebuildsEveryView();
    void failureIsShownWithoutResult_data();
    void failureIsShownWithoutResult();
    void resultSaysWhatHappened();
    void typedEditGoesIntoTheBackup();
    void cancelledDialogChangesNothing_data();
    void cancelledDialogChangesNothing();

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
        ui->RDRESTORE->setChecked(true);
        m_chosen = backup(copy);
    }

    std::unique_ptr<quillettest::RunningProgram> m_program;
    std::unique_ptr<QTemporaryDir> m_backup;
    Ui::TPemmo1 *ui = nullptr;
    QString m_chosen;
    QString m_dialogFile;
    QStringList m_dialogFilters;
};

void BackupPageTest::backupAndRestoreThroughThePage()
{
    quillet::Store &store = Pemmo1->store();
    add(store.ClientDataSet1, "LastName", QStringLiteral("Smith"));
    add(store.ClientDataSet1, "LastName", QStringLiteral("Jones"), false); // posted, not yet written
    add(store.ClientDataSet2, "EventDescription", QStringLiteral("Dentist"));
    add(store.ClientDataSet3, "NoteName", QStringLiteral("Shopping"));
    add(store.ClientDataSet4, "AccountName", QStringLiteral("Home"));
    setFromAddress(QStringLiteral("first@example.org"));
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 0);
    QVERIFY(ui->Panel7->isHidden());

    // Backup: the copies are made, the tables reopened through the window's openers,
    // which rebuild the share lists.
    {
        Answerer answers({});
        ui->OKBtn2->click();
        QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
        QVERIFY(answers.questions.isEmpty());
    }
    QCOMPARE(m_dialogFile, QStringLiteral("Backup.d"));
    QCOMPARE(Pemmo1->state().WKFOLDER, m_backup->path());
    QVERIFY(!ui->Panel7->isHidden());
    QCOMPARE(ui->Label32->text(), QStringLiteral(" Files Copied."));
    QVERIFY(!QFile::exists(backup(QStringLiteral("Backup.d"))));
    QCOMPARE(columnInFile(backup(QStringLiteral("Addresses.CDS")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    for (ClientDataSet *t : {store.ClientDataSet1, store.ClientDataSet2, store.ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
    Pemmo1->sharePage()->buildPendingLists(); // the lists are not shown
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 2);
    QCOMPARE(ui->SharePageView->ui->TreeView2->topLevelItemCount(), 1);
    QCOMPARE(ui->SharePageView->ui->TreeView3->topLevelItemCount(), 1);

    // Later changes, then a restore answered in the warning box: closing it or pressing
    // Escape refuses like No.
    add(store.ClientDataSet1, "LastName", QStringLiteral("Brown"));
    Pemmo1->LoadTreeView1(); // as the toolbar's Save does
    add(store.ClientDataSet2, "EventDescription", QStringLiteral("Meeting"));
    add(store.ClientDataSet3, "NoteName", QStringLiteral("Garden"));
    add(store.ClientDataSet4, "AccountName", QStringLiteral("Work"));
    setFromAddress(QStringLiteral("second@example.org"));
    Pemmo1->sharePage()->buildPendingLists();
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 3);

    chooseRestore(QStringLiteral("Notes.CDS"));
    Answerer answerer({"Yes", "close", "Yes", "escape", "Yes"});
    ui->OKBtn2->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(m_dialogFile, QStringLiteral("Restore.d"));
    QCOMPARE(m_dialogFilters, QStringList{QStringLiteral("CDS Files (*.CDS)")});
    QCOMPARE(Pemmo1->state().WKFOLDER, m_backup->path());
    QCOMPARE(ui->Label32->text(), QStringLiteral(" Files Restored."));
    QStringList expected;
    for (const char *name : {"Addresses.CDS", "Schedules.CDS", "Notes.CDS", "Options.CDS", "EMailCfg.CDS"})
        expected << question(Pemmo1->state().ROOTPATH + QStringLiteral("/") + QLatin1String(name));
    QCOMPARE(answerer.questions, expected);
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    QCOMPARE(columnInFile(live(QStringLiteral("Schedules.cds")), QStringLiteral("EventDescription")),
             (QStringList{QStringLiteral("Dentist"), QStringLiteral("Meeting")}));
    QCOMPARE(columnInFile(live(QStringLiteral("Notes.cds")), QStringLiteral("NoteName")),
             QStringList{QStringLiteral("Shopping")});
    QCOMPARE(columnInFile(live(QStringLiteral("Options.cds")), QStringLiteral("FromEMail")),
             QStringList{QStringLiteral("second@example.org")});
    QCOMPARE(columnInFile(live(QStringLiteral("EMailCfg.cds")), QStringLiteral("AccountName")),
             QStringList{QStringLiteral("Home")});

    // The contacts tab and the share list show the restored contacts; the settings,
    // refused, keep what they were.
    QCOMPARE(store.ClientDataSet1->recordCount(), 2);
    Pemmo1->sharePage()->buildPendingLists();
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 2);
    QCOMPARE(ui->Edit32->text(), QStringLiteral("second@example.org"));
}

// After a restore every view shows the restored tables: the planner (whose items would
// otherwise write their old values back), the share lists, the letters' return-address
// list, the account list and the current records; the restored settings are the running
// ones and stay in Options.cds when the program closes.
void BackupPageTest::restoreRebuildsEveryView()
{
    quillet::Store &store = Pemmo1->store();
    add(store.ClientDataSet1, "LastName", QStringLiteral("Smith"));
    add(store.ClientDataSet2, "EventDescription", QStringLiteral("Dentist"));
    add(store.ClientDataSet3, "NoteName", QStringLiteral("Shopping"));
    add(store.ClientDataSet4, "AccountName", QStringLiteral("Home"));
    setFromAddress(QStringLiteral("first@example.org"));
    {
        Answerer answers({});
        ui->OKBtn2->click();
        QCOMPARE(ui->Label32->text(), QStringLiteral(" Files Copied."));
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
    ui->OKBtn2->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(ui->Label32->text(), QStringLiteral(" Files Restored."));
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

void BackupPageTest::failureIsShownWithoutResult_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("copy cannot be written") << false;
    QTest::newRow("copy is damaged") << true;
}

// An error goes to the error display, the result text is not shown and every table is
// open again.
void BackupPageTest::failureIsShownWithoutResult()
{
    QFETCH(bool, restore);
    quillet::Store &store = Pemmo1->store();
    add(store.ClientDataSet1, "LastName", QStringLiteral("Smith"));
    add(store.ClientDataSet1, "LastName", QStringLiteral("Jones"), false);
    if (restore) {
        QFile damaged(backup(QStringLiteral("Addresses.CDS")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("this is not a table file at all\n");
        damaged.close();
        chooseRestore(QStringLiteral("Addresses.CDS"));
    } else {
        QVERIFY(QDir(m_backup->path()).mkdir(QStringLiteral("Schedules.CDS"))); // not writable as a file
    }
    const QByteArray liveBefore = bytes(live(QStringLiteral("Addresses.cds")));

    Answerer answers({"Yes"});
    ui->OKBtn2->click();
    QCOMPARE(m_program->errors.size(), 1);
    QCOMPARE(answers.questions.size(), 1);
    QCOMPARE(ui->Label32->text(), restore ? QStringLiteral(" Restore Failed. No Files Replaced.")
                                          : QStringLiteral(" Backup Failed."));
    for (ClientDataSet *t : {store.ClientDataSet1, store.ClientDataSet2, store.ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
    QCOMPARE(store.ClientDataSet1->recordCount(), 2);
    if (restore)
        QCOMPARE(bytes(live(QStringLiteral("Addresses.cds"))), liveBefore);
}

// The result line after each run: copied, nothing copied (every question No), restored,
// nothing restored, and a failed restore after a backup (not the backup's stale text).
void BackupPageTest::resultSaysWhatHappened()
{
    quillet::Store &store = Pemmo1->store();
    add(store.ClientDataSet1, "LastName", QStringLiteral("Smith"));
    auto run = [&](bool restore, const QStringList &answers) {
        ui->RDBACKUP->setChecked(!restore);
        ui->RDRESTORE->setChecked(restore);
        m_chosen = backup(restore ? QStringLiteral("Addresses.CDS") : QStringLiteral("Backup.d"));
        Answerer answerer(answers);
        ui->OKBtn2->click();
        return ui->Label32->text();
    };
    QCOMPARE(run(false, {}), QStringLiteral(" Files Copied."));
    QCOMPARE(run(false, {"No", "No", "No", "No", "No"}), QStringLiteral(" No Files Copied."));
    QCOMPARE(run(true, {"No", "No", "No", "No", "No"}), QStringLiteral(" No Files Restored."));
    QCOMPARE(run(true, {"Yes", "No", "No", "No", "No"}), QStringLiteral(" Files Restored."));
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));

    QCOMPARE(run(false, {"Yes", "Yes", "Yes", "Yes", "Yes"}), QStringLiteral(" Files Copied."));
    QFile damaged(backup(QStringLiteral("Notes.CDS")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("cut");
    damaged.close();
    QCOMPARE(run(true, {"Yes", "Yes", "Yes", "Yes", "Yes"}), QStringLiteral(" Restore Failed. No Files Replaced."));
    QCOMPARE(m_program->errors.size(), 1);
}

// Typed into a contact's City, not saved, then Backup: the City is in the copy, in the
// live file and still on screen.
void BackupPageTest::typedEditGoesIntoTheBackup()
{
    quillet::Store &store = Pemmo1->store();
    add(store.ClientDataSet1, "LastName", QStringLiteral("Smith"));
    store.ClientDataSet1->first();
    ui->Edit5->setFocus();
    QTest::keyClicks(ui->Edit5, QStringLiteral("Paris"));
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("City")), QStringList{QString()});

    Answerer answers({});
    ui->OKBtn2->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(ui->Label32->text(), QStringLiteral(" Files Copied."));
    QCOMPARE(columnInFile(backup(QStringLiteral("Addresses.CDS")), QStringLiteral("City")),
             QStringList{QStringLiteral("Paris")});
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("City")),
             QStringList{QStringLiteral("Paris")});
    QCOMPARE(store.ClientDataSet1->value(QStringLiteral("City")).toString(), QStringLiteral("Paris"));
    QCOMPARE(ui->Edit5->text(), QStringLiteral("Paris"));
}

void BackupPageTest::cancelledDialogChangesNothing_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("backup") << false;
    QTest::newRow("restore") << true;
}

void BackupPageTest::cancelledDialogChangesNothing()
{
    QFETCH(bool, restore);
    add(Pemmo1->store().ClientDataSet1, "LastName", QStringLiteral("Smith"));
    ui->RDRESTORE->setChecked(restore);
    m_chosen.clear();
    Answerer answerer({});
    ui->OKBtn2->click();
    QVERIFY(m_program->errors.isEmpty());
    QVERIFY(answerer.questions.isEmpty());
    QVERIFY(Pemmo1->state().WKFOLDER.isEmpty());
    QVERIFY(ui->Panel7->isHidden());
    QVERIFY(QDir(m_backup->path()).isEmpty());
    QCOMPARE(ui->SharePageView->ui->TreeView1->topLevelItemCount(), 0); // nothing reopened
}

QTEST_MAIN(BackupPageTest)
#include "tst_backuppage.moc"
