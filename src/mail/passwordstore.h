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
// identity yet makes it, and moves the passwords of the folder's accounts in
// `oldPasswordsIn` from the keys older copies used ("<account>/POP") to the new ones.
// Without that store only the name is made (the program always gives its store).
QString passwordKey(const AppSettings &settings, const QString &accountName, PasswordKind kind,
                    SecretStore *oldPasswordsIn = nullptr);

// The mail passwords of one program: the store they live in and the entries of its
// accounts. Each program has its own; the store is the one handed in, or else chosen on
// first use: the desktop secret store when it answers, otherwise a memory store for this run.
class MailPasswords {
public:
    // `settings` name the data folder (its identity goes into every entry's name).
    explicit MailPasswords(const AppSettings &settings, std::shared_ptr<SecretStore> store = {});
    MailPasswords(const MailPasswords &) = delete;
    MailPasswords &operator=(const MailPasswords &) = delete;

    SecretStore &store();
    // True when passwords will be forgotten at the end of the run.
    bool keptForRunOnly() { return !store().persistent(); }

    // The entry name of an account's password here (passwordKey() with this store).
    QString key(const QString &accountName, PasswordKind kind);
    // An account's password (empty when none is stored), saving one (an empty password
    // removes it) and forgetting it. The store's refusal throws std::runtime_error.
    QString read(const QString &accountName, PasswordKind kind);
    void write(const QString &accountName, PasswordKind kind, const QString &password);
    void remove(const QString &accountName, PasswordKind kind) { write(accountName, kind, QString()); }

private:
    const AppSettings &m_settings;
    std::shared_ptr<SecretStore> m_store;
};

} // namespace quillet
