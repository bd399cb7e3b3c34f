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
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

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

// Ending on a signal. The handler only writes a byte; the event loop (the main one or that
// of a message on screen) reads it.
int g_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t g_signalled = 0;
bool g_inEventLoop = false;

void onTerminate(int)
{
    g_signalled = 1;
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &b, 1);
}

// Before the main event loop, quit() does nothing: the messages start-up shows are closed
// instead, now and as long as start-up shows more.
void closeStartupMessages()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(w); dialog && dialog->isVisible())
            dialog->reject();
}

void terminate()
{
    if (g_inEventLoop) {
        QCoreApplication::quit(); // ends every event loop, a message's too
        return;
    }
    closeStartupMessages();
    auto *closer = new QTimer(qApp);
    QObject::connect(closer, &QTimer::timeout, qApp, [] {
        if (g_inEventLoop)
            QCoreApplication::quit();
        else
            closeStartupMessages();
    });
    closer->start(20);
}

} // namespace

void endOnTerminate()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [notifier] {
        notifier->setEnabled(false);
        char b;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &b, 1);
        terminate();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void createWindows()
{
    const QStringList before = existingDataFiles();
    const QString attachments = QDir::current().filePath(QStringLiteral("EMailAttm"));
    const bool hadAttachments = QFileInfo::exists(attachments);
    try {
        createAll();
    } catch (...) {
        removeFilesCreatedSince(before);
        // The attachment folder this start made goes too (only while empty: nothing in it
        // is the user's then).
        if (!hadAttachments)
            QDir().rmdir(attachments);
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
    if (g_signalled) { // asked to end while starting: what is posted is written
        destroyWindows(true);
        return 0;
    }
    QObject::connect(Pemmo1, &TPemmo1::closed, qApp, &QCoreApplication::quit);
    Pemmo1->show();
    if (exitAfterShow)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    g_inEventLoop = true;
    const int rc = g_signalled ? 0 : qApp->exec();
    g_inEventLoop = false;
    destroyWindows(true);
    return rc;
}

} // namespace programblock
