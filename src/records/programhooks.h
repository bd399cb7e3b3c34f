#pragma once
// What the program block hands the main window besides the tables and the shared fields:
// the hooks that may differ between two programs running in one process (tests). Each
// left empty takes its default.

#include "tetheringsettings.h"
#include "windowhooks.h"

#include <memory>

namespace quillet {

class SecretStore;

struct ProgramHooks {
    // Applied to the LAN link's settings after they are read from Quillet.ini (tests keep a
    // program on loopback, on ports of its own).
    tethering::TetheringSettings::Adjustment tetheringAdjustment;
    // Where the program's errors go and who answers its Yes/No questions instead of a
    // message box (attached to each of its windows); empty: the message boxes.
    WindowHooks::ErrorSink errorSink;
    WindowHooks::QuestionAnswerer questionAnswerer;
    // Where the mail passwords are kept; empty: the desktop secret store, chosen when a
    // password is first needed.
    std::shared_ptr<SecretStore> mailPasswords;
};

} // namespace quillet
