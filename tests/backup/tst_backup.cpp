// Backup and restore over the tables of a Store in a data folder of its own, without any
// window: copies written into a backup folder and read back, the replace questions
// answered by a callback. The page itself, with its dialogs and warning boxes, is driven
// in tst_backuppage.

#include "appstate.h"
#include "backupfiles.h"
#include "backupcopies.h"
#include "clientdataset.h"
#include "store.h"
#include "tablelayouts.h"

#include "realfaults.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using backuptest::bytes;
using backuptest::columnInFile;
using backuptest::question;
using quillet::ClientDataSet;

namespace {

const QStringList CopyNames{QStringLiteral("Addresses.CDS"), QStringLiteral("Schedules.CDS"),
                            QStringLiteral("Notes.CDS"), QStringLiteral("Options.CDS"),
                            QStringLiteral("EMailCfg.CDS")};

void writeBytes(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

int columnsInFile(const QString &path)
{
    ClientDataSet t;
    t.setFileName(path);
    t.open();
    return t.fieldCount();
}

// Answers the replace questions in the order given ("Yes" lets the file be replaced; any
// other answer, or none left, refuses) and records every question asked.
class Answerer {
public:
    explicit Answerer(QStringList answers = {}) : m_answers(std::move(answers)) {}
    quillet::MayReplace callback()
    {
        return [this](const QString &path) {
            questions << quillet::replaceQuestion(path);
            return !m_answers.isEmpty() && m_answers.takeFirst() == QLatin1String("Yes");
        };
    }
    QStringList questions;

private:
    QStringList m_answers;
};

} // namespace

class BackupTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void backupWritesCopiesAndReopensTables();
    void secondBackupAsksPerExistingCopy_data();
    void secondBackupAsksPerExistingCopy();
    void failedBackupLeavesTablesOpen();
    void restoreReplacesLiveFiles_data();
    void restoreReplacesLiveFiles();
    void restoreSkipsMissingCopiesOnly();
    void restoreIntoNewDataFolder();
    void damagedCopyIsRefused_data();
    void damagedCopyIsRefused();
    void pendingEditGoesIntoTheBackup();
    void editThatCannotBePostedStopsTheBackup();
    void restoreWithOneBadCopyReplacesNothing();
    void failedReplacePutsBackWhatWasReplaced();
    void folderOfChosenPath_data();
    void folderOfChosenPath();

private:
    QString live(const QString &name) const { return m_data->filePath(name); }
    QString backup(const QString &name) const { return m_backup->filePath(name); }
    ClientDataSet *table(ClientDataSet *quillet::Store::*t) const { return (*m_store).*t; }

    void backUp(Answerer &answerer)
    {
        quillet::BackupHooks hooks;
        hooks.mayReplace = answerer.callback();
        hooks.reopen = [this](ClientDataSet *t) {
            m_reopened << t;
            if (t == m_store->ClientDataSet1)
                m_store->OpenDataFile();
            else if (t == m_store->ClientDataSet2)
                m_store->OpenDataFile2();
            else if (t == m_store->ClientDataSet3)
                m_store->OpenDataFile3();
        };
        hooks.reopened = [this] { m_reopenedAt << m_reopened.size(); };
        quillet::backupTables(*m_store, m_state, m_backup->path(), hooks);
    }
    void restore(Answerer &answerer)
    {
        quillet::restoreTables(*m_store, m_state, m_backup->path(), answerer.callback());
    }

    void add(ClientDataSet *t, const QVariantMap &values, bool write = true)
    {
        t->append();
        for (auto it = values.begin(); it != values.end(); ++it)
            t->setValue(it.key(), it.value());
        t->post();
        if (write)
            t->saveToFile();
    }
    void addContact(const QString &last, bool write) { add(m_store->ClientDataSet1, {{"LastName", last}}, write); }
    void addAppointment(const QString &title)
    {
        add(m_store->ClientDataSet2, {{"Date", "01/02/2026"}, {"EventDescription", title}});
    }
    void addNote(const QString &name) { add(m_store->ClientDataSet3, {{"NoteName", name}}); }
    void addAccount(const QString &name) { add(m_store->ClientDataSet4, {{"AccountName", name}}); }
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
    // One record of each kind, written; then a backup into the empty folder.
    void fillAndBackUp()
    {
        addContact(QStringLiteral("Smith"), true);
        addAppointment(QStringLiteral("Dentist"));
        addNote(QStringLiteral("Shopping"));
        addAccount(QStringLiteral("Home"));
        setFromAddress(QStringLiteral("first@example.org"));
        Answerer none;
        backUp(none);
        QVERIFY(none.questions.isEmpty());
    }

