#include "programblock.h"

#include "cpygcont.h"
#include "emailloct.h"
#include "emailsetup.h"
#include "errordisplay.h"
#include "helpwin.h"
#include "letterspage.h"
#include "mailpage.h"
#include "mapoptn.h"
#include "messagewin.h"
#include "pemmo1.h"
#include "photofm.h"
#include "prntprmpt.h"
#include "selcolor.h"
#include "selfont.h"
#include "showmap.h"
#include "ui_TPemmo1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <memory>

namespace programblock {

namespace {

// The files start-up may create in the data folder.
const char *const DataFiles[] = {"Options.cds",  "Addresses.cds", "Schedules.cds", "Notes.cds",
                                 "EMailCfg.cds", "Letters.cds"};

QStringList existingDataFiles()
{
    QStringList found;
    for (const char *name : DataFiles)
        if (QFileInfo::exists(QDir::current().filePath(QString::fromLatin1(name))))
            found << QString::fromLatin1(name);
    return found;
}

// After a failed start the data folder is left as it was found: files this start made
// (the empty settings and accounts files) are taken away again, nothing else is touched.
void removeFilesCreatedSince(const QStringList &before)
{
    for (const QString &name : existingDataFiles())
        if (!before.contains(name))
            QFile::remove(QDir::current().filePath(name));
}

// The shared fields and the tables live as long as the windows.
std::unique_ptr<quillet::AppState> g_state;
std::unique_ptr<quillet::Store> g_store;

// The print window's Help: the help window, made again when it was closed for good,
// comes to the front on the printing topic.
void makeHelpWindow()
{
    HelpWin1 = new THelpWin1();
}

void showHelpForPrinting()
{
    if (!HelpWin1)
        return;
    const bool wasVisible = HelpWin1->isVisible();
    HelpWin1->show();
    if (wasVisible)
        HelpWin1->ChooseHelp();
    HelpWin1->raise();
    HelpWin1->activateWindow();
}

void createAll()
{
    g_state = std::make_unique<quillet::AppState>();
    g_store = std::make_unique<quillet::Store>(*g_state);
    (new TPemmo1(*g_store, *g_state))->FormCreate(); // Pemmo1 is set before its creation handler runs
    MapOptn1 = new TMapOptn1(Pemmo1);
    MessageWin1 = new TMessageWin1();
    CpyGCont1 = new TCpyGCont1(*g_state, Pemmo1);
    MailPage *mail = Pemmo1->mailPage();
    EMailLoct1 = new TEMailLoct1(*g_state, mail, Pemmo1);
    QObject::connect(mail, &MailPage::addressPickerWanted, EMailLoct1, &QWidget::show);
    EMailSet1 = new TEMailSet1(*g_store, *g_state, mail, Pemmo1);
    HelpWin1 = new THelpWin1();
    PhotoFm1 = new TPhotoFm1();
    PrntPrmpt1 = new TPrntPrmpt1(*g_store, *g_state, Pemmo1->lettersPage().printWindowSources());
    QObject::connect(PrntPrmpt1, &TPrntPrmpt1::helpWindowNeeded, &makeHelpWindow);
    QObject::connect(PrntPrmpt1, &TPrntPrmpt1::helpRequested, &showHelpForPrinting);
    SelColor1 = new TSelColor1();
    SelFont1 = new TSelFont1();
    ShowMap1 = new TShowMap1(*g_state, *MapOptn1, {Pemmo1->ui->Edit7, Pemmo1->ui->CHKNEWMAPNO}, Pemmo1);
    Pemmo1->connectMap(*ShowMap1);
}

} // namespace

void createWindows()
{
    const QStringList before = existingDataFiles();
    try {
        createAll();
    } catch (...) {
        removeFilesCreatedSince(before);
        throw;
    }
}

template <typename T> void freeWindow(T *&w)
{
    delete w;
    w = nullptr;
}

void destroyWindows(bool writeTables)
{
    if (Pemmo1 && writeTables)
        Pemmo1->closeAllTables();
    freeWindow(ShowMap1);
    freeWindow(SelFont1);
    freeWindow(SelColor1);
    freeWindow(PrntPrmpt1);
    freeWindow(PhotoFm1);
    freeWindow(HelpWin1);
    freeWindow(EMailSet1);
    freeWindow(EMailLoct1);
    freeWindow(CpyGCont1);
    freeWindow(MessageWin1);
    freeWindow(MapOptn1);
    delete Pemmo1; // clears Pemmo1
    g_store.reset();
    g_state.reset();
}

int run(bool exitAfterShow)
{
    try {
        createWindows();
    } catch (const std::exception &e) {
        quillet::showError(nullptr, QStringLiteral("Quillet cannot start.\n\n%1\n\n"
                                                   "No data file was changed.")
                                        .arg(QString::fromUtf8(e.what())));
        destroyWindows(false);
        return 1;
    }
    QObject::connect(Pemmo1, &TPemmo1::closed, qApp, &QCoreApplication::quit);
    Pemmo1->show();
    if (exitAfterShow)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    const int rc = qApp->exec();
    destroyWindows(true);
    return rc;
}

} // namespace programblock
