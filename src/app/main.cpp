// Quillet: a desktop organiser for contacts, appointments, notes, letters and e-mail.
// The data folder is the current directory.

#include "processsetup.h"
#include "programblock.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// SIGTERM and SIGINT end the program as closing it does: the event loop ends and the tables
// are closed (written when they hold changes). The handler only writes a byte; the event
// loop reads it.
int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char b = 1;
    [[maybe_unused]] const auto n = ::write(g_signalPipe[0], &b, 1);
}

void quitOnTerminate(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [notifier] {
        notifier->setEnabled(false);
        char b;
        [[maybe_unused]] const auto n = ::read(g_signalPipe[1], &b, 1);
        QCoreApplication::quit();
    });
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

} // namespace

int main(int argc, char *argv[])
{
    // A write past the file-size limit fails with "File too large" and is reported like a
    // full disk, instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    programblock::prepareProcess();
    // The map window's web view shares the application's OpenGL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setQuitOnLastWindowClosed(false);
    quitOnTerminate(app);
    const bool exitAfterShow = qEnvironmentVariableIntValue("QUILLET_EXIT_AFTER_SHOW") == 1;
    return programblock::run(exitAfterShow);
}