    std::unique_ptr<QTemporaryDir> m_data, m_backup;
    quillet::AppState m_state;
    std::unique_ptr<quillet::Store> m_store;
    QList<ClientDataSet *> m_reopened; // tables the backup opened again, in order
    QList<int> m_reopenedAt;           // m_reopened's size each time the backup said so
};

void BackupTest::init()
{
    m_data = std::make_unique<QTemporaryDir>();
    m_backup = std::make_unique<QTemporaryDir>();
    m_store = backuptest::startedStore(m_state, m_data->path());
    m_reopened.clear();
    m_reopenedAt.clear();
}

void BackupTest::cleanup()
{
    m_store.reset();
    m_data.reset();
    m_backup.reset();
}

void BackupTest::backupWritesCopiesAndReopensTables()
{
    addContact(QStringLiteral("Smith"), true);
    addContact(QStringLiteral("Jones"), false); // posted, not yet written
    addAppointment(QStringLiteral("Dentist"));
    addNote(QStringLiteral("Shopping"));
    addAccount(QStringLiteral("Home"));

    Answerer answers;
    backUp(answers);
    QVERIFY(answers.questions.isEmpty());

    // The five copies and nothing else (no letters).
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

    // Closing wrote the posted contact to the live file; the three tables were opened
    // again through the opener, in order, and said so once, and all are open on their own
    // files.
    QCOMPARE(m_reopened, (QList<ClientDataSet *>{m_store->ClientDataSet1, m_store->ClientDataSet2,
                                                 m_store->ClientDataSet3}));
    QCOMPARE(m_reopenedAt, QList<int>{3});
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    for (auto [t, name] : {std::pair{&quillet::Store::ClientDataSet1, "Addresses.cds"},
                           std::pair{&quillet::Store::ClientDataSet2, "Schedules.cds"},
                           std::pair{&quillet::Store::ClientDataSet3, "Notes.cds"},
                           std::pair{&quillet::Store::ClientDataSet5, "Options.cds"}}) {
        QVERIFY(table(t)->active());
        QCOMPARE(QFileInfo(table(t)->fileName()), QFileInfo(live(QString::fromLatin1(name))));
    }
    QCOMPARE(m_store->ClientDataSet1->recordCount(), 2);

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
    QTest::newRow("No for appointments") << QStringList{"Yes", "No", "Yes", "Yes", "Yes"} << 1;
    QTest::newRow("No for notes") << QStringList{"Yes", "Yes", "No", "Yes", "Yes"} << 2;
    QTest::newRow("No for settings") << QStringList{"Yes", "Yes", "Yes", "No", "Yes"} << 3;
    QTest::newRow("No for accounts") << QStringList{"Yes", "Yes", "Yes", "Yes", "No"} << 4;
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
    backUp(answerer);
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
    // A refused copy leaves its table open; the tables are opened again all the same.
    for (ClientDataSet *t : {m_store->ClientDataSet1, m_store->ClientDataSet2, m_store->ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
}

// A copy that cannot be written passes the error on; the tables closed before it are open
// again on their live files, and nothing posted is lost.
void BackupTest::failedBackupLeavesTablesOpen()
{
    addContact(QStringLiteral("Smith"), true);
    addContact(QStringLiteral("Jones"), false);
    QVERIFY(QDir(m_backup->path()).mkdir(QStringLiteral("Schedules.CDS"))); // not writable as a file

    Answerer answers({"Yes"});
    QVERIFY_THROWS_EXCEPTION(std::exception, backUp(answers));
    QCOMPARE(answers.questions.size(), 1);
    // Only the contacts had been closed; they alone were opened again, and the backup
    // did not go on to say the tables are back.
    QCOMPARE(m_reopened, QList<ClientDataSet *>{m_store->ClientDataSet1});
    QVERIFY(m_reopenedAt.isEmpty());
    for (ClientDataSet *t : {m_store->ClientDataSet1, m_store->ClientDataSet2, m_store->ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
    QCOMPARE(m_store->ClientDataSet1->recordCount(), 2);
    QCOMPARE(QFileInfo(m_store->ClientDataSet1->fileName()), QFileInfo(live(QStringLiteral("Addresses.cds"))));
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    QCOMPARE(columnInFile(backup(QStringLiteral("Addresses.CDS")), QStringLiteral("LastName")),
             (QStringList{QStringLiteral("Jones"), QStringLiteral("Smith")}));
    QVERIFY(!QFile::exists(backup(QStringLiteral("Options.CDS"))));
}

void BackupTest::restoreReplacesLiveFiles_data()
{
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<int>("kept"); // index of the live file that must stay as it was, -1 none
    QTest::newRow("all Yes") << QStringList{"Yes", "Yes", "Yes", "Yes", "Yes"} << -1;
    QTest::newRow("No for contacts") << QStringList{"No", "Yes", "Yes", "Yes", "Yes"} << 0;
    QTest::newRow("No for appointments") << QStringList{"Yes", "No", "Yes", "Yes", "Yes"} << 1;
    QTest::newRow("No for notes") << QStringList{"Yes", "Yes", "No", "Yes", "Yes"} << 2;
    QTest::newRow("No for settings") << QStringList{"Yes", "Yes", "Yes", "No", "Yes"} << 3;
    QTest::newRow("No for accounts") << QStringList{"Yes", "Yes", "Yes", "Yes", "No"} << 4;
}

void BackupTest::restoreReplacesLiveFiles()
{
    QFETCH(QStringList, answers);
    QFETCH(int, kept);
    fillAndBackUp();
    addContact(QStringLiteral("Jones"), true);
    addAppointment(QStringLiteral("Meeting"));
    addNote(QStringLiteral("Garden"));
    addAccount(QStringLiteral("Work"));
    setFromAddress(QStringLiteral("second@example.org"));

    Answerer answerer(answers);
    restore(answerer);
    QStringList expected;
    for (const QString &name : CopyNames)
        expected << question(m_state.ROOTPATH + QStringLiteral("/") + name);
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

    // The tables are open on the restored files.
    for (ClientDataSet *t : {m_store->ClientDataSet1, m_store->ClientDataSet2, m_store->ClientDataSet3,
                             m_store->ClientDataSet4, m_store->ClientDataSet5})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
    QCOMPARE(m_store->ClientDataSet1->recordCount(), kept == 0 ? 2 : 1);
    QCOMPARE(m_store->ClientDataSet2->recordCount(), kept == 1 ? 2 : 1);
    QCOMPARE(m_store->ClientDataSet3->recordCount(), kept == 2 ? 2 : 1);
    QCOMPARE(m_store->ClientDataSet4->recordCount(), kept == 4 ? 2 : 1);
    QCOMPARE(QFileInfo(m_store->ClientDataSet1->fileName()), QFileInfo(live(QStringLiteral("Addresses.cds"))));
}

void BackupTest::restoreSkipsMissingCopiesOnly()
{
    // The backup closes the three record tables, which writes their live files; then
    // the live accounts file goes, as if it had never been written.
    {
        Answerer none;
        backUp(none);
        QVERIFY(none.questions.isEmpty());
    }
    addAccount(QStringLiteral("Later"));
    QFile::remove(live(QStringLiteral("EMailCfg.cds")));
    QVERIFY(QFile::exists(backup(QStringLiteral("EMailCfg.CDS"))));
    QVERIFY(QFile::remove(backup(QStringLiteral("Notes.CDS"))));

    Answerer answerer({"Yes", "Yes", "Yes"});
    QCOMPARE(quillet::restoreTables(*m_store, m_state, m_backup->path(), answerer.callback()), 4);
    // A missing copy is skipped; a missing live file is nothing to replace: no question,
    // the copy is restored.
    QCOMPARE(answerer.questions,
             (QStringList{question(m_state.ROOTPATH + QStringLiteral("/Addresses.CDS")),
                          question(m_state.ROOTPATH + QStringLiteral("/Schedules.CDS")),
                          question(m_state.ROOTPATH + QStringLiteral("/Options.CDS"))}));
    QCOMPARE(bytes(live(QStringLiteral("EMailCfg.cds"))), bytes(backup(QStringLiteral("EMailCfg.CDS"))));
    QCOMPARE(m_store->ClientDataSet4->recordCount(), 0);
}

// A first start in a new data folder leaves only the settings and the accounts files; the
// record tables are open but not written yet. A restore of a full backup brings every table
// back, asking only about the two files it replaces, and opens each through the opener.
void BackupTest::restoreIntoNewDataFolder()
{
    fillAndBackUp();
    m_store.reset();
    for (const char *name : {"Addresses.cds", "Schedules.cds", "Notes.cds"})
        QVERIFY(QFile::remove(live(QLatin1String(name))));
    m_store = std::make_unique<quillet::Store>(m_state);
    m_store->OpenDataFile();
    m_store->OpenDataFile2();
    m_store->OpenDataFile3();
    m_store->OpenDataFile4();
    QCOMPARE(m_store->ClientDataSet1->recordCount(), 0);

    Answerer answerer({"Yes", "Yes"});
    QList<ClientDataSet *> opened;
    const int restored = quillet::restoreTables(*m_store, m_state, m_backup->path(), answerer.callback(),
                                                [&](ClientDataSet *t) {
                                                    opened << t;
                                                    t->open();
                                                });
    QCOMPARE(restored, 5);
    QCOMPARE(answerer.questions,
             (QStringList{question(m_state.ROOTPATH + QStringLiteral("/Options.CDS")),
                          question(m_state.ROOTPATH + QStringLiteral("/EMailCfg.CDS"))}));
    QCOMPARE(opened, (QList<ClientDataSet *>{m_store->ClientDataSet1, m_store->ClientDataSet2,
                                             m_store->ClientDataSet3, m_store->ClientDataSet5,
                                             m_store->ClientDataSet4}));
    QCOMPARE(columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("LastName")),
             QStringList{QStringLiteral("Smith")});
    QCOMPARE(columnInFile(live(QStringLiteral("Schedules.cds")), QStringLiteral("EventDescription")),
             QStringList{QStringLiteral("Dentist")});
    QCOMPARE(columnInFile(live(QStringLiteral("Notes.cds")), QStringLiteral("NoteName")),
             QStringList{QStringLiteral("Shopping")});
    QCOMPARE(m_store->ClientDataSet1->recordCount(), 1);
    QCOMPARE(m_store->ClientDataSet2->recordCount(), 1);
    QCOMPARE(m_store->ClientDataSet3->recordCount(), 1);
    QCOMPARE(m_store->ClientDataSet4->recordCount(), 1);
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
        layouts::writeRecords(copy, layouts::notes(), {{{"NoteName", "Stray"}}});
    addContact(QStringLiteral("Jones"), true);
    const QByteArray liveBefore = bytes(live(QStringLiteral("Addresses.cds")));

    Answerer answerer({"Yes", "Yes", "Yes", "Yes", "Yes"});
    QVERIFY_THROWS_EXCEPTION(std::exception, restore(answerer));
    QCOMPARE(answerer.questions.size(), 1); // the restore stops at the damaged copy
    QCOMPARE(bytes(live(QStringLiteral("Addresses.cds"))), liveBefore);
    QVERIFY(m_store->ClientDataSet1->active());
    QCOMPARE(m_store->ClientDataSet1->recordCount(), 2);
    QCOMPARE(columnInFile(live(QStringLiteral("Schedules.cds")), QStringLiteral("EventDescription")),
             QStringList{QStringLiteral("Dentist")});
}

// What the user is typing (an unposted edit, and text still in a focused control) goes
// into the copy and the live file instead of being dropped when the table is closed.
void BackupTest::pendingEditGoesIntoTheBackup()
{
    addContact(QStringLiteral("Smith"), true);
    ClientDataSet *contacts = m_store->ClientDataSet1;
    contacts->first();
    contacts->edit();
    contacts->setValue(QStringLiteral("City"), QStringLiteral("Paris"));
    QString inControl = QStringLiteral("Smithers"); // a focused control not yet taken in
    const int committer = contacts->addEditorCommitter([&] {
        if (!inControl.isEmpty() && contacts->state() != quillet::DataSetState::Browse)
            contacts->setValue(QStringLiteral("LastName"), std::exchange(inControl, QString()));
    });
    Answerer none;
    backUp(none);
    contacts->removeEditorCommitter(committer);

    for (const QString &file : {backup(QStringLiteral("Addresses.CDS")), live(QStringLiteral("Addresses.cds"))}) {
        QCOMPARE(columnInFile(file, QStringLiteral("City")), QStringList{QStringLiteral("Paris")});
        QCOMPARE(columnInFile(file, QStringLiteral("LastName")), QStringList{QStringLiteral("Smithers")});
    }
    QVERIFY(contacts->active());
    QCOMPARE(contacts->value(QStringLiteral("City")).toString(), QStringLiteral("Paris"));
}

// A record that cannot be posted (a new note without its name) stops the backup before
// anything is written, says why, and stays as the user left it.
void BackupTest::editThatCannotBePostedStopsTheBackup()
{
    addContact(QStringLiteral("Smith"), false);
    ClientDataSet *notes = m_store->ClientDataSet3;
    notes->append();
    notes->setValue(QStringLiteral("Note"), QStringLiteral("half a thought"));
    Answerer none;
    QString error;
    try {
        backUp(none);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.startsWith(QStringLiteral("The backup was not started, nothing was changed")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("Field 'NoteName' must have a value")), qPrintable(error));
    QVERIFY(QDir(m_backup->path()).isEmpty());
    QCOMPARE(notes->state(), quillet::DataSetState::Insert);
    QCOMPARE(notes->value(QStringLiteral("Note")).toString(), QStringLiteral("half a thought"));
    QVERIFY(!QFile::exists(live(QStringLiteral("Addresses.cds"))) ||
            columnInFile(live(QStringLiteral("Addresses.cds")), QStringLiteral("LastName")).isEmpty());
}

// A good contacts copy and a cut-short appointments copy: every copy answered Yes is
// checked before any live file is replaced, so nothing is (the contact added after the
// backup stays).
void BackupTest::restoreWithOneBadCopyReplacesNothing()
{
    fillAndBackUp();
    const QString bad = backup(QStringLiteral("Schedules.CDS"));
    writeBytes(bad, bytes(bad).left(bytes(bad).size() / 2));
    addContact(QStringLiteral("Jones"), true);
    QMap<QString, QByteArray> before;
    for (const char *name : {"Addresses.cds", "Schedules.cds", "Notes.cds", "Options.cds", "EMailCfg.cds"})
        before[QLatin1String(name)] = bytes(live(QLatin1String(name)));

    Answerer answerer({"Yes", "Yes", "Yes", "Yes", "Yes"});
    QVERIFY_THROWS_EXCEPTION(std::exception, restore(answerer));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(bytes(live(it.key())) == it.value(), qPrintable(it.key()));
    QCOMPARE(m_store->ClientDataSet1->recordCount(), 2);
    for (ClientDataSet *t : {m_store->ClientDataSet1, m_store->ClientDataSet2, m_store->ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
}

// A replace that fails after others succeeded puts the replaced files back as they were.
void BackupTest::failedReplacePutsBackWhatWasReplaced()
{
    add(m_store->ClientDataSet3, {{"NoteName", "Long"}, {"Note", QString(20000, QLatin1Char('n'))}});
    fillAndBackUp();
    addContact(QStringLiteral("Jones"), true);
    addAppointment(QStringLiteral("Meeting"));
    const QByteArray contactsBefore = bytes(live(QStringLiteral("Addresses.cds")));
    const QByteArray appointmentsBefore = bytes(live(QStringLiteral("Schedules.cds")));
    // The disk takes the contacts and appointments (and their old content back), not
    // the long notes file, which comes third.
    const qint64 room = std::max(contactsBefore.size(), appointmentsBefore.size()) + 100;
    QVERIFY(bytes(backup(QStringLiteral("Notes.CDS"))).size() > room);

    Answerer answerer({"Yes", "Yes", "Yes", "Yes", "Yes"});
    QString error;
    {
        quillettest::FileSizeLimit limit(room);
        QVERIFY2(limit.isSet(), qPrintable(limit.why()));
        try {
            restore(answerer);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    QVERIFY2(error.startsWith(QStringLiteral("The restore was undone, no file was replaced")), qPrintable(error));
    QCOMPARE(bytes(live(QStringLiteral("Addresses.cds"))), contactsBefore);
    QCOMPARE(bytes(live(QStringLiteral("Schedules.cds"))), appointmentsBefore);
    QCOMPARE(m_store->ClientDataSet1->recordCount(), 2);
    QCOMPARE(m_store->ClientDataSet2->recordCount(), 2);
    QCOMPARE(columnInFile(live(QStringLiteral("Notes.cds")), QStringLiteral("NoteName")),
             (QStringList{QStringLiteral("Long"), QStringLiteral("Shopping")}));
    for (ClientDataSet *t : {m_store->ClientDataSet1, m_store->ClientDataSet2, m_store->ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));
}

void BackupTest::folderOfChosenPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::newRow("file in a folder") << "/home/a/backups/Backup.d" << "/home/a/backups";
    QTest::newRow("file at the root") << "/Backup.d" << "";
    QTest::newRow("no separator") << "Backup.d" << "Backup.d";
}

void BackupTest::folderOfChosenPath()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QCOMPARE(quillet::folderOfChosenPath(path, QLatin1Char('/')), folder);
}

QTEST_MAIN(BackupTest)
#include "tst_backup.moc"
