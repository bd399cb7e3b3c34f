#include "passwordstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace quillet {

void MemoryPasswordStore::write(const QString &key, const QString &password)
{
    if (password.isEmpty())
        m_entries.remove(key);
    else
        m_entries.insert(key, password);
}

namespace {

// Starts job and waits for it to finish. Timers and other non-input events keep running;
// user input waits, so no second command can start in the middle.
void runJob(QKeychain::Job &job)
{
    job.setAutoDelete(false);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

[[noreturn]] void fail(const QKeychain::Job &job)
{
    throw std::runtime_error(
        QStringLiteral("The secret store refused the mail password: %1").arg(job.errorString()).toStdString());
}

} // namespace

KeychainPasswordStore::KeychainPasswordStore(const QString &service) : m_service(service) {}

bool KeychainPasswordStore::available()
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(QStringLiteral("availability check"));
    runJob(job);
    return job.error() == QKeychain::NoError || job.error() == QKeychain::EntryNotFound;
}

QString KeychainPasswordStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    runJob(job);
    if (job.error() == QKeychain::EntryNotFound)
        return {};
    if (job.error() != QKeychain::NoError)
        fail(job);
    return job.textData();
}

void KeychainPasswordStore::write(const QString &key, const QString &password)
{
    if (password.isEmpty()) {
        remove(key);
        return;
    }
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(password);
    runJob(job);
    if (job.error() != QKeychain::NoError)
        fail(job);
}

void KeychainPasswordStore::remove(const QString &key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    runJob(job);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        fail(job);
}

QString passwordKey(const QString &accountName, PasswordKind kind)
{
    return accountName + (kind == PasswordKind::Pop ? QStringLiteral("/POP") : QStringLiteral("/SMTP"));
}

namespace {
std::unique_ptr<PasswordStore> &current()
{
    static std::unique_ptr<PasswordStore> store;
    return store;
}
} // namespace

PasswordStore &passwordStore()
{
    std::unique_ptr<PasswordStore> &store = current();
    if (!store) {
        auto keychain = std::make_unique<KeychainPasswordStore>();
        if (keychain->available())
            store = std::move(keychain);
        else
            store = std::make_unique<MemoryPasswordStore>();
    }
    return *store;
}

void setPasswordStore(std::unique_ptr<PasswordStore> store) { current() = std::move(store); }

bool passwordsKeptForRunOnly() { return !passwordStore().persistent(); }

} // namespace quillet
