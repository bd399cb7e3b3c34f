#include "passwordstore.h"

namespace quillet {

namespace {
const QString mailService = QStringLiteral("Quillet");
const QString mailSecret = QStringLiteral("mail password");

std::unique_ptr<SecretStore> &current()
{
    static std::unique_ptr<SecretStore> store;
    return store;
}
} // namespace

KeychainSecretStore mailKeychain() { return KeychainSecretStore(mailService, mailSecret); }

QString passwordKey(const QString &accountName, PasswordKind kind)
{
    return accountName + (kind == PasswordKind::Pop ? QStringLiteral("/POP") : QStringLiteral("/SMTP"));
}

SecretStore &passwordStore()
{
    std::unique_ptr<SecretStore> &store = current();
    if (!store)
        store = desktopSecretStore(mailService, mailSecret);
    return *store;
}

void setPasswordStore(std::unique_ptr<SecretStore> store) { current() = std::move(store); }

bool passwordsKeptForRunOnly() { return !passwordStore().persistent(); }

} // namespace quillet
