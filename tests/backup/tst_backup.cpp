// Backup and restore on the Options tab's "Backup/Restore" page, driven through its OK
// button with the folder supplied in place of the file dialogs and the replace questions
// answered in the real warning box.

#include "pemmo1.h"
#include "quillettest.h"
#include "tablelayouts.h"
#include "ui_TPemmo1.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using quillet::ClientDataSet;

namespace {

const QStringList CopyNames{QStringLiteral("Addresses.CDS"), QStringLiteral("Schedules.CDS"),
                            QStringLiteral("Notes.CDS"), QStringLiteral("Options.CDS"),
                            QStringLiteral("EMailCfg.CDS")};

QByteArray bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// The values of one column of a table file, sorted; empty when the file is missing.
QStringList columnInFile(const QString &path, const QString &column)
{
    if (!QFile::exists(path))
        return {};
    ClientDataSet t;
    t.setFileName(path);
    t.open();
    QStringList values;
    for (int row = 0; row < t.recordCount(); ++row)
        values << t.valueAt(row, t.fieldIndex(column)).toString();
    values.sort();
    return values;
}

int columnsInFile(const QString &path)
{
    ClientDataSet t;
    t.setFileName(path);
    t.open();
    return t.fieldCount();
}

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

QString question(const QString &path)
{
    return QStringLiteral("File: ") + path + QStringLiteral(" AlreadyExists. Do you want to Replace the File ?");
}

} // namespace

class BackupTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_program = std::make_unique<quillettest::RunningProgram>();
        m_backup = std::make_unique<QTemporaryDir>();
        ui = Pemmo1->ui;
        Pemmo1->SaveDialog1Chooser = [this](QFileDialog &d) {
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

    void backupWritesCopiesAndReopensTables();
    void secondBackupAsksPerExistingCopy_data();
    void secondBackupAsksPerExistingCopy();
    void failedBackupLeavesTablesOpen();
    void restoreReplacesLiveFiles_data();
    void restoreReplacesLiveFiles();
    void restoreSkipsMissingCopiesAndLiveFiles();
    void damagedCopyIsRefused_data();
    void damagedCopyIsRefused();
    void cancelledDialogChangesNothing_data();
    void cancelledDialogChangesNothing();

private:
    QString live(const QString &name) const { return m_program->path(name); }
    QString backup(const QString &name) const { return m_backup->filePath(name); }

    void addContact(const QString &last, bool write)
    {
        ClientDataSet *t = Pemmo1->store().ClientDataSet1;
        t->append();
        t->setValue(QStringLiteral("LastName"), last);
        t->post();
        if (write)
            t->saveToFile();
    }
    void addAppointment(const QString &title)
    {
        ClientDataSet *t = Pemmo1->store().ClientDataSet2;
        t->append();
        t->setValue(QStringLiteral("Date"), QStringLiteral("01/02/2026"));
        t->setValue(QStringLiteral("EventDescription"), title);
        t->post();
        t->saveToFile();
    }
    void addNote(const QString &name)
    {
        ClientDataSet *t = Pemmo1->store().ClientDataSet3;
        t->append();
        t->setValue(QStringLiteral("NoteName"), name);
        t->post();
        t->saveToFile();
    }
    void addAccount(const QString &name)
    {
        ClientDataSet *t = Pemmo1->store().ClientDataSet4;
        t->append();
        t->setValue(QStringLiteral("AccountName"), name);
        t->post();
        t->saveToFile();
    }
    void setFromAddress(const QString &address)
    {
        ui->Edit32->setText(address);
        Pemmo1->UpDateOptionsFile();
    }
    // One record of each kind, written; then a backup into the empty folder.
    void fillAndBackUp()
    {
        addContact(QStringLiteral("Smith"), true);
        addAppointment(QStringLiteral("Dentist"));
        addNote(QStringLiteral("Shopping"));
        addAccount(QStringLiteral("Home"));
        setFromAddress(QStringLiteral("first@example.org"));
        Answerer none({});
        ui->OKBtn2->click();
        QVERIFY(none.questions.isEmpty());
        QVERIFY(m_program->errors.isEmpty());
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

void BackupTest::backupWritesCopiesAndReopensTables()
{
    addContact(QStringLiteral("Smith"), true);
    addContact(QStringLiteral("Jones"), false); // posted, not yet written
    addAppointment(QStringLiteral("Dentist"));
    addNote(QStringLiteral("Shopping"));
    addAccount(QStringLiteral("Home"));
    QCOMPARE(ui->TreeView1->topLevelItemCount(), 0);
    QVERIFY(ui->Panel7->isHidden());

    Answerer answers({});
    ui->OKBtn2->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QVERIFY(answers.questions.isEmpty());
    QCOMPARE(m_dialogFile, QStringLiteral("Backup.d"));
    QCOMPARE(Pemmo1->state().WKFOLDER, m_backup->path());
    QVERIFY(!ui->Panel7->isHidden());
    QCOMPARE(ui->Label32->text(), QStringLiteral(" Files Copied."));

    // The five copies and nothing else (no "Backup.d", no letters).
    QStringList written = QDir(m_backup->path()).entryList(QDir::Files);
    written.sort();
    QStringList expected = CopyNames;
    expected.sort();
    QCOMPARE(written, expected);
    QCOMPARE(columnInFile(backup(QStringLiteral("Addresses.CDS")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    QCOMPARE(columnInFile(backup(QStringLiteral("Schedules.CDS")), QStringLiteral("EventDescription")),
             QStringList{QStringLiteral("Dentist")});
    QCOMPARE(columnInFile(backup(QStringLiteral("Notes.CDS")), QStringLiteral("NoteName")),
             QStringList{QStringLiteral("Shopping")});
    QCOMPARE(columnInFile(backup(QStringLiteral("EMailCfg.CDS")), QStringLiteral("AccountName")),
             QStringList{QStringLiteral("Home")});
    QCOMPARE(columnsInFile(backup(QStringLiteral("Options.CDS"))), 29);

    // Closing wrote the posted contact to the live file; the tables are open on their
    // own files again and the share lists were rebuilt.
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    for (auto [table, name] : {std::pair{Pemmo1->store().ClientDataSet1, "Addresses.cds"},
                               std::pair{Pemmo1->store().ClientDataSet2, "Schedules.cds"},
                               std::pair{Pemmo1->store().ClientDataSet3, "Notes.cds"},
                               std::pair{Pemmo1->store().ClientDataSet5, "Options.cds"}}) {
        QVERIFY(table->active());
        QCOMPARE(QFileInfo(table->fileName()), QFileInfo(live(QString::fromLatin1(name))));
    }
    QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), 2);
    QCOMPARE(ui->TreeView1->topLevelItemCount(), 2);
    QCOMPARE(ui->TreeView2->topLevelItemCount(), 1);
    QCOMPARE(ui->TreeView3->topLevelItemCount(), 1);

    // Later writes go to the data folder, never into the copies.
    const QByteArray optionsCopy = bytes(backup(QStringLiteral("Options.CDS")));
    const QByteArray accountsCopy = bytes(backup(QStringLiteral("EMailCfg.CDS")));
    addAccount(QStringLiteral("Work"));
    setFromAddress(QStringLiteral("later@example.org"));
    QCOMPARE(columnInFile(live(QStringLiteral("EMailCfg.cds")), QStringLiteral("AccountName")),
             (QStringList{QStringLiteral("Home"), QStringLiteral("Work")}));
    QCOMPARE(columnInFile(live(QStringLiteral("Options.cds")), QStringLiteral("FromEMail")),
             QStringList{QStringLiteral("later@example.org")});
    QCOMPARE(bytes(backup(QStringLiteral("EMailCfg.CDS"))), accountsCopy);
    QCOMPARE(bytes(backup(QStringLiteral("Options.CDS"))), optionsCopy);
}

void BackupTest::secondBackupAsksPerExistingCopy_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("kept"); // index of the copy that must stay unchanged, -1 none
    QTest::newRow("all Yes") << QStringList{"Yes", "Yes", "Yes", "Yes", "Yes"} << -1;
    QTest::newRow("No for contacts") << QStringList{"No", "Yes", "Yes", "Yes", "Yes"} << 0;
    QTest::newRow("closed for appointments") << QStringList{"Yes", "close", "Yes", "Yes", "Yes"} << 1;
    QTest::newRow("No for notes") << QStringList{"Yes", "Yes", "No", "Yes", "Yes"} << 2;
    QTest::newRow("No for settings") << QStringList{"Yes", "Yes", "Yes", "No", "Yes"} << 3;
    QTest::newRow("Escape for accounts") << QStringList{"Yes", "Yes", "Yes", "Yes", "escape"} << 4;
}

void BackupTest::secondBackupAsksPerExistingCopy()
{
    QFETCH(QStringList, answers);
    QFETCH(int, kept);
    fillAndBackUp();
    QList<QByteArray> before;
    for (const QString &name : CopyNames)
        before << bytes(backup(name));

    addContact(QStringLiteral("Jones"), true);
    addAppointment(QStringLiteral("Meeting"));
    addNote(QStringLiteral("Garden"));
    addAccount(QStringLiteral("Work"));
    setFromAddress(QStringLiteral("second@example.org"));

    Answerer answerer(answers);
    ui->OKBtn2->click();
    QVERIFY(m_program->errors.isEmpty());
    QStringList expected;
    for (const QString &name : CopyNames)
        expected << question(m_backup->path() + QStringLiteral("/") + name);
    QCOMPARE(answerer.questions, expected);
    for (int i = 0; i < CopyNames.size(); ++i) {
        const QByteArray now = bytes(backup(CopyNames[i]));
        if (i == kept)
            QVERIFY2(now == before[i], qPrintable(CopyNames[i] + " was replaced"));
        else
            QVERIFY2(now != before[i], qPrintable(CopyNames[i] + " was not replaced"));
    }
    QCOMPARE(ui->Label32->text(), QStringLiteral(" Files Copied."));
}

// A copy that cannot be written reports the error; the tables closed before it are open
// again on their live files, and nothing posted is lost.
void BackupTest::failedBackupLeavesTablesOpen()
{
    addContact(QStringLiteral("Smith"), true);
    addContact(QStringLiteral("Jones"), false);
    QVERIFY(QDir(m_backup->path()).mkdir(QStringLiteral("Schedules.CDS"))); // not writable as a file

    Answerer answers({"Yes"});
    ui->OKBtn2->click();
    QCOMPARE(m_program->errors.size(), 1);
    QCOMPARE(answers.questions.size(), 1);
    QVERIFY(ui->Label32->text() != QStringLiteral(" Files Copied."));
    for (ClientDataSet *t : {Pemmo1->store().ClientDataSet1, Pemmo1->store().ClientDataSet2, Pemmo1->store().ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
    QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), 2);
    QCOMPARE(QFileInfo(Pemmo1->store().ClientDataSet1->fileName()), QFileInfo(live(QStringLiteral("Addresses.cds"))));
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    QCOMPARE(columnInFile(backup(QStringLiteral("Addresses.CDS")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
}

void BackupTest::restoreReplacesLiveFiles_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("kept"); // index of the live file that must stay as it was, -1 none
    QTest::newRow("all Yes") << QStringList{"Yes", "Yes", "Yes", "Yes", "Yes"} << -1;
    QTest::newRow("No for contacts") << QStringList{"No", "Yes", "Yes", "Yes", "Yes"} << 0;
    QTest::newRow("closed for appointments") << QStringList{"Yes", "close", "Yes", "Yes", "Yes"} << 1;
    QTest::newRow("Escape for notes") << QStringList{"Yes", "Yes", "escape", "Yes", "Yes"} << 2;
    QTest::newRow("No for accounts") << QStringList{"Yes", "Yes", "Yes", "Yes", "No"} << 4;
}

void BackupTest::restoreReplacesLiveFiles()
{
    QFETCH(QStringList, answers);
    QFETCH(int, kept);
    fillAndBackUp();
    addContact(QStringLiteral("Jones"), true);
    Pemmo1->LoadTreeView1(); // as the toolbar's Save does
    addAppointment(QStringLiteral("Meeting"));
    addNote(QStringLiteral("Garden"));
    addAccount(QStringLiteral("Work"));
    setFromAddress(QStringLiteral("second@example.org"));
    const int contactsListed = ui->TreeView1->topLevelItemCount();
    QCOMPARE(contactsListed, 2);

    chooseRestore(QStringLiteral("Notes.CDS"));
    Answerer answerer(answers);
    ui->OKBtn2->click();
    QVERIFY2(m_program->errors.isEmpty(), qPrintable(m_program->errors.join('\n')));
    QCOMPARE(m_dialogFile, QStringLiteral("Restore.d"));
    QCOMPARE(m_dialogFilters, QStringList{QStringLiteral("CDS Files (*.CDS)")});
    QCOMPARE(Pemmo1->state().WKFOLDER, m_backup->path());
    QCOMPARE(ui->Label32->text(), QStringLiteral(" Files Restored."));
    QStringList expected;
    for (const QString &name : CopyNames)
        expected << question(Pemmo1->state().ROOTPATH + QStringLiteral("/") + name);
    QCOMPARE(answerer.questions, expected);

    const struct {
        const char *file, *column;
        QStringList restored, later;
    } files[] = {
        {"Addresses.cds", "LastName", {"Smith"}, {"Jones", "Smith"}},
        {"Schedules.cds", "EventDescription", {"Dentist"}, {"Dentist", "Meeting"}},
        {"Notes.cds", "NoteName", {"Shopping"}, {"Garden", "Shopping"}},
        {"Options.cds", "FromEMail", {"first@example.org"}, {"second@example.org"}},
        {"EMailCfg.cds", "AccountName", {"Home"}, {"Home", "Work"}},
    };
    for (int i = 0; i < 5; ++i) {
        const QString name = QString::fromLatin1(files[i].file);
        QCOMPARE(columnInFile(live(name), QString::fromLatin1(files[i].column)),
                 i == kept ? files[i].later : files[i].restored);
    }

    // The tables are open on the restored files; the share list is not rebuilt.
    for (ClientDataSet *t : {Pemmo1->store().ClientDataSet1, Pemmo1->store().ClientDataSet2, Pemmo1->store().ClientDataSet3,
                             Pemmo1->store().ClientDataSet4, Pemmo1->store().ClientDataSet5})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
    QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), kept == 0 ? 2 : 1);
    QCOMPARE(Pemmo1->store().ClientDataSet2->recordCount(), kept == 1 ? 2 : 1);
    QCOMPARE(Pemmo1->store().ClientDataSet3->recordCount(), kept == 2 ? 2 : 1);
    QCOMPARE(QFileInfo(Pemmo1->store().ClientDataSet1->fileName()), QFileInfo(live(QStringLiteral("Addresses.cds"))));
    QCOMPARE(ui->TreeView1->topLevelItemCount(), contactsListed);
    // The running settings are not taken from the restored file.
    QCOMPARE(ui->Edit32->text(), QStringLiteral("second@example.org"));
}

void BackupTest::restoreSkipsMissingCopiesAndLiveFiles()
{
    // The backup closes the three record tables, which writes their live files; then
    // the live accounts file goes, as if it had never been written.
    {
        Answerer none({});
        ui->OKBtn2->click();
        QVERIFY(none.questions.isEmpty());
    }
    QFile::remove(live(QStringLiteral("EMailCfg.cds")));
    QVERIFY(QFile::exists(backup(QStringLiteral("EMailCfg.CDS"))));
    QVERIFY(QFile::remove(backup(QStringLiteral("Notes.CDS"))));

    chooseRestore(QStringLiteral("Addresses.CDS"));
    Answerer answerer({"Yes", "Yes", "Yes"});
    ui->OKBtn2->click();
    QVERIFY(m_program->errors.isEmpty());
    QCOMPARE(answerer.questions,
             (QStringList{question(Pemmo1->state().ROOTPATH + QStringLiteral("/Addresses.CDS")),
                          question(Pemmo1->state().ROOTPATH + QStringLiteral("/Schedules.CDS")),
                          question(Pemmo1->state().ROOTPATH + QStringLiteral("/Options.CDS"))}));
    QVERIFY(!QFile::exists(live(QStringLiteral("EMailCfg.cds"))));
    QCOMPARE(ui->Label32->text(), QStringLiteral(" Files Restored."));
}

void BackupTest::damagedCopyIsRefused_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a table file") << "garbage";
    QTest::newRow("cut short") << "truncated";
    QTest::newRow("a table of another kind") << "notes";
    QTest::newRow("empty file") << "empty";
}

void BackupTest::damagedCopyIsRefused()
{
    QFETCH(QString, damage);
    fillAndBackUp();
    const QString copy = backup(QStringLiteral("Addresses.CDS"));
    if (damage == QLatin1String("garbage"))
        writeBytes(copy, QByteArray("this is not a table file at all\n").repeated(20));
    else if (damage == QLatin1String("truncated"))
        writeBytes(copy, bytes(copy).left(bytes(copy).size() / 2));
    else if (damage == QLatin1String("empty"))
        writeBytes(copy, {});
    else
        quillettest::writeTable(copy, layouts::notes(), {{{"NoteName", "Stray"}}});
    addContact(QStringLiteral("Jones"), true);
    const QByteArray liveBefore = bytes(live(QStringLiteral("Addresses.cds")));

    chooseRestore(QStringLiteral("Addresses.CDS"));
    Answerer answerer({"Yes", "Yes", "Yes", "Yes", "Yes"});
    ui->OKBtn2->click();
    QCOMPARE(m_program->errors.size(), 1);
    QCOMPARE(answerer.questions.size(), 1); // the restore stops at the damaged copy
    QCOMPARE(bytes(live(QStringLiteral("Addresses.cds"))), liveBefore);
    QVERIFY(Pemmo1->store().ClientDataSet1->active());
    QCOMPARE(Pemmo1->store().ClientDataSet1->recordCount(), 2);
    QCOMPARE(columnInFile(live(QStringLiteral("Schedules.cds")), QStringLiteral("EventDescription")),
             QStringList{QStringLiteral("Dentist")});
    QVERIFY(ui->Label32->text() != QStringLiteral(" Files Restored."));
}

void BackupTest::cancelledDialogChangesNothing_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("backup") << false;
    QTest::newRow("restore") << true;
}

void BackupTest::cancelledDialogChangesNothing()
{
    QFETCH(bool, restore);
    addContact(QStringLiteral("Smith"), true);
    ui->RDRESTORE->setChecked(restore);
    m_chosen.clear();
    Answerer answerer({});
    ui->OKBtn2->click();
    QVERIFY(m_program->errors.isEmpty());
    QVERIFY(answerer.questions.isEmpty());
    QVERIFY(Pemmo1->state().WKFOLDER.isEmpty());
    QVERIFY(ui->Panel7->isHidden());
    QVERIFY(QDir(m_backup->path()).isEmpty());
    QCOMPARE(ui->TreeView1->topLevelItemCount(), 0); // nothing reopened
}

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
