/*
 * Implements the memory and keychain secret stores and helpers that pick a store and move a secret
 * between keys. Every keychain call goes through finish(), which blocks until the job ends and
 * turns every error except a missing entry into an exception.
 */
#include "secretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace quillet {

void MemorySecretStore::write(const QString &key, const QString &secret)
{
    // An empty secret deletes the entry, so read() returns empty either way.
    if (secret.isEmpty())
        m_entries.remove(key);
    else
        m_entries.insert(key, secret);
}

namespace {

// Runs a keychain job to its end. Timers and other non-input events keep running; user
// input waits. A missing entry is no error; anything else throws.
template <typename Job> Job &finish(Job &job, const QString &key, const QString &what)
{
    // The job lives on the caller's stack, so it must not delete itself when finished.
    job.setAutoDelete(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // Blocks here until finished() quits the loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw std::runtime_error(
            QStringLiteral("The secret store refused the %1: %2").arg(what, job.errorString()).toStdString());
    return job;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service, const QString &what)
    : m_service(service), m_what(what)
{
}

bool KeychainSecretStore::available()
{
    try {
        QKeychain::ReadPasswordJob job(m_service);
        // Any answer, including EntryNotFound, shows the store responds; only an exception counts
        // as unavailable.
        finish(job, QStringLiteral("availability check"), m_what);
        return true;
    } catch (const std::runtime_error &) {
        return false;
    }
}

QString KeychainSecretStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    // A missing entry reads as an empty string.
    return finish(job, key, m_what).error() == QKeychain::NoError ? job.textData() : QString();
}

void KeychainSecretStore::write(const QString &key, const QString &secret)
{
    // An empty secret deletes the entry instead, and deleting a missing one is no error.
    if (secret.isEmpty()) {
        QKeychain::DeletePasswordJob job(m_service);
        finish(job, key, m_what);
        return;
    }
    QKeychain::WritePasswordJob job(m_service);
    job.setTextData(secret);
    finish(job, key, m_what);
}

QString folderSecretKey(const QString &folderIdentity, const QString &key)
{
    return folderIdentity + QLatin1Char('/') + key;
}

void moveOldSecret(SecretStore &store, const QString &oldKey, const QString &newKey)
{
    const QString old = store.read(oldKey);
    if (old.isEmpty())
        return;
    // A secret already under newKey wins, but the old entry is removed either way.
    if (store.read(newKey).isEmpty())
        store.write(newKey, old);
    store.remove(oldKey);
}

std::unique_ptr<SecretStore> desktopSecretStore(const QString &service, const QString &what)
{
    auto keychain = std::make_unique<KeychainSecretStore>(service, what);
    if (keychain->available())
        return keychain;
    // Secrets written from here on last only for this run.
    return std::make_unique<MemorySecretStore>();
}

} // namespace quillet
