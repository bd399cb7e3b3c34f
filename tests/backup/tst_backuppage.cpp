// The Options tab's "Backup/Restore" page on its own: its form, and its OK button driving a
// backup or a restore over a Store, with the folder supplied in place of the file dialogs
// and the replace questions answered in the real warning box. The copying itself is
// covered in tst_backup; what the main window rebuilds after a restore in
// tst_backupinwindow.

#include "appstate.h"
#include "backupfiles.h"
#include "backuppage.h"
#include "backuppageview.h"
#include "errordisplay.h"
#include "store.h"
#include "warningboxes.h"
#include "windowhooks.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using backuptest::Answerer;
using backuptest::bytes;
using backuptest::columnInFile;
using backuptest::question;
using quillet::ClientDataSet;

// Test fixture for the page on its own. It builds a Store over a temporary data folder and a
// window holding the page. Its members record everything the page reaches outside itself: errors,
// dialog contents, tables reopened and the two signals.
class BackupPageTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void form();
    void backupAndRestoreThroughThePage();
    void failureIsShownWithoutResult_data();
    void failureIsShownWithoutResult();
    void resultSaysWhatHappened();
    void cancelledDialogChangesNothing_data();
    void cancelledDialogChangesNothing();

private:
    // The live data folder names its files with a lower-case ".cds", while the copies in the
    // backup folder use ".CDS".
    QString live(const QString &name) const { return m_data->filePath(name); }
    QString backup(const QString &name) const { return m_backup->filePath(name); }
    Ui::BackupPageView *ui() const { return m_view->ui; }

    // Adds one record to table t. Rows for ClientDataSet2 get a fixed Date first. With write false
    // the row is posted but not saved to file, so a test can check that a backup still takes it,
    // as Jones does in the copy.
    void add(ClientDataSet *t, const char *column, const QString &value, bool write = true)
    {
        t->append();
        if (t == m_store->ClientDataSet2)
            t->setValue(QStringLiteral("Date"), QStringLiteral("01/02/2026"));
        t->setValue(QString::fromLatin1(column), value);
        t->post();
        if (write)
            t->saveToFile();
    }
    // The settings record's sender address, written to Options.cds.
    void setFromAddress(const QString &address)
    {
        ClientDataSet *t = m_store->ClientDataSet5;
        t->first();
        t->edit();
        t->setValue(QStringLiteral("FromEMail"), address);
        t->post();
        t->saveToFile();
    }
    // The restore chooser returns a file in the backup folder. The page works from that file's
    // folder, which ends up in WKFOLDER.
    void chooseRestore(const QString &copy)
    {
        ui()->RDRESTORE->setChecked(true);
        m_chosen = backup(copy);
    }

    // The data folder, with its live files, and the backup folder, which holds the copies.
    std::unique_ptr<QTemporaryDir> m_data, m_backup;
    quillet::AppState m_state;
    std::unique_ptr<quillet::Store> m_store;
    std::unique_ptr<QWidget> m_window; // holds the page and the open-file dialog
    quillet::BackupPageView *m_view = nullptr;
    QFileDialog *m_openDialog = nullptr;
    // Kept as a member because the Widgets only hold its address, so it must live as long as the
    // page.
    quillet::BackupPage::FileChooser m_openChooser;
    quillet::BackupPage *m_page = nullptr;

    // Filled by the error callback given to WindowHooks. Tests expect it empty, or holding one
    // message after a failure.
    QStringList errors;
    QStringList m_reopened; // the tables opened again through the window's opener
    // The SKIP_FLG value seen at each reopen, kept parallel to m_reopened.
    QList<bool> m_skipWhileReopening;
    // Counts of the tablesReopened and tablesRestored signals.
    int m_reopenedSignals = 0, m_restoredSignals = 0;
    // What both choosers return in place of running a dialog. Clearing it makes the page act as if
    // the dialog was cancelled.
    QString m_chosen;
    // The file name preselected in whichever dialog the page set up last.
    QString m_dialogFile;
    QStringList m_dialogFilters;
};

