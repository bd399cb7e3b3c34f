#include "passwordstore.h"

#include "appsettings.h"
#include "clientdataset.h"

#include <QDir>
#include <QFileInfo>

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

namespace {
QString keyWithoutFolder(const QString &accountName, PasswordKind kind)
{
    return accountName + (kind == PasswordKind::Pop ? QStringLiteral("/POP") : QStringLiteral("/SMTP"));
}

// The first time a data folder gets its identity, the passwords its accounts had under
// the keys of older copies (no folder in them) become this folder's. A folder new to
// the program has no accounts on disk yet, so it takes nothing of another folder's.
void claimOldPasswords(const QString &folder, const QString &identity)
{
    const QString file = QDir(folder).filePath(QStringLiteral("EMailCfg.cds"));
    if (!QFileInfo::exists(file))
        return;
    ClientDataSet accounts;
    accounts.setFileName(file);
    try {
        accounts.open();
    } catch (const DataSetError &) {
        return; // the accounts file reports its own trouble when the program opens it
    }
    const int nameColumn = 0;
    for (int row = 0; row < accounts.recordCount(); ++row) {
        const QString name = accounts.valueAt(row, nameColumn).toString();
        if (name.isEmpty())
            continue;
        for (PasswordKind kind : {PasswordKind::Pop, PasswordKind::Smtp})
            moveOldSecret(passwordStore(), keyWithoutFolder(name, kind),
                          folderSecretKey(identity, keyWithoutFolder(name, kind)));
    }
}
} // namespace

QString passwordKey(const AppSettings &settings, const QString &accountName, PasswordKind kind)
{
    bool created = false;
    const QString identity = settings.folderIdentity(&created);
    if (created)
        claimOldPasswords(settings.folder(), identity);
    return folderSecretKey(identity, keyWithoutFolder(accountName, kind));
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
