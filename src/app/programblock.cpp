#include "programblock.h"

#include "cpygcont.h"
#include "emailloct.h"
#include "emailsetup.h"
#include "errordisplay.h"
#include "googlepage.h"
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

QStringList existingDataFiles(const QDir &folder)
{
    QStringList found;
    for (const char *name : DataFiles)
        if (QFileInfo::exists(folder.filePath(QString::fromLatin1(name))))
            found << QString::fromLatin1(name);
    return found;
}

// After a failed start the data folder is left as it was found: files this start made
// (the empty settings and accounts files) are taken away again, nothing else is touched.
void removeFilesCreatedSince(const QDir &folder, const QStringList &before)
{
    for (const QString &name : existingDataFiles(folder))
        if (!before.contains(name))
            QFile::remove(folder.filePath(name));
}

// The process's own program (main() runs one; most tests too).
std::unique_ptr<Program> g_program;

} // namespace

Program::Program(const QString &dataFolder, const quillet::ProgramHooks &hooks)
    : m_folder(dataFolder.isEmpty() ? QDir::currentPath() : QDir(dataFolder).absolutePath()), m_hooks(hooks)
{
}

Program::~Program()
{
    destroy(false);
}

// The program's own error sink and question answerer go with each of its windows.
template <typename W> W *Program::withHooks(W *window)
{
    quillet::WindowHooks::attach(window, m_hooks.errorSink, m_hooks.questionAnswerer);
    return window;
}

// Help asked for while there is no help window (it was closed for good): a new one.
void Program::makeHelpWindow()
{
    TPemmo1 *main = m_windows.Pemmo1;
    m_windows.HelpWin1 = withHooks(new THelpWin1(*m_state, main->helpWindowSources()));
    main->setHelpWindow(m_windows.HelpWin1);
}

// The print window's Help: the help window comes to the front on the printing topic.
void Program::showHelpForPrinting()
{
    THelpWin1 *help = m_windows.HelpWin1;
    if (!help)
        return;
    const bool wasVisible = help->isVisible();
    help->show();
    if (wasVisible)
        help->ChooseHelp();
    help->raise();
    help->activateWindow();
}

// "Setup" on the e-mail page: the set-up window, made anew when none is open.
void Program::showSetupWindow()
{
    TPemmo1 *main = m_windows.Pemmo1;
    if (!m_state->EMSETUP_FLG)
        m_windows.EMailSet1 = withHooks(new TEMailSet1(*m_store, *m_state, main->mailPage(), main));
    if (m_windows.EMailSet1)
        m_windows.EMailSet1->show();
}

void Program::createAll()
{
    m_state = std::make_unique<quillet::AppState>();
    m_state->ROOTPATH = m_folder;
    m_state->settings = quillet::AppSettings(m_folder);
    m_store = std::make_unique<quillet::Store>(*m_state);
    Windows &w = m_windows;
    // The main window is known before its creation handler runs (a failing start-up
    // frees it through the struct).
    w.Pemmo1 = withHooks(new TPemmo1(*m_store, *m_state, m_hooks));
    TPemmo1 *main = w.Pemmo1;
    QObject::connect(main, &TPemmo1::helpWindowNeeded, main, [this] { makeHelpWindow(); });
    main->FormCreate();
    w.MapOptn1 = withHooks(new TMapOptn1(main));
    w.MessageWin1 = new TMessageWin1(*m_state, main);
    w.CpyGCont1 = withHooks(new TCpyGCont1(*m_state, main));
    main->googlePage().contactsArea().setCopyWindow(w.CpyGCont1);
    MailPage *mail = main->mailPage();
    w.EMailLoct1 = withHooks(new TEMailLoct1(*m_state, mail, main));
    QObject::connect(mail, &MailPage::addressPickerWanted, w.EMailLoct1, &QWidget::show);
    QObject::connect(mail, &MailPage::setupWindowWanted, main, [this] { showSetupWindow(); });
    w.EMailSet1 = withHooks(new TEMailSet1(*m_store, *m_state, mail, main));
    w.HelpWin1 = withHooks(new THelpWin1(*m_state, main->helpWindowSources()));
    w.PhotoFm1 = withHooks(new TPhotoFm1(main));
    w.PrntPrmpt1 = withHooks(new TPrntPrmpt1(*m_store, *m_state, main->lettersPage().printWindowSources()));
    QObject::connect(w.PrntPrmpt1, &TPrntPrmpt1::helpWindowNeeded, main, [this] { makeHelpWindow(); });
    QObject::connect(w.PrntPrmpt1, &TPrntPrmpt1::helpRequested, main, [this] { showHelpForPrinting(); });
    w.SelColor1 = withHooks(new TSelColor1(*m_state, main));
    w.SelFont1 = withHooks(new TSelFont1(main));
    w.ShowMap1 = withHooks(new TShowMap1(*m_state, *w.MapOptn1, {main->ui->Edit7, main->ui->CHKNEWMAPNO}, main));
    main->connectMap(*w.ShowMap1);
    main->setOtherWindows({w.HelpWin1, w.PhotoFm1, w.PrntPrmpt1, w.SelColor1});
}

void Program::create()
{
    const QDir folder(m_folder);
    const QStringList before = existingDataFiles(folder);
    const QString attachments = folder.filePath(QStringLiteral("EMailAttm"));
    const bool hadAttachments = QFileInfo::exists(attachments);
    try {
        createAll();
    } catch (...) {
        removeFilesCreatedSince(folder, before);
        // The attachment folder this start made goes too (only while empty: nothing in it
        // is the user's then).
        if (!hadAttachments)
            QDir().rmdir(attachments);
        throw;
    }
}

// Frees the windows in the opposite order to their making.
void Program::destroy(bool writeTables)
{
    Windows &w = m_windows;
    if (w.Pemmo1 && writeTables)
        w.Pemmo1->closeAllTables();
    delete w.ShowMap1;
    delete w.SelFont1;
    delete w.SelColor1;
    delete w.PrntPrmpt1;
    delete w.PhotoFm1;
    delete w.HelpWin1;
    delete w.EMailSet1;
    delete w.EMailLoct1;
    delete w.CpyGCont1;
    delete w.MessageWin1;
    delete w.MapOptn1;
    delete w.Pemmo1;
    w = Windows();
    m_store.reset();
    m_state.reset();
}

namespace {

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

Windows &windows()
{
    static Windows none; // no program running: every window empty
    if (!g_program) {
        none = Windows();
        return none;
    }
    return g_program->windows();
}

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

void createWindows(const quillet::ProgramHooks &hooks)
{
    g_program = std::make_unique<Program>(QString(), hooks);
    g_program->create();
}

void destroyWindows(bool writeTables)
{
    if (!g_program)
        return;
    g_program->destroy(writeTables);
    g_program.reset();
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
    QObject::connect(g_program->windows().Pemmo1, &TPemmo1::closed, qApp, &QCoreApplication::quit);
    g_program->windows().Pemmo1->show();
    if (exitAfterShow)
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    g_inEventLoop = true;
    const int rc = g_signalled ? 0 : qApp->exec();
    g_inEventLoop = false;
    destroyWindows(true);
    return rc;
}

} // namespace programblock