// A data folder as the program leaves it after start-up, and the page in a window of its
// own with the window's open-file dialog.
void BackupPageTest::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_backup = std::make_unique<QTemporaryDir>();
    // Builds the store over the data folder, sharing m_state with the page.
    m_store = backuptest::startedStore(m_state, m_data->path());

    errors.clear();
    m_window = std::make_unique<QWidget>();
    // Routes every error shown in this window into errors.
    quillet::WindowHooks::attach(m_window.get(), [this](const QString &e) { errors << e; }, {});
    m_view = new quillet::BackupPageView(m_window.get());
    m_openDialog = new QFileDialog(m_window.get());
    // Records what the page put into the open dialog, then returns m_chosen without showing the
    // dialog.
    m_openChooser = [this](QFileDialog &d) {
        m_dialogFile = QFileInfo(d.selectedFiles().value(0)).fileName();
        m_dialogFilters = d.nameFilters();
        return m_chosen;
    };
    quillet::BackupPage::Widgets w;
    w.window = m_window.get();
    w.view = m_view;
    w.OpenDialog1 = m_openDialog;
    w.OpenDialog1Chooser = &m_openChooser;
    m_reopened.clear();
    m_skipWhileReopening.clear();
    m_reopenedSignals = m_restoredSignals = 0;
    // Stands in for the window's opener. It logs the table and the current SKIP_FLG, then opens
    // tables 1 to 4 through their own Store openers and any other table plainly.
    auto reopen = [this](ClientDataSet *t) {
        m_reopened << t->objectName();
        m_skipWhileReopening << m_state.SKIP_FLG;
        if (t == m_store->ClientDataSet1)
            m_store->OpenDataFile();
        else if (t == m_store->ClientDataSet2)
            m_store->OpenDataFile2();
        else if (t == m_store->ClientDataSet3)
            m_store->OpenDataFile3();
        else if (t == m_store->ClientDataSet4)
            m_store->OpenDataFile4();
        else
            t->open();
    };
    // The page is a child of the window, so resetting the window destroys it.
    m_page = new quillet::BackupPage(*m_store, m_state, w, reopen, m_window.get());
    connect(m_page, &quillet::BackupPage::tablesReopened, this, [this] { ++m_reopenedSignals; });
    connect(m_page, &quillet::BackupPage::tablesRestored, this, [this] { ++m_restoredSignals; });
    // The save chooser is set on the page itself after construction, unlike the open chooser,
    // which is passed in the Widgets.
    m_page->SaveDialog1Chooser = [this](QFileDialog &d) {
        m_dialogFile = QFileInfo(d.selectedFiles().value(0)).fileName();
        return m_chosen;
    };
    // By default a backup aims at Backup.d in the backup folder. Only its folder is used, and the
    // file itself is never created.
    m_chosen = backup(QStringLiteral("Backup.d"));
    m_window->resize(1024, 300);
    m_window->show();
}

void BackupPageTest::cleanup()
{
    // The window goes first, taking the page, view and dialog with it, before the Store that was
    // passed to the page. The folders go last.
    m_window.reset();
    m_store.reset();
    m_data.reset();
    m_backup.reset();
}

// The page as the form makes it: its captions, "Backup Files" chosen, the two choices
// excluding each other.
void BackupPageTest::form()
{
    QCOMPARE(m_view->objectName(), QStringLiteral("BackupPageView"));
    QCOMPARE(ui()->RDBACKUP->text(), QStringLiteral("Backup Files"));
    QCOMPARE(ui()->RDRESTORE->text(), QStringLiteral("Restore Files"));
    QCOMPARE(ui()->OKBtn2->text(), QStringLiteral("OK"));
    QCOMPARE(ui()->Label32->text(), QStringLiteral("Copy Files"));
    // BACKREST groups exactly the two radio buttons, so clicking one unchecks the other.
    QCOMPARE(ui()->BACKREST->buttons().size(), 2);
    QVERIFY(ui()->BACKREST->buttons().contains(ui()->RDBACKUP));
    QVERIFY(ui()->BACKREST->buttons().contains(ui()->RDRESTORE));
    QVERIFY(ui()->RDBACKUP->isChecked());
    ui()->RDRESTORE->click();
    QVERIFY(!ui()->RDBACKUP->isChecked());
    // The result line sits on Panel7, so hiding Panel7 hides the result while OK on Panel6 stays
    // usable.
    QCOMPARE(ui()->Label32->parentWidget(), ui()->Panel7);
    QCOMPARE(ui()->OKBtn2->parentWidget(), ui()->Panel6);
}

