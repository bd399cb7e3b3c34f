// The window's letters page (return-address pick, letter and label values for the print
// window) and its backup page: made here, owned by the window, and wired to the form.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "backuppage.h"
#include "errordisplay.h"
#include "labelsettingsview.h"
#include "letterspage.h"
#include "letterspageview.h"

#include <QComboBox>
#include <QPushButton>

void TPemmo1::connectPrinting()
{
    const auto w = quillet::LettersPage::Widgets::of(this, ui->CMBADDR, *ui->LettersPageView,
                                                     *ui->LabelSettingsView);
    m_lettersPage = new quillet::LettersPage(m_store, m_state, w, this);
    // Only a pick by the user counts: rebuilding the list must not rewrite the letter.
    connect(ui->CMBADDR, &QComboBox::activated, this, &TPemmo1::CMBADDRChange);
}

void TPemmo1::CMBADDRChange()
{
    quillet::guarded(this, [this] { m_lettersPage->CMBADDRChange(); });
}

void TPemmo1::connectBackup()
{
    quillet::BackupPage::Widgets w;
    w.window = this;
    w.view = ui->BackupPageView;
    w.OpenDialog1 = OpenDialog1;
    w.OpenDialog1Chooser = &OpenDialog1Chooser;
    // A backup closes the three record tables, a restore also the settings and the
    // accounts; they are opened again through the window's openers, which rebuild the
    // grids, the share lists, the planner and the current records. What the openers
    // rebuild only from records is emptied here when the table came back empty.
    auto reopen = [this](quillet::ClientDataSet *table) {
        if (table == m_store.ClientDataSet1) {
            OpenDataFile();
        } else if (table == m_store.ClientDataSet2) {
            OpenDataFile2();
            if (table->recordCount() == 0) {
                LoadPlanner();
                LoadTreeView2();
                table->append(); // as the opener leaves an empty table
            }
        } else if (table == m_store.ClientDataSet3) {
            OpenDataFile3();
            if (table->recordCount() == 0) {
                LoadTreeView3();
                table->append();
            }
        } else if (table == m_store.ClientDataSet4) {
            OpenDataFile4();
            if (table->recordCount() == 0)
                ui->CMBEMAIL->clear();
        } else if (table == m_store.ClientDataSet5) {
            // The restored settings become the running ones, so that closing the
            // program writes them back rather than what ran before the restore.
            OpenOptions();
            SetGrid();
            SetGridColor();
        } else {
            table->open();
        }
    };
    m_backupPage = new quillet::BackupPage(m_store, m_state, w, reopen, this);
    // In Google mode the planner goes back to the Google calendar's events.
    connect(m_backupPage, &quillet::BackupPage::tablesReopened, this, [this] {
        if (m_state.USEGOGSCHD_FLG)
            LoadPlanner2();
    });
    connect(m_backupPage, &quillet::BackupPage::tablesRestored, this, [this] {
        if (m_state.USEGOGSCHD_FLG)
            LoadPlanner2();
        Edit1ChangeTracking(); // the restored contact's picture, kept hidden while loading
        Edit12Change();
    });
}
