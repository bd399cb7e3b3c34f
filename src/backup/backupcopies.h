#pragma once
// Backup and restore of the data files, without any window.
//
// A backup writes each table whole into a folder under a fixed name; a restore writes such
// copies back over the live files. Only the five fixed names inside the folder are ever
// read or written there. Every file is written through the table engine's QSaveFile path,
// so a failed write leaves the old file whole; a copy is read and checked against the
// table's columns before anything live is touched. The questions ("may this file be
// replaced?") go through a callback, so the caller decides how they are put.

#include <QString>

#include <functional>

namespace quillet {

struct AppState;
class ClientDataSet;
class Store;

// Asked before a file is replaced, with the path the question names; true lets it be
// replaced, false skips that one file.
using MayReplace = std::function<bool(const QString &path)>;

// The replace question for the file at path (one text for both directions).
QString replaceQuestion(const QString &path);

// The folder of a path chosen in a file dialog: the text before its last separator, or
// the whole path when it holds none.
QString folderOfChosenPath(const QString &path, QChar separator);

struct BackupHooks {
    MayReplace mayReplace; // asked for each copy that already exists
    // Opens the contacts, appointments or notes table again on its live file after the
    // backup closed it; the main window passes its openers, which also rebuild what shows
    // the table. Without one, the Store's own opener.
    std::function<void(ClientDataSet *table)> reopen;
    // Runs once the three tables are open again, before the settings and the accounts
    // are copied.
    std::function<void()> reopened;
};

// Writes the copies of the contacts, appointments, notes, settings and accounts tables
// into folder. The three record tables are closed after their copy is written (which
// writes their live files when they hold unwritten changes) and opened again; should a
// write fail, those closed so far are opened again before the error is passed on.
// Writing a copy never changes the file a live table is saved to.
// The record being edited in each table is posted first; when one cannot be posted the
// backup stops before anything is written, saying why. Returns the number of copies written.
int backupTables(Store &store, const AppState &state, const QString &folder,
                 const BackupHooks &hooks);

// Opens a table again on its live file once the restore has written it; the main window
// passes its openers, which also rebuild everything that shows the table (grids, lists,
// the planner, the running settings). Without one, the table is simply opened.
using TableOpener = std::function<void(ClientDataSet *table)>;

// Writes the copies found in folder over the live files, all or nothing. The record being
// edited in each table is posted first (or the restore stops, changing nothing). A copy
// that does not exist is skipped without a question; a copy whose live file does not exist
// yet (a new data folder) is restored without one, as nothing is replaced. Every copy the
// user lets replace its file is read and checked (a table file with the live table's
// columns) before any live file is touched; one that fails stops the restore with an error
// and nothing is replaced. Should replacing a file fail, the files replaced before it get
// their old content back (a file that did not exist is taken away again). Each table
// closed for the restore is opened again afterwards through reopen, whether the restore
// succeeded or not. Returns the number of files restored.
int restoreTables(Store &store, const AppState &state, const QString &folder,
                  const MayReplace &mayReplace, const TableOpener &reopen = {});

} // namespace quillet
