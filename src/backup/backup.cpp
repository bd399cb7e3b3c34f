// Backup and restore of the data files (the Options tab's "Backup/Restore" page).
//
// A backup writes each table whole into a folder the user picks, under a fixed name; a
// restore writes such copies back over the live files. Only the five fixed names inside
// the chosen folder are ever read or written there. Every file is written through the
// table engine's QSaveFile path, so a failed write leaves the old file whole; a copy is
// read and checked against the table's columns before anything live is touched.

#include "pemmo1.h"

#include "ui_TPemmo1.h"

#include "errordisplay.h"
#include "questions.h"

#include <QFileDialog>
#include <QFileInfo>

using quillet::ClientDataSet;
using quillet::DataSetError;

namespace {

// The copies, in the order both directions work through them.
struct CopyEntry {
    const char *copyName; // name of the copy in the backup folder
    const char *liveName; // name of the live file in the data folder
    ClientDataSet *quillet::Store::*table;
};

const CopyEntry Copies[] = {
    {"Addresses.CDS", "Addresses.cds", &quillet::Store::ClientDataSet1},
    {"Schedules.CDS", "Schedules.cds", &quillet::Store::ClientDataSet2},
    {"Notes.CDS", "Notes.cds", &quillet::Store::ClientDataSet3},
    {"Options.CDS", "Options.cds", &quillet::Store::ClientDataSet5},
    {"EMailCfg.CDS", "EMailCfg.cds", &quillet::Store::ClientDataSet4},
};

QString replaceQuestion(const QString &path)
{
    return QStringLiteral("File: ") + path +
           QStringLiteral(" AlreadyExists. Do you want to Replace the File ?");
}

// Asks before replacing an existing file; true when the file may be written.
bool mayWrite(TPemmo1 *w, const QString &existingPath, const QString &askedPath)
{
    if (!QFileInfo::exists(existingPath))
        return true;
    return quillet::askYesNoWarning(w, replaceQuestion(askedPath));
}

QString choose(QFileDialog &dialog, const std::function<QString(QFileDialog &)> &chooser)
{
    if (chooser)
        return chooser(dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// A copy is restored only when it holds the live table's columns (names and types, in
// order); anything else would break every reader of the live file.
void checkSameColumns(const ClientDataSet &copy, const ClientDataSet &live, const QString &path)
{
    const QList<quillet::FieldDef> &have = copy.fields();
    const QList<quillet::FieldDef> &want = live.fieldDefs();
    bool same = have.size() == want.size();
    for (qsizetype i = 0; same && i < have.size(); ++i)
        same = have[i].type == want[i].type &&
               have[i].name.compare(want[i].name, Qt::CaseInsensitive) == 0;
    if (!same)
        throw DataSetError(QStringLiteral("%1 is not a copy of %2: its columns differ.")
                               .arg(path, QFileInfo(live.fileName()).fileName()));
}

} // namespace

void TPemmo1::OKBtn2Click()
{
    quillet::guarded(this, [this] {
        auto folderOf = [this](const QString &path) {
            const int pos = InStrRev(path, m_state.FILE_DELIM2);
            return pos > 0 ? path.left(pos - 1) : path;
        };
        if (ui->RDBACKUP->isChecked()) {
            SaveDialog1->setNameFilters({});
            SaveDialog1->selectFile(QStringLiteral("Backup.d"));
            const QString path = choose(*SaveDialog1, SaveDialog1Chooser);
            if (!path.isEmpty()) {
                m_state.WKFOLDER = folderOf(path);
                ui->Panel7->show();
                ui->Panel7->repaint();
                BackupDatabase();
                ui->Label32->setText(QStringLiteral(" Files Copied."));
                ui->Label32->show();
                return;
            }
        }
        if (ui->RDRESTORE->isChecked()) {
            OpenDialog1->setNameFilter(QStringLiteral("CDS Files (*.CDS)"));
            OpenDialog1->selectFile(QStringLiteral("Restore.d"));
            const QString path = choose(*OpenDialog1, OpenDialog1Chooser);
            if (!path.isEmpty()) {
                m_state.WKFOLDER = folderOf(path);
                ui->Panel7->show();
                ui->Panel7->repaint();
                RestoreDatabase();
                ui->Label32->setText(QStringLiteral(" Files Restored."));
                ui->Label32->show();
            }
        }
    });
}

void TPemmo1::BackupDatabase()
{
    auto copyPath = [this](const CopyEntry &c) {
        return m_state.WKFOLDER + QStringLiteral("/") + QString::fromLatin1(c.copyName);
    };

    // Contacts, appointments and notes: write the copy, then close the table (which
    // writes its own file when it holds unwritten changes) and reopen all three through
    // their openers. Should a write fail, the tables closed so far are reopened before the
    // error is reported, so the program never goes on with a live table left closed.
    try {
        for (int i = 0; i < 3; ++i) {
            const CopyEntry &c = Copies[i];
            const QString path = copyPath(c);
            if (!mayWrite(this, path, path))
                continue;
            ClientDataSet *table = m_store.*c.table;
            table->saveToFile(path);
            table->close();
        }
    } catch (...) {
        if (!m_store.ClientDataSet1->active())
            OpenDataFile();
        if (!m_store.ClientDataSet2->active())
            OpenDataFile2();
        if (!m_store.ClientDataSet3->active())
            OpenDataFile3();
        throw;
    }
    OpenDataFile();
    OpenDataFile2();
    OpenDataFile3();
    if (m_state.USEGOGSCHD_FLG)
        LoadPlanner2(); // the planner goes back to the Google calendar's events

    // Settings: read from the data folder's file when closed, and left open, still named
    // after that file.
    const QString optionsCopy = copyPath(Copies[3]);
    if (mayWrite(this, optionsCopy, optionsCopy)) {
        if (!m_store.ClientDataSet5->active()) {
            m_store.ClientDataSet5->setFileName(m_state.ROOTPATH + m_state.FILE_DELIM + QStringLiteral("Options.cds"));
            m_store.ClientDataSet5->open();
        }
        m_store.ClientDataSet5->saveToFile(optionsCopy);
    }

    const QString accountsCopy = copyPath(Copies[4]);
    if (mayWrite(this, accountsCopy, accountsCopy))
        m_store.ClientDataSet4->saveToFile(accountsCopy);
}

void TPemmo1::RestoreDatabase()
{
    for (const CopyEntry &c : Copies) {
        const QString copy = m_state.WKFOLDER + QStringLiteral("/") + QString::fromLatin1(c.copyName);
        const QString live = m_state.ROOTPATH + m_state.FILE_DELIM + QString::fromLatin1(c.liveName);
        if (!QFileInfo(copy).isFile() || !QFileInfo::exists(live))
            continue;
        const QString asked = m_state.ROOTPATH + m_state.FILE_DELIM + QString::fromLatin1(c.copyName);
        if (!quillet::askYesNoWarning(this, replaceQuestion(asked)))
            continue;

        // Read and check the copy before the live table is touched: a damaged or foreign
        // file fails here and every live file stays as it was.
        ClientDataSet *table = m_store.*c.table;
        m_store.ClientDataSet6->close();
        m_store.ClientDataSet6->loadFromFile(copy);
        checkSameColumns(*m_store.ClientDataSet6, *table, copy);

        table->close();
        // The live file is replaced whole or not at all; either way the table is opened
        // again on it, so a failed write does not leave the program without the table.
        auto reopen = [table, &live] {
            table->setFileName(live);
            table->open();
        };
        try {
            m_store.ClientDataSet6->saveToFile(live);
        } catch (...) {
            reopen();
            throw;
        }
        reopen();
    }
}

void TPemmo1::connectBackup()
{
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    connect(ui->OKBtn2, &QPushButton::clicked, this, &TPemmo1::OKBtn2Click);
}
