// Quillet: a desktop organiser for contacts, appointments, notes, letters and e-mail.
// The data folder is the current directory.

#include "processsetup.h"
#include "programblock.h"

#include <QApplication>

#include <csignal>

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
    programblock::endOnTerminate(); // SIGTERM and SIGINT end the program as closing it does
    const bool exitAfterShow = qEnvironmentVariableIntValue("QUILLET_EXIT_AFTER_SHOW") == 1;
    return programblock::run(exitAfterShow);
}
