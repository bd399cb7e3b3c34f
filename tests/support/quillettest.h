#pragma once
// Shared pieces of the tests: a data folder of its own for each test, the program's
// windows started in it, table files written for a test, and answering modal windows.

#include "clientdataset.h"
#include "errordisplay.h"
#include "modalwindow.h"
#include "pemmo1.h"
#include "programblock.h"
#include "tablelayouts.h"
#include "tetheringsettings.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace quillettest {

// Keeps a program's link to peers on loopback, on ports of its own.
inline void onLoopback(quillet::tethering::TetheringSettings &s)
{
    s.loopbackOnly = true;
    s.discoveryPort = 0;
    s.sessionPort = 0;
}

// An empty temporary folder that is the current directory (the data folder) while the
// object lives.
class DataFolder {
public:
    DataFolder() : m_old(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~DataFolder() { QDir::setCurrent(m_old); }
    DataFolder(const DataFolder &) = delete;
    DataFolder &operator=(const DataFolder &) = delete;
    QString path(const QString &name = {}) const
    {
        return name.isEmpty() ? m_dir.path() : m_dir.filePath(name);
    }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

// Starts the process's program in the current directory with `hooks`; its link to peers
// stays on loopback, on ports of its own, unless the hooks adjust it otherwise.
inline void startProgram(quillet::ProgramHooks hooks = {})
{
    if (!hooks.tetheringAdjustment)
        hooks.tetheringAdjustment = &onLoopback;
    programblock::createWindows(hooks);
}

enum class Start { Now, Later };

// The program's twelve windows started in a fresh data folder (Start::Later: the test
// writes its files first and calls start() itself); errors the program would show are
// collected in `errors` (its error sink, unless the test hands in one of its own).
// Destroying it frees the windows without writing tables. Its link to peers stays on
// loopback, on ports of its own.
class RunningProgram {
public:
    explicit RunningProgram(Start when = Start::Now)
    {
        if (when == Start::Now) {
            start();
            Pemmo1->show();
        }
    }
    ~RunningProgram() { programblock::destroyWindows(false); }
    // Starts the program in the folder with `hooks`; an empty error sink is `errors`.
    void start(quillet::ProgramHooks hooks = {})
    {
        if (!hooks.errorSink)
            hooks.errorSink = [this](const QString &e) { errors << e; };
        startProgram(hooks);
    }
    RunningProgram(const RunningProgram &) = delete;
    RunningProgram &operator=(const RunningProgram &) = delete;

    QString path(const QString &name = {}) const { return folder.path(name); }

    DataFolder folder; // constructed first: the windows start inside it
    QStringList errors;
};

// Writes a table file with the given records (column name -> value) through the engine.
inline void writeTable(const QString &path, const QList<quillet::FieldDef> &defs,
                       const QList<QVariantMap> &records)
{
    layouts::writeRecords(path, defs, records);
}

} // namespace quillettest
