#include "passwordstore.h"

#include "appsettings.h"
#include "clientdataset.h"

#include <QDir>
#include <QFileInfo>

namespace quillet {

namespace {
const QString mailService = QStringLiteral("Quillet");
const QString mailSecret = QStringLiteral("mail password");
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
void claimOldPasswords(const QString &folder, const QString &identity, SecretStore &store)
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
            moveOldSecret(store, keyWithoutFolder(name, kind),
                          folderSecretKey(identity, keyWithoutFolder(name, kind)));
    }
}
} // namespace

QString passwordKey(const AppSettings &settings, const QString &accountName, PasswordKind kind,
                    SecretStore *oldPasswordsIn)
{
    bool created = false;
    const QString identity = settings.folderIdentity(&created);
    if (created && oldPasswordsIn)
        claimOldPasswords(settings.folder(), identity, *oldPasswordsIn);
    return folderSecretKey(identity, keyWithoutFolder(accountName, kind));
}

MailPasswords::MailPasswords(const AppSettings &settings, std::shared_ptr<SecretStore> store)
    : m_settings(settings), m_store(std::move(store))
{
}

SecretStore &MailPasswords::store()
{
    if (!m_store)
        m_store = desktopSecretStore(mailService, mailSecret);
    return *m_store;
}

QString MailPasswords::key(const QString &accountName, PasswordKind kind)
{
    return passwordKey(m_settings, accountName, kind, &store());
}

QString MailPasswords::read(const QString &accountName, PasswordKind kind)
{
    return store().read(key(accountName, kind));
}

void MailPasswords::write(const QString &accountName, PasswordKind kind, const QString &password)
{
    store().write(key(accountName, kind), password);
}

} // namespace quillet
