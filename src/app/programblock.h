#pragma once
// The program block: creates the twelve windows once, in order, and tears them down.

#include <QString>

namespace programblock {

// Creates the main window (its creation handler opens the data files) and then the
// other eleven windows. Throws when start-up fails; the caller then reports the error
// and calls destroyWindows(false), so no table is written and nothing is lost.
void createWindows();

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
