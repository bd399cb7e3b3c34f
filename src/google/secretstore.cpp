/*
 * Implements the token stores: a hash in memory, and a keychain store in which each call runs a
 * QtKeychain job in a local event loop until it finishes. desktopSecretStore probes the keychain
 * with a read and falls back to memory when the probe throws.
 */
#include "secretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

#include <stdexcept>

namespace quillet::google {

void MemorySecretStore::write(const QString &key, const QString &secret)
{
    // An empty secret deletes the entry, the same rule the keychain store follows.
    if (secret.isEmpty())
        m_entries.remove(key);
    else
        m_entries.insert(key, secret);
}

namespace {

// Runs a keychain job to its end; only user input waits, so no second command can start.
// Missing entries are no error; anything else throws.
template <typename Job> Job &finish(Job &job, const QString &key)
{
    // The job lives on the caller's stack, so it must not delete itself.
    job.setAutoDelete(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back while the loop runs, but other events such as timers and network
    // replies keep being delivered.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // EntryNotFound is accepted, so reading or deleting an absent key gives an empty result
    // instead of an exception.
    if (job.error() != QKeychain::NoError && job.error() != QKeychain::EntryNotFound)
        throw std::runtime_error(QStringLiteral("The secret store refused the Google sign-in: %1")
                                     .arg(job.errorString())
                                     .toStdString());
    return job;
}

} // namespace

KeychainSecretStore::KeychainSecretStore(const QString &service) : m_service(service) {}

bool KeychainSecretStore::available()
{
    try {
        QKeychain::ReadPasswordJob job(m_service);
        // Reading a key that is not stored still succeeds when the store answers, so only a
        // refusal makes this false.
        finish(job, QStringLiteral("availability check"));
        return true;
    } catch (const std::runtime_error &) {
        return false;
    }
}

QString KeychainSecretStore::read(const QString &key)
{
    QKeychain::ReadPasswordJob job(m_service);
    // textData is used only when the entry was found. A missing entry reads as empty.
    return finish(job, key).error() == QKeychain::NoError ? job.textData() : QString();
}

void KeychainSecretStore::write(const QString &key, const QString &secret)
{
    if (secret.isEmpty()) {
        QKeychain::DeletePasswordJob job(m_service);
        finish(job, key);
        return;
    }
    QKeychain::WritePasswordJob job(m_service);
    job.setTextData(secret);
    finish(job, key);
}

std::unique_ptr<SecretStore> desktopSecretStore()
{
    auto keychain = std::make_unique<KeychainSecretStore>();
    if (keychain->available())
        return keychain;
    return std::make_unique<MemorySecretStore>();
}

} // namespace quillet::google
