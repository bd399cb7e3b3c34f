#pragma once
// Where the plain mail passwords live: the desktop's secret store under the service
// "Quillet", one entry per data folder, account and server kind. When no secret store answers, the
// passwords are kept in memory for this run only, and the set-up window says so. The
// accounts file never holds a password.

#include "secretstore.h"

#include <QString>
#include <memory>

namespace quillet {

class AppSettings;

// The desktop secret store as the mail passwords use it.
KeychainSecretStore mailKeychain();

enum class PasswordKind { Pop, Smtp };

// The entry name of an account's POP3 or SMTP password in the data folder of `settings`:
// "<folder identity>/<account>/POP", ".../SMTP". The first call in a folder that has no
// identity yet makes it, and moves the passwords of the folder's accounts from the keys
// older copies used ("<account>/POP") to the new ones.
QString passwordKey(const AppSettings &settings, const QString &accountName, PasswordKind kind);

// The store in use. Chosen on first use: the desktop secret store when it answers,
// otherwise a memory store for this run.
SecretStore &passwordStore();
// Puts a store in place (tests); nullptr makes the next use choose again.
void setPasswordStore(std::unique_ptr<SecretStore> store);
// True when passwords will be forgotten at the end of the run.
bool passwordsKeptForRunOnly();

} // namespace quillet
