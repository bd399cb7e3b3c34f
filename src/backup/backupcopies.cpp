#include "backupcopies.h"

#include "appstate.h"
#include "clientdataset.h"
#include "store.h"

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

void backupTables(Store &store, const AppState &state, const QString &folder,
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
    }

    const QString accountsCopy = copyPath(folder, Copies[4]);
    if (mayWrite(hooks.mayReplace, accountsCopy))
        store.ClientDataSet4->saveToFile(accountsCopy);
}

void restoreTables(Store &store, const AppState &state, const QString &folder,
                   const MayReplace &mayReplace)
{
    for (const CopyEntry &c : Copies) {
        const QString copy = copyPath(folder, c);
        const QString live = state.filePath(QString::fromLatin1(c.liveName));
        if (!QFileInfo(copy).isFile() || !QFileInfo::exists(live))
            continue;
        if (!mayReplace(state.filePath(QString::fromLatin1(c.copyName))))
            continue;

        // Read and check the copy before the live table is touched: a damaged or foreign
        // file fails here and every live file stays as it was.
        ClientDataSet *table = store.*c.table;
        store.ClientDataSet6->close();
        store.ClientDataSet6->loadFromFile(copy);
        checkSameColumns(*store.ClientDataSet6, *table, copy);

        table->close();
        // The live file is replaced whole or not at all; either way the table is opened
        // again on it, so a failed write does not leave the program without the table.
        auto reopen = [table, &live] {
            table->setFileName(live);
            table->open();
        };
        try {
            store.ClientDataSet6->saveToFile(live);
        } catch (...) {
            reopen();
            throw;
        }
        reopen();
    }
}

} // namespace quillet
