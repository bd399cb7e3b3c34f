#pragma once
// The program block: creates the twelve windows once, in order, and tears them down.

#include "programhooks.h"

#include <QPointer>
#include <QString>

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

// The windows of the running program; all empty before createWindows() and after
// destroyWindows().
Windows &windows();

// Creates the main window (its creation handler opens the data files) and then the
// other eleven windows. Throws when start-up fails; the caller then reports the error
// and calls destroyWindows(false), so no table is written and nothing is lost. `hooks`
// go to the main window (tests); empty ones take the process defaults.
void createWindows(const quillet::ProgramHooks &hooks = {});

// Closes every table when writeTables (writing unwritten changes), then frees the
// windows.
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

// The running program's main window, under the name the tests and tools know it by.
inline TPemmo1 *&Pemmo1 = programblock::windows().Pemmo1;
