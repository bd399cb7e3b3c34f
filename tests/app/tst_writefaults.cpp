// Every file the program writes, under real write faults: a full disk (reproduced through
// the file-size limit, with SIGXFSZ ignored as the program does) and a commit that fails
// (the old file cannot be replaced). Each time the old file stays byte for byte, the error
// names the file and the system's reason, and no temporary file is left; for a small file
// (held in the write buffer until the commit) and a large one.

#include "appsettings.h"
#include "backupcopies.h"
#include "pemmo1.h"
#include "quillettest.h"
#include "realfaults.h"
#include "savefile.h"
#include "sharepage.h"
#include "store.h"
#include "transfer.h"
#include "ui_TPemmo1.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using quillet::ClientDataSet;

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The save temporaries in a folder.
QStringList temporariesIn(const QString &folder)
{
    QStringList found;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (quillet::isSaveTemporary(name))
            found << name;
    return found;
}

// Appends a record holding `text` in its first text column (every required column filled).
void appendRecordWith(ClientDataSet *t, const QString &text)
{
    t->append();
    bool placed = false;
    for (int pos = 0; pos < t->fieldCount(); ++pos) {
        const quillet::FieldDef &f = t->fields()[pos];
        const bool isText = f.type == quillet::FieldType::String || f.type == quillet::FieldType::Memo;
        if (isText && !placed) {
            t->setValue(pos, text);
            placed = true;
        } else if (f.required && isText) {
            t->setValue(pos, QStringLiteral("x"));
        } else if (f.required && f.type != quillet::FieldType::AutoInc) {
            t->setValue(pos, 1);
        }
    }
    t->post();
}

} // namespace

class WriteFaultsTest : public QObject {
    Q_OBJECT
private slots:
    void oldFileStaysWhole_data();
    void oldFileStaysWhole();
};

void WriteFaultsTest::oldFileStaysWhole_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("size"); // characters of new content

    const QStringList files = {"Addresses.cds", "Schedules.cds", "Notes.cds",   "EMailCfg.cds",
                               "Options.cds",   "Letters.cds",   "TranNote.cds", "received TranAddr.cds",
                               "Quillet.ini",   "backup Notes.CDS"};
    for (const QString &file : files)
        for (const QString &fault : {QStringLiteral("commit"), QStringLiteral("full disk")})
            for (const int size : {6000, 2 << 20})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3").arg(file, fault, size < 16000 ? "small" : "large")))
                    << file << fault << size;
}

void WriteFaultsTest::oldFileStaysWhole()
{
    QFETCH(QString, file);
    QFETCH(QString, fault);
    QFETCH(int, size);
    quillettest::RunningProgram p;
    quillet::Store &store = Pemmo1->store();
    QTemporaryDir backupFolder;
    quillet::BackupHooks hooks;
    hooks.mayReplace = [](const QString &) { return true; };
    const QString text(size, QLatin1Char('n'));

    // What writes the file, and where it lies.
    QString path;
    std::function<void()> write;
    if (file == QLatin1String("TranNote.cds")) {
        path = p.path(file);
        auto build = [&] {
            Pemmo1->sharePage()->LoadTreeView3();
            Pemmo1->sharePage()->buildPendingLists(); // the list is not shown
            for (int i = 0; i < Pemmo1->ui->SharePageView->ui->TreeView3->topLevelItemCount(); ++i)
                Pemmo1->ui->SharePageView->ui->TreeView3->topLevelItem(i)->setCheckState(0, Qt::Checked);
            Pemmo1->sharePage()->BuildTransferFile(QStringLiteral("Note"));
        };
        appendRecordWith(store.ClientDataSet3, QStringLiteral("Old"));
        build();
        store.ClientDataSet9->close();
        appendRecordWith(store.ClientDataSet3, text);
        write = build;
    } else if (file.startsWith(QLatin1String("received "))) {
        path = p.path(file.mid(9));
        quillet::writeReceivedFile(path, QByteArray("old bytes"));
        write = [&] { quillet::writeReceivedFile(path, text.toUtf8()); };
    } else if (file == QLatin1String("Quillet.ini")) {
        path = Pemmo1->state().settings.fileName();
        Pemmo1->state().settings.setValue(QStringLiteral("old/key"), QStringLiteral("old value"));
        write = [&] { Pemmo1->state().settings.setValue(QStringLiteral("new/key"), text); };
    } else if (file.startsWith(QLatin1String("backup "))) {
        path = backupFolder.filePath(file.mid(7));
        appendRecordWith(store.ClientDataSet3, QStringLiteral("Old"));
        quillet::backupTables(store, Pemmo1->state(), backupFolder.path(), hooks);
        appendRecordWith(store.ClientDataSet3, text);
        write = [&] { quillet::backupTables(store, Pemmo1->state(), backupFolder.path(), hooks); };
    } else {
        path = p.path(file);
        store.openOrCreate(store.ClientDataSet5, QStringLiteral("Options.cds"));
        ClientDataSet *table = nullptr;
        for (ClientDataSet *t : store.tables())
            if (t->active() && QFileInfo(t->fileName()).fileName() == file)
                table = t;
        QVERIFY2(table, qPrintable(file));
        table->saveToFile();
        appendRecordWith(table, text);
        write = [table] { table->saveToFile(); };
    }
    const QByteArray before = fileBytes(path);
    QVERIFY(!before.isEmpty());

    QString error;
    {
        // Room for the old file and a little more, never for the new content; or the old
        // file cannot be replaced.
        quillettest::WriteFault f(fault == QLatin1String("full disk") ? quillettest::WriteFault::FullDisk
                                                                      : quillettest::WriteFault::Fixed,
                                  path, before.size() + (size < 16000 ? 200 : (1 << 20)));
        QVERIFY2(f.isSet(), qPrintable(f.why()));
        try {
            write();
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
    }
    QVERIFY2(error.contains(QLatin1String("Cannot write")), qPrintable(error));
    // The system's reason is named, not "Unknown error".
    const QLatin1String reason(fault == QLatin1String("full disk") ? "File too large" : "Operation not permitted");
    QVERIFY2(error.contains(reason), qPrintable(error));
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)) || file.startsWith(QLatin1String("backup ")),
             qPrintable(error));
    QCOMPARE(fileBytes(path), before);
    QCOMPARE(temporariesIn(QFileInfo(path).path()), QStringList());
    for (ClientDataSet *t : {store.ClientDataSet1, store.ClientDataSet2, store.ClientDataSet3})
        QVERIFY2(t->active(), qPrintable(t->objectName()));

    // Once the fault is gone the same write works.
    write();
    QVERIFY(fileBytes(path) != before);
}

QTEST_MAIN(WriteFaultsTest)
#include "tst_writefaults.moc"
