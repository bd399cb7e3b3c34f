#pragma once
// The tables of the data files under their names, owned for the life of the process, with
// their openers and the close-all step at the end. Widget-free: the main window and the
// subsystem controllers get the Store by reference and add their own hooks and views.

#include "appstate.h"
#include "clientdataset.h"

#include <QObject>

namespace quillet {

// Posts the pending edit or insert of each open table (after taking in what a focused
// control holds). Throws DataSetError naming `action` and the reason when one cannot be
// posted; that record stays as it is, being edited.
void postPendingEdits(const QList<ClientDataSet *> &tables, const QString &action);

class Store : public QObject {
    Q_OBJECT
public:
    explicit Store(AppState &state, QObject *parent = nullptr);
    ~Store() override;

    ClientDataSet *ClientDataSet1;  // contacts, Addresses.cds
    ClientDataSet *ClientDataSet2;  // appointments, Schedules.cds
    ClientDataSet *ClientDataSet3;  // notes, Notes.cds
    ClientDataSet *ClientDataSet4;  // mail accounts, EMailCfg.cds
    ClientDataSet *ClientDataSet5;  // settings, Options.cds
    ClientDataSet *ClientDataSet10; // letters, Letters.cds
    ClientDataSet *ClientDataSet7;  // TranAddr.cds
    ClientDataSet *ClientDataSet8;  // TranSchd.cds
    ClientDataSet *ClientDataSet9;  // TranNote.cds
    ClientDataSet *ClientDataSet1b; // second cursor on contacts
    ClientDataSet *ClientDataSet2b; // second cursor on appointments
    ClientDataSet *ClientDataSet6;  // restore buffer, no columns

    // Every table, in the order they are closed at the end.
    QList<ClientDataSet *> tables() const;

    // Opens the table on the data folder's file `bareName`, or creates it empty from its
    // columns when the file is missing. A table that is already open is left as it is.
    void openOrCreate(ClientDataSet *table, const QString &bareName);

    // The openers: each opens (or creates) its table's own file. Whoever shows a table
    // sets its state, order and views after opening it.
    void OpenDataFile();   // contacts, Addresses.cds
    void OpenDataFile2();  // appointments, Schedules.cds
    void OpenDataFile3();  // notes, Notes.cds
    void OpenDataFile4();  // mail accounts, EMailCfg.cds
    void OpenDataFile7();  // TranAddr.cds
    void OpenDataFile8();  // TranSchd.cds
    void OpenDataFile9();  // TranNote.cds
    void OpenDataFile10(); // letters

    // Removes the temporary files that a save cut short (a crash, a kill) left beside the
    // data files (and Quillet.ini) in the data folder. Only files the program can tell it
    // made are touched: the temporaries of its own files, under the name only its save
    // path gives them ("Addresses.cds.quillet-save-XXXXXX"); a user's "Addresses.cds.backup"
    // stays. Returns the names removed.
    QStringList removeStaleTemporaries();

    // Closes every open table (writing those with unwritten changes). Runs once, when the
    // process ends; the errors are collected and returned, the remaining tables still
    // close.
    QStringList closeAllTables();
    bool tablesClosed() const { return m_tablesClosed; }

private:
    AppState &m_state;
    bool m_tablesClosed = false;
};

} // namespace quillet
