/*
 * Owns every table as a ClientDataSet child, giving each its field layout and sort order when the
 * store is built. It binds tables to their files in the data folder, opening each file or creating
 * an empty table when it is absent. It also posts or drops edits left open before an action,
 * removes temporaries that cut-short saves left behind, and closes all tables once.
 */
#include "store.h"

#include "savefile.h"
#include "tablelayouts.h"

#include <QDir>

#include <QFileInfo>

namespace quillet {

Store::Store(AppState &state, QObject *parent) : QObject(parent), m_state(state)
{
    // With an empty order the table keeps its default index.
    auto make = [this](const char *name, const QList<FieldDef> &defs, const QString &order = {}) {
        auto *t = new ClientDataSet(QString::fromLatin1(name), this);
        t->setFieldDefs(defs);
        if (!order.isEmpty())
            t->setIndexFieldNames(order);
        return t;
    };
    ClientDataSet1 = make("ClientDataSet1", layouts::contacts(), QStringLiteral("LastName"));
    ClientDataSet2 = make("ClientDataSet2", layouts::appointments(), QStringLiteral("Date"));
    ClientDataSet3 = make("ClientDataSet3", layouts::notes());
    ClientDataSet4 = make("ClientDataSet4", layouts::accounts(), QStringLiteral("AccountName"));
    ClientDataSet5 = make("ClientDataSet5", layouts::options());
    ClientDataSet10 = make("ClientDataSet10", layouts::letters());
    ClientDataSet7 = make("ClientDataSet7", layouts::transferContacts(), QStringLiteral("LastName"));
    ClientDataSet8 = make("ClientDataSet8", layouts::appointments(), QStringLiteral("Date"));
    ClientDataSet9 = make("ClientDataSet9", layouts::notes(), QStringLiteral("NoteName"));
    ClientDataSet1b = make("ClientDataSet1b", layouts::transferContacts(), QStringLiteral("LastName"));
    // The b cursors get fixed bare names here; SecondCursor points them at another file for a task
    // and back afterwards.
    ClientDataSet1b->setFileName(QStringLiteral("Addresses2.cds"));
    ClientDataSet2b = make("ClientDataSet2b", layouts::appointmentsCursor(), QStringLiteral("Date"));
    ClientDataSet2b->setFileName(QStringLiteral("Schedules2.cds"));
    // A table with no field definitions.
    ClientDataSet6 = make("ClientDataSet6", {});
}

// Tables are written only by closeAllTables(): a store torn down after a failed start-up
// writes nothing.
Store::~Store() = default;

QList<ClientDataSet *> Store::tables() const
{
    // Each table appears once; closeAllTables() closes them in this order.
    return {ClientDataSet1, ClientDataSet2,  ClientDataSet3, ClientDataSet4,
            ClientDataSet5, ClientDataSet10, ClientDataSet7, ClientDataSet8,
            ClientDataSet9, ClientDataSet1b, ClientDataSet2b, ClientDataSet6};
}

void Store::openOrCreate(ClientDataSet *table, const QString &bareName)
{
    const QString path = m_state.filePath(bareName);
    // The path is assigned before the check, so an already active table gets the name but is not
    // reopened.
    table->setFileName(path);
    if (table->active())
        return;
    try {
        // An existing file is read; a missing one starts as an empty table with the layout's
        // fields.
        if (QFileInfo::exists(path))
            table->open();
        else
            table->createDataSet();
    } catch (const FileAccessError &) {
        // Passed on as it is, without the file name prefix added below.
        throw;
    } catch (const DataSetError &e) {
        // Every error says which file it is about ("Field 'LastName' not found" alone
        // does not).
        const QString shown = QDir::toNativeSeparators(path);
        // A message that already names the file is passed on unchanged; otherwise it becomes e.g.
        // "Cannot open …Addresses.cds: Field 'LastName' not found".
        if (e.message().contains(shown))
            throw;
        throw DataSetError(QStringLiteral("Cannot open %1: %2").arg(shown, e.message()));
    }
}

void Store::OpenDataFile()
{
    openOrCreate(ClientDataSet1, QStringLiteral("Addresses.cds"));
}

void Store::OpenDataFile2()
{
    openOrCreate(ClientDataSet2, QStringLiteral("Schedules.cds"));
}

void Store::OpenDataFile3()
{
    openOrCreate(ClientDataSet3, QStringLiteral("Notes.cds"));
}

void Store::OpenDataFile4()
{
    openOrCreate(ClientDataSet4, QStringLiteral("EMailCfg.cds"));
}

void Store::OpenDataFile7()
{
    openOrCreate(ClientDataSet7, QStringLiteral("TranAddr.cds"));
}

void Store::OpenDataFile8()
{
    openOrCreate(ClientDataSet8, QStringLiteral("TranSchd.cds"));
}

void Store::OpenDataFile9()
{
    openOrCreate(ClientDataSet9, QStringLiteral("TranNote.cds"));
}

void Store::OpenDataFile10()
{
    openOrCreate(ClientDataSet10, QStringLiteral("Letters.cds"));
}

void postPendingEdits(const QList<ClientDataSet *> &tables, const QString &action)
{
    for (ClientDataSet *table : tables) {
        if (!table->active())
            continue;
        // Pushes what is typed in editors into the record first, so the state and modified checks
        // below see it.
        table->commitEditors();
        if (table->state() != DataSetState::Edit && table->state() != DataSetState::Insert)
            continue;
        if (!table->modified()) {
            table->cancel(); // nothing typed: nothing to keep
            continue;
        }
        try {
            // The first post that fails stops the loop; tables earlier in the list have already
            // been posted by then.
            table->post();
        } catch (const DataSetError &e) {
            throw DataSetError(QStringLiteral("%1 was not started, nothing was changed: the record "
                                              "being edited cannot be saved (%2). Complete or "
                                              "cancel it first.")
                                   .arg(action, e.message()));
        }
    }
}

QStringList Store::removeStaleTemporaries()
{
    // Only temporaries of these targets are removed; any other file carrying the mark stays.
    static const char *const DataFiles[] = {"Addresses.cds", "Schedules.cds", "Notes.cds",
                                            "EMailCfg.cds",  "Options.cds",   "Letters.cds",
                                            "TranAddr.cds",  "TranSchd.cds",  "TranNote.cds",
                                            "Quillet.ini"};
    QStringList removed;
    QDir folder(m_state.ROOTPATH);
    const QStringList candidates =
        folder.entryList({QStringLiteral("*.quillet-save-*")}, QDir::Files | QDir::Hidden);
    for (const QString &name : candidates) {
        for (const char *target : DataFiles) {
            // The exact length check means a temporary of "Addresses.cds.backup" does not count as
            // one of "Addresses.cds".
            if (isSaveTemporaryOf(name, QString::fromLatin1(target))) {
                // A file that cannot be removed is left in place and missing from the returned
                // list.
                if (folder.remove(name))
                    removed << name;
                // A name can belong to only one target.
                break;
            }
        }
    }
    return removed;
}

QStringList Store::closeAllTables()
{
    QStringList failures;
    // A second call closes nothing and returns an empty list.
    if (m_tablesClosed)
        return failures;
    // Set before closing, so a table that failed to close is not tried again by a later call.
    m_tablesClosed = true;
    for (ClientDataSet *t : tables()) {
        try {
            t->close();
        } catch (const std::exception &e) {
            failures << QString::fromUtf8(e.what());
        }
    }
    return failures;
}

} // namespace quillet
