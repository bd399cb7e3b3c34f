#pragma once
// The program block: creates the twelve windows once, in order, and tears them down.

#include "programhooks.h"

#include <QPointer>
#include <QString>

#include <memory>

class TCpyGCont1;
class TEMailLoct1;
class TEMailSet1;
class THelpWin1;
class TMapOptn1;
class TMessageWin1;
class TPemmo1;
class TPhotoFm1;
class TPrntPrmpt1;
class TSelColor1;
class TSelFont1;
class TShowMap1;

namespace quillet {
class AppState;
class Store;
} // namespace quillet

namespace programblock {

// The program's windows, in the order they are made. A window that frees itself (the
// set-up window when closed) leaves its member empty; "Setup" makes a new one.
struct Windows {
    TPemmo1 *Pemmo1 = nullptr;
    QPointer<TMapOptn1> MapOptn1;
    QPointer<TMessageWin1> MessageWin1; // made at start-up, never shown: every question makes its own
    QPointer<TCpyGCont1> CpyGCont1;
    QPointer<TEMailLoct1> EMailLoct1;
    QPointer<TEMailSet1> EMailSet1;
    QPointer<THelpWin1> HelpWin1;
    QPointer<TPhotoFm1> PhotoFm1;
    QPointer<TPrntPrmpt1> PrntPrmpt1;
    QPointer<TSelColor1> SelColor1;
    QPointer<TSelFont1> SelFont1;
    QPointer<TShowMap1> ShowMap1;
};

// One program: its shared fields, its tables and its windows, on one data folder. The
// process runs one (the functions below); tests may run two side by side, each with a
// folder and hooks of its own.
class Program {
public:
    // `dataFolder` empty: the current directory. `hooks` go to the main window; empty
    // ones take their defaults.
    explicit Program(const QString &dataFolder = {}, const quillet::ProgramHooks &hooks = {});
    ~Program(); // frees what is left without writing the tables
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // Creates the main window (its creation handler opens the data files) and then the
    // other eleven windows. Throws when start-up fails, having taken away again the files
    // this start made; the caller then reports the error and calls destroy(false), so no
    // table is written and nothing is lost.
    void create();
    // Closes every table when writeTables (writing unwritten changes), then frees the
    // windows, the tables and the shared fields.
    void destroy(bool writeTables);

    QString dataFolder() const { return m_folder; }
    Windows &windows() { return m_windows; }
    quillet::AppState *state() { return m_state.get(); } // null outside create()..destroy()
    quillet::Store *store() { return m_store.get(); }

private:
    void createAll();
    template <typename W> W *withHooks(W *window);
    void makeHelpWindow();
    void showHelpForPrinting();
    void showSetupWindow();

    QString m_folder;
    quillet::ProgramHooks m_hooks;
    std::unique_ptr<quillet::AppState> m_state;
    std::unique_ptr<quillet::Store> m_store;
    Windows m_windows;
};

// The process's own program, in the current directory: what the functions below make and
// free. Its windows are all empty before createWindows() and after destroyWindows().
Windows &windows();

// Makes the process's program with `hooks` and creates its windows (see Program::create).
void createWindows(const quillet::ProgramHooks &hooks = {});

// Closes every table when writeTables (writing unwritten changes), then frees the
// process's program.
void destroyWindows(bool writeTables);

// SIGTERM and SIGINT end the program at any moment, as closing it does: what is posted is
// written. In the event loop it ends; before it (a start-up message on screen), the message
// is closed, start-up runs to its end and run() returns without showing the window. Call
// once, after the application object exists.
void endOnTerminate();

// The whole program: create, show, run the event loop, close the tables. Returns the
// process exit code. With exitAfterShow the event loop ends as soon as the main window
// has been shown (used to time start-up).
int run(bool exitAfterShow = false);

} // namespace programblock

// The process's program's main window, under the name the tests and tools know it by
// (null while none runs).
struct MainWindowOfTheProcess {
    operator TPemmo1 *() const { return programblock::windows().Pemmo1; }
    TPemmo1 *operator->() const { return programblock::windows().Pemmo1; }
    TPemmo1 &operator*() const { return *programblock::windows().Pemmo1; }
};
inline constexpr MainWindowOfTheProcess Pemmo1;
