#pragma once
// The Options tab's "Backup/Restore" page (BackupPageView): its OK button runs a backup
// into a folder the user picks, or a restore from one, asking before any file is replaced
// and showing the result under the button. The tables a backup or a restore closes are opened again
// through the opener the main window gives, which rebuilds what shows them; when they are
// open again the page says so.

#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace quillet {

struct AppState;
class BackupPageView;
class ClientDataSet;
class Store;

class BackupPage : public QObject {
    Q_OBJECT
public:
    using FileChooser = std::function<QString(QFileDialog &)>;

    // The page and what it borrows of the main window; the window owns them.
    struct Widgets {
        QWidget *window = nullptr; // parent of the dialogs, the questions and the errors
        BackupPageView *view = nullptr; // the page's controls; its OK button runs OKBtn2Click
        // The window's open-file dialog (shared with other commands, each setting its own
        // filter) and its test hook, read at each use.
        QFileDialog *OpenDialog1 = nullptr;
        const FileChooser *OpenDialog1Chooser = nullptr;
    };
    // Opens a table again after the backup (contacts, appointments, notes) or the restore
    // (those, the settings and the accounts) closed it, and rebuilds what shows it.
    using TableOpener = std::function<void(ClientDataSet *table)>;

    BackupPage(Store &store, AppState &state, const Widgets &widgets, TableOpener reopenTable,
               QObject *parent = nullptr);

    QFileDialog *SaveDialog1 = nullptr; // the backup's folder choice
    // When set, runs in place of the modal SaveDialog1 (tests): gets the prepared dialog
    // and returns the chosen path, or an empty text for a cancelled dialog.
    FileChooser SaveDialog1Chooser;

    void OKBtn2Click();     // the page's "OK"
    int BackupDatabase();  // copies of the data files into WKFOLDER; the number written
    int RestoreDatabase(); // the copies found in WKFOLDER over the live files; the number replaced

signals:
    // A backup has opened the contacts, appointments and notes tables again.
    void tablesReopened();
    // A restore has opened the tables it closed again (with SKIP_FLG set while it did, so
    // that the change of records opened no map and loaded no picture).
    void tablesRestored();

private:
    // Asks the replace question in the warning box; true on Yes only.
    bool mayReplace(const QString &path) const;
    void showResult(const QString &text);
    void startResult(); // the result panel shown, its text cleared, while the files are copied

    Store &m_store;
    AppState &m_state;
    Widgets m_ui;
    TableOpener m_reopenTable;
};

} // namespace quillet
