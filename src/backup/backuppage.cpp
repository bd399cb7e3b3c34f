/*
 * Runs the Backup/Restore page's OK button. It prepares the save or open dialog, takes the folder
 * of the chosen path into WKFOLDER, and hands the work to backupTables or restoreTables. Those
 * calls get this page's warning-box question and the window's table opener as callbacks. The
 * result line is cleared and the panel shown before the work starts, then set from the returned
 * count. An error makes guarded return false, after which OKBtn2Click writes a failure line.
 */
#include "backuppage.h"

#include "appstate.h"
#include "backupcopies.h"
#include "backuppageview.h"
#include "errordisplay.h"
#include "questions.h"
#include "store.h"

#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace quillet {

namespace {

QString choose(QFileDialog &dialog, const BackupPage::FileChooser *chooser)
{
    // Both the pointer and the function it points to are checked: OpenDialog1Chooser may be null,
    // and SaveDialog1Chooser may be an empty function.
    if (chooser && *chooser)
        return (*chooser)(dialog);
    // A cancelled dialog or one with no selection gives an empty path, which the callers treat as
    // nothing chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

BackupPage::BackupPage(Store &store, AppState &state, const Widgets &widgets,
                       TableOpener reopenTable, QObject *parent)
    : QObject(parent), m_store(store), m_state(state), m_ui(widgets),
      m_reopenTable(std::move(reopenTable))
{
    // Parented to the window, so the window deletes it; unlike the shared OpenDialog1, only the
    // backup prepares and uses it.
    SaveDialog1 = new QFileDialog(m_ui.window);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    connect(m_ui.view->ui->OKBtn2, &QPushButton::clicked, this, &BackupPage::OKBtn2Click);
}

bool BackupPage::mayReplace(const QString &path) const
{
    return askYesNoWarning(m_ui.window, replaceQuestion(path));
}

void BackupPage::showResult(const QString &text)
{
    m_ui.view->ui->Label32->setText(text);
    m_ui.view->ui->Label32->show();
}

// The result line says what really happened: how many files were written, none when
// every question was answered No, or that it failed (the error itself goes to the error
// display).
void BackupPage::OKBtn2Click()
{
    // Set inside the lambda so that, after a failure, the result line can name the direction; ran
    // stays false when the dialog was cancelled, leaving the line untouched.
    bool backup = false;
    bool ran = false;
    const bool ok = guarded(m_ui.window, [&] {
        if (m_ui.view->ui->RDBACKUP->isChecked()) {
            SaveDialog1->setNameFilters({});
            SaveDialog1->selectFile(QStringLiteral("Backup.d"));
            const QString path = choose(*SaveDialog1, &SaveDialog1Chooser);
            if (!path.isEmpty()) {
                // For example "C:/x/Backup.d" with '/' as the separator gives "C:/x".
                m_state.WKFOLDER = folderOfChosenPath(path, m_state.FILE_DELIM2);
                backup = ran = true;
                startResult();
                showResult(BackupDatabase() > 0 ? QStringLiteral(" Files Copied.")
                                                : QStringLiteral(" No Files Copied."));
                // Returning here skips the restore branch; only a cancelled backup dialog falls
                // through to it.
                return;
            }
        }
        if (m_ui.view->ui->RDRESTORE->isChecked()) {
            m_ui.OpenDialog1->setNameFilter(QStringLiteral("CDS Files (*.CDS)"));
            m_ui.OpenDialog1->selectFile(QStringLiteral("Restore.d"));
            const QString path = choose(*m_ui.OpenDialog1, m_ui.OpenDialog1Chooser);
            if (!path.isEmpty()) {
                m_state.WKFOLDER = folderOfChosenPath(path, m_state.FILE_DELIM2);
                ran = true;
                startResult();
                showResult(RestoreDatabase() > 0 ? QStringLiteral(" Files Restored.")
                                                 : QStringLiteral(" No Files Restored."));
            }
        }
    });
    if (!ok && ran)
        showResult(backup ? QStringLiteral(" Backup Failed.")
                          : QStringLiteral(" Restore Failed. No Files Replaced."));
}

void BackupPage::startResult()
{
    m_ui.view->ui->Label32->clear();
    m_ui.view->ui->Panel7->show();
    m_ui.view->ui->Panel7->repaint();
}

int BackupPage::BackupDatabase()
{
    BackupHooks hooks;
    hooks.mayReplace = [this](const QString &path) { return mayReplace(path); };
    hooks.reopen = m_reopenTable;
    hooks.reopened = [this] { emit tablesReopened(); };
    return backupTables(m_store, m_state, m_state.WKFOLDER, hooks);
}

int BackupPage::RestoreDatabase()
{
    // The restored records are loaded by code, not typed: the hooks and change handlers
    // that act on the user's typing stay quiet while the tables are opened again.
    const bool skipBefore = m_state.SKIP_FLG;
    // The old value is saved and put back rather than cleared, so a caller that was already
    // skipping stays skipping.
    m_state.SKIP_FLG = true;
    const auto done = [&] {
        m_state.SKIP_FLG = skipBefore;
        emit tablesRestored(); // also after a failure: the tables closed for it are open again
    };
    int restored = 0;
    try {
        restored = restoreTables(m_store, m_state, m_state.WKFOLDER,
                                 [this](const QString &path) { return mayReplace(path); },
                                 m_reopenTable);
    } catch (...) {
        // done runs on the failure path too, before the exception goes on to guarded.
        done();
        throw;
    }
    done();
    return restored;
}

} // namespace quillet
