#include "backupcopies.h"

#include "appstate.h"
#include "clientdataset.h"
#include "savefile.h"
#include "store.h"

#include <QFile>
#include <QFileInfo>

namespace quillet {

namespace {

// The copies, in the order both directions work through them.
struct CopyEntry {
    const char *copyName; // name of the copy in the backup folder
    const char *liveName; // name of the live file in the data folder
    ClientDataSet *Store::*table;
};

const CopyEntry Copies[] = {
    {"Addresses.CDS", "Addresses.cds", &Store::ClientDataSet1},
    {"Schedules.CDS", "Schedules.cds", &Store::ClientDataSet2},
    {"Notes.CDS", "Notes.cds", &Store::ClientDataSet3},
    {"Options.CDS", "Options.cds", &Store::ClientDataSet5},
    {"EMailCfg.CDS", "EMailCfg.cds", &Store::ClientDataSet4},
};

QString copyPath(const QString &folder, const CopyEntry &c)
{
    return folder + QStringLiteral("/") + QString::fromLatin1(c.copyName);
}

// Asks before replacing an existing file; true when the file may be written.
bool mayWrite(const MayReplace &mayReplace, const QString &path)
{
    return !QFileInfo::exists(path) || mayReplace(path);
}

void openWithStore(Store &store, ClientDataSet *table)
{
    if (table == store.ClientDataSet1)
        store.OpenDataFile();
    else if (table == store.ClientDataSet2)
        store.OpenDataFile2();
    else if (table == store.ClientDataSet3)
        store.OpenDataFile3();
}

// A copy is restored only when it holds the live table's columns (names and types, in
// order); anything else would break every reader of the live file.
void checkSameColumns(const ClientDataSet &copy, const ClientDataSet &live, const QString &path)
{
    const QList<FieldDef> &have = copy.fields();
    const QList<FieldDef> &want = live.fieldDefs();
    bool same = have.size() == want.size();
    for (qsizetype i = 0; same && i < have.size(); ++i)
        same = have[i].type == want[i].type &&
               have[i].name.compare(want[i].name, Qt::CaseInsensitive) == 0;
    if (!same)
        throw DataSetError(QStringLiteral("%1 is not a copy of %2: its columns differ.")
                               .arg(path, QFileInfo(live.fileName()).fileName()));
}

} // namespace

QString replaceQuestion(const QString &path)
{
    return QStringLiteral("File: ") + path +
           QStringLiteral(" AlreadyExists. Do you want to Replace the File ?");
}

QString folderOfChosenPath(const QString &path, QChar separator)
{
    const qsizetype pos = path.lastIndexOf(separator);
    return pos >= 0 ? path.left(pos) : path;
}

int backupTables(Store &store, const AppState &state, const QString &folder,
                 const BackupHooks &hooks)
{
    auto reopen = [&store, &hooks](ClientDataSet *table) {
        if (hooks.reopen)
            hooks.reopen(table);
        else
            openWithStore(store, table);
    };
    ClientDataSet *const recordTables[] = {store.ClientDataSet1, store.ClientDataSet2,
                                           store.ClientDataSet3};
    // What the user is typing goes into the copies and the live files; closing a table
    // would otherwise drop it.
    postPendingEdits({store.ClientDataSet1, store.ClientDataSet2, store.ClientDataSet3,
                      store.ClientDataSet5, store.ClientDataSet4},
                     QStringLiteral("The backup"));
    int written = 0;

    // Contacts, appointments and notes: write the copy, then close the table (which
    // writes its own file when it holds unwritten changes) and reopen all three. Should a
    // write fail, the tables closed so far are reopened before the error is passed on, so
    // the program never goes on with a live table left closed.
    try {
        for (int i = 0; i < 3; ++i) {
            const QString path = copyPath(folder, Copies[i]);
            if (!mayWrite(hooks.mayReplace, path))
                continue;
            ClientDataSet *table = store.*Copies[i].table;
            table->saveToFile(path);
            ++written;
            table->close();
        }
    } catch (...) {
        for (ClientDataSet *table : recordTables)
            if (!table->active())
                reopen(table);
        throw;
    }
    for (ClientDataSet *table : recordTables)
        reopen(table);
    if (hooks.reopened)
        hooks.reopened();

    // Settings: read from the data folder's file when closed, and left open, still named
    // after that file.
    const QString optionsCopy = copyPath(folder, Copies[3]);
    if (mayWrite(hooks.mayReplace, optionsCopy)) {
        if (!store.ClientDataSet5->active()) {
            store.ClientDataSet5->setFileName(state.filePath(QStringLiteral("Options.cds")));
            store.ClientDataSet5->open();
        }
        store.ClientDataSet5->saveToFile(optionsCopy);
        ++written;
    }

    const QString accountsCopy = copyPath(folder, Copies[4]);
    if (mayWrite(hooks.mayReplace, accountsCopy)) {
        store.ClientDataSet4->saveToFile(accountsCopy);
        ++written;
    }
    return written;
}

int restoreTables(Store &store, const AppState &state, const QString &folder,
                  const MayReplace &mayReplace, const TableOpener &reopenTable)
{
    struct Chosen {
        ClientDataSet *table = nullptr;
        QString live;
        QByteArray copy;       // the checked copy
        QByteArray previous;   // the live file as it was, once its table is closed
        bool existed = false;  // whether there was a live file to put back
        bool closed = false;   // closed for the restore, to be opened again
        bool replaced = false;
    };
    QList<Chosen> chosen;
    // What the user is typing is kept: in the tables not restored it stays, and should the
    // restore fail it is not lost.
    QList<ClientDataSet *> tables;
    for (const CopyEntry &c : Copies)
        tables << store.*c.table;
    postPendingEdits(tables, QStringLiteral("The restore"));

    // 1. Ask, and read and check every copy the user lets replace its live file before
    // any live file is touched: a damaged or foreign copy stops the restore here. Where
    // there is no live file yet (a new data folder), nothing is replaced and nothing is
    // asked: the copy is what the user restores.
    for (const CopyEntry &c : Copies) {
        const QString copy = copyPath(folder, c);
        const QString live = state.filePath(QString::fromLatin1(c.liveName));
        if (!QFileInfo(copy).isFile())
            continue;
        if (QFileInfo::exists(live) && !mayReplace(state.filePath(QString::fromLatin1(c.copyName))))
            continue;
        ClientDataSet *table = store.*c.table;
        QFile file(copy);
        if (!file.open(QIODevice::ReadOnly))
            throw DataSetError(QStringLiteral("Cannot open %1: %2").arg(copy, file.errorString()));
        const QByteArray bytes = file.readAll();
        store.ClientDataSet6->close();
        store.ClientDataSet6->loadFromFile(copy);
        checkSameColumns(*store.ClientDataSet6, *table, copy);
        store.ClientDataSet6->close();
        Chosen entry;
        entry.table = table;
        entry.live = live;
        entry.copy = bytes;
        chosen.push_back(entry);
    }

    // 2. Replace them. Each open table is closed first (writing its unwritten changes, so
    // the live file is what would be put back), then its file replaced whole. Should
    // anything fail, the files replaced so far get their old content back before the error
    // is passed on. Either way every table closed here is opened again.
    auto reopen = [&reopenTable](Chosen &c) {
        if (c.table->active())
            return;
        c.table->setFileName(c.live);
        if (reopenTable)
            reopenTable(c.table);
        else
            c.table->open();
    };
    try {
        for (Chosen &c : chosen) {
            c.closed = c.table->active();
            c.table->close();
            QFile old(c.live);
            c.existed = old.exists();
            if (c.existed) {
                if (!old.open(QIODevice::ReadOnly))
                    throw DataSetError(QStringLiteral("Cannot open %1: %2").arg(c.live, old.errorString()));
                c.previous = old.readAll();
            }
            QString error;
            if (!writeFileAtomically(c.live, c.copy, &error))
                throw DataSetError(QStringLiteral("Cannot write %1: %2").arg(c.live, error));
            c.replaced = true;
        }
    } catch (const std::exception &e) {
        QStringList notPutBack, notOpened;
        for (Chosen &c : chosen) {
            if (c.replaced && !(c.existed ? writeFileAtomically(c.live, c.previous) : QFile::remove(c.live)))
                notPutBack << c.live;
            try {
                if (c.closed || c.replaced)
                    reopen(c);
            } catch (const std::exception &) {
                notOpened << c.live;
            }
        }
        QString message = notPutBack.isEmpty()
                              ? QStringLiteral("The restore was undone, no file was replaced: %1")
                                    .arg(QString::fromUtf8(e.what()))
                              : QStringLiteral("The restore failed (%1) and these files could not be "
                                               "put back: %2")
                                    .arg(QString::fromUtf8(e.what()), notPutBack.join(QStringLiteral(", ")));
        if (!notOpened.isEmpty())
            message += QStringLiteral(" These files could not be opened again: %1")
                           .arg(notOpened.join(QStringLiteral(", ")));
        throw DataSetError(message);
    }
    for (Chosen &c : chosen)
        reopen(c);
    return int(chosen.size());
}

} // namespace quillet
