// Quillet: a desktop organiser for contacts, appointments, notes, letters and e-mail.
// The data folder is the current directory.

#include "programblock.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The map window's web view shares the application's OpenGL context.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setOrganizationName(QStringLiteral("Quillet"));
    QApplication::setQuitOnLastWindowClosed(false);
    const bool exitAfterShow = qEnvironmentVariableIntValue("QUILLET_EXIT_AFTER_SHOW") == 1;
    return programblock::run(exitAfterShow);
}