void BackupPageTest::backupAndRestoreThroughThePage()
{
    // Jones is posted but not written, to show that the backup saves pending rows before copying.
    add(m_store->ClientDataSet1, "LastName", QStringLiteral("Smith"));
    add(m_store->ClientDataSet1, "LastName", QStringLiteral("Jones"), false); // posted, not yet written
    add(m_store->ClientDataSet2, "EventDescription", QStringLiteral("Dentist"));
    add(m_store->ClientDataSet3, "NoteName", QStringLiteral("Shopping"));
    add(m_store->ClientDataSet4, "AccountName", QStringLiteral("Home"));
    setFromAddress(QStringLiteral("first@example.org"));
    ui()->Panel7->hide(); // as the window shows the page

    // Backup: the copies are made, the tables reopened through the window's opener.
    {
        // An empty list closes any box that comes up. None does, because the backup folder starts
        // empty.
        Answerer answers({});
        ui()->OKBtn2->click();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        QVERIFY(answers.questions.isEmpty());
    }
    QCOMPARE(m_dialogFile, QStringLiteral("Backup.d"));
    // WKFOLDER becomes the folder of the chosen file, not the file.
    QCOMPARE(m_state.WKFOLDER, m_backup->path());
    QVERIFY(!ui()->Panel7->isHidden());
    QCOMPARE(ui()->Label32->text(), QStringLiteral(" Files Copied."));
    QVERIFY(!QFile::exists(backup(QStringLiteral("Backup.d"))));
    QCOMPARE(columnInFile(backup(QStringLiteral("Addresses.CDS")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    for (ClientDataSet *t : {m_store->ClientDataSet1, m_store->ClientDataSet2, m_store->ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
    // Only the first three tables are reopened, in this order, with one tablesReopened signal for
    // the whole run.
    QCOMPARE(m_reopened, (QStringList{"ClientDataSet1", "ClientDataSet2", "ClientDataSet3"}));
    QCOMPARE(m_reopenedSignals, 1);
    QCOMPARE(m_restoredSignals, 0);

    // Later changes, then a restore answered in the warning box: closing it or pressing
    // Escape refuses like No.
    add(m_store->ClientDataSet1, "LastName", QStringLiteral("Brown"));
    add(m_store->ClientDataSet2, "EventDescription", QStringLiteral("Meeting"));
    add(m_store->ClientDataSet3, "NoteName", QStringLiteral("Garden"));
    add(m_store->ClientDataSet4, "AccountName", QStringLiteral("Work"));
    setFromAddress(QStringLiteral("second@example.org"));

    chooseRestore(QStringLiteral("Notes.CDS"));
    m_reopened.clear();
    m_skipWhileReopening.clear();
    Answerer answerer({"Yes", "close", "Yes", "escape", "Yes"});
    ui()->OKBtn2->click();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // The restore dialog preselects Restore.d and filters on CDS files.
    QCOMPARE(m_dialogFile, QStringLiteral("Restore.d"));
    QCOMPARE(m_dialogFilters, QStringList{QStringLiteral("CDS Files (*.CDS)")});
    QCOMPARE(m_state.WKFOLDER, m_backup->path());
    QCOMPARE(ui()->Label32->text(), QStringLiteral(" Files Restored."));
    QStringList expected;
    for (const char *name : {"Addresses.CDS", "Schedules.CDS", "Notes.CDS", "Options.CDS", "EMailCfg.CDS"})
        expected << question(m_state.ROOTPATH + QStringLiteral("/") + QLatin1String(name));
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
    // The restored Addresses holds Smith and Jones, so the reloaded table counts 2.
    QCOMPARE(m_store->ClientDataSet1->recordCount(), 2);
    // The restored tables are opened again with SKIP_FLG set, which is cleared after.
    QVERIFY(!m_reopened.isEmpty());
    // Every reopen during the restore saw SKIP_FLG set.
    QVERIFY(!m_skipWhileReopening.contains(false));
    QVERIFY(!m_state.SKIP_FLG);
    QCOMPARE(m_restoredSignals, 1);
}

void BackupPageTest::failureIsShownWithoutResult_data()
{
    // False fails a backup, because a folder named like a copy blocks writing it. True fails a
    // restore from a damaged copy.
    QTest::addColumn<bool>("restore");
    QTest::newRow("copy cannot be written") << false;
    QTest::newRow("copy is damaged") << true;
}

// An error goes to the error display, the result text is not shown and every table is
// open again.
void BackupPageTest::failureIsShownWithoutResult()
{
    QFETCH(bool, restore);
    add(m_store->ClientDataSet1, "LastName", QStringLiteral("Smith"));
    add(m_store->ClientDataSet1, "LastName", QStringLiteral("Jones"), false);
    if (restore) {
        QFile damaged(backup(QStringLiteral("Addresses.CDS")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("this is not a table file at all\n");
        damaged.close();
        chooseRestore(QStringLiteral("Addresses.CDS"));
    } else {
        QVERIFY(QDir(m_backup->path()).mkdir(QStringLiteral("Schedules.CDS"))); // not writable as a file
    }
    // Snapshot of the live contacts file, to prove a failed restore leaves it byte for byte.
    const QByteArray liveBefore = bytes(live(QStringLiteral("Addresses.cds")));

    // Both rows raise exactly one box, answered Yes.
    Answerer answers({"Yes"});
    ui()->OKBtn2->click();
    QCOMPARE(errors.size(), 1);
    QCOMPARE(answers.questions.size(), 1);
    QCOMPARE(ui()->Label32->text(), restore ? QStringLiteral(" Restore Failed. No Files Replaced.")
                                            : QStringLiteral(" Backup Failed."));
    for (ClientDataSet *t : {m_store->ClientDataSet1, m_store->ClientDataSet2, m_store->ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
    // Jones, posted but never written, is still in the table after the failure.
    QCOMPARE(m_store->ClientDataSet1->recordCount(), 2);
    if (restore) {
        QCOMPARE(bytes(live(QStringLiteral("Addresses.cds"))), liveBefore);
        QCOMPARE(m_restoredSignals, 1); // the tables closed for it are open again
        QVERIFY(!m_state.SKIP_FLG);
    }
}

// The result line after each run: copied, nothing copied (every question No), restored,
// nothing restored, and a failed restore after a backup (not the backup's stale text).
void BackupPageTest::resultSaysWhatHappened()
{
    add(m_store->ClientDataSet1, "LastName", QStringLiteral("Smith"));
    // Sets both radio buttons explicitly, since one run follows another, and returns the result
    // line left by that run.
    auto run = [&](bool restore, const QStringList &answers) {
        ui()->RDBACKUP->setChecked(!restore);
        ui()->RDRESTORE->setChecked(restore);
        m_chosen = backup(restore ? QStringLiteral("Addresses.CDS") : QStringLiteral("Backup.d"));
        Answerer answerer(answers);
        ui()->OKBtn2->click();
        return ui()->Label32->text();
    };
    // The first backup meets no existing copies, so it asks nothing.
    QCOMPARE(run(false, {}), QStringLiteral(" Files Copied."));
    // Now all five copies exist, so five questions come up. Refusing every one copies nothing.
    QCOMPARE(run(false, {"No", "No", "No", "No", "No"}), QStringLiteral(" No Files Copied."));
    QCOMPARE(run(true, {"No", "No", "No", "No", "No"}), QStringLiteral(" No Files Restored."));
    // One Yes, for Addresses, is enough for the "Files Restored" result.
    QCOMPARE(run(true, {"Yes", "No", "No", "No", "No"}), QStringLiteral(" Files Restored."));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));

    QCOMPARE(run(false, {"Yes", "Yes", "Yes", "Yes", "Yes"}), QStringLiteral(" Files Copied."));
    // Notes.CDS is cut short after a full backup, so the next restore fails even though Addresses
    // is answered Yes before it. The failure text replaces "Files Copied".
    QFile damaged(backup(QStringLiteral("Notes.CDS")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    damaged.write("cut");
    damaged.close();
    QCOMPARE(run(true, {"Yes", "Yes", "Yes", "Yes", "Yes"}), QStringLiteral(" Restore Failed. No Files Replaced."));
    QCOMPARE(errors.size(), 1);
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
    add(m_store->ClientDataSet1, "LastName", QStringLiteral("Smith"));
    // Hidden as the window shows the page, to check that a cancel leaves it hidden.
    ui()->Panel7->hide();
    ui()->RDRESTORE->setChecked(restore);
    // An empty choice acts as a cancelled dialog.
    m_chosen.clear();
    Answerer answerer({});
    ui()->OKBtn2->click();
    QVERIFY(errors.isEmpty());
    QVERIFY(answerer.questions.isEmpty());
    // WKFOLDER stays empty, and the backup folder gets no file.
    QVERIFY(m_state.WKFOLDER.isEmpty());
    QVERIFY(ui()->Panel7->isHidden());
    QVERIFY(QDir(m_backup->path()).isEmpty());
    QVERIFY(m_reopened.isEmpty()); // nothing closed, nothing reopened
    QCOMPARE(m_reopenedSignals + m_restoredSignals, 0);
}

QTEST_MAIN(BackupPageTest)
#include "tst_backuppage.moc"
