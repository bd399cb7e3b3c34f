#pragma once
// Where secrets live (mail passwords, Google sign-in tokens): the desktop's secret store
// (Secret Service, through QtKeychain) under one service name per kind of secret, never a
// file. When no secret store answers, a store in memory keeps them for the run only.

#include <QHash>
#include <QString>
#include <memory>

namespace quillet {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret saved under key; empty when there is none.
    virtual QString read(const QString &key) = 0;
    // Saves secret under key; an empty secret removes the entry.
    virtual void write(const QString &key, const QString &secret) = 0;
    // Removing what is not there is no error.
    void remove(const QString &key) { write(key, QString()); }
    // True when what is written outlives the process.
    virtual bool persistent() const = 0;
};

// Secrets for this run only.
class MemorySecretStore : public SecretStore {
public:
    QString read(const QString &key) override { return m_entries.value(key); }
    void write(const QString &key, const QString &secret) override;
    bool persistent() const override { return false; }
    // Every entry (tests look at what was stored).
    const QHash<QString, QString> &entries() const { return m_entries; }

private:
    QHash<QString, QString> m_entries;
};

// The desktop secret store under one service name. Each call waits for the store's answer
// (user input is held back meanwhile, so no second command can start in the middle); a
// refusal throws std::runtime_error "The secret store refused the <what>: <reason>".
class KeychainSecretStore : public SecretStore {
public:
    KeychainSecretStore(const QString &service, const QString &what);
    // True when a secret store answers (finding nothing counts as an answer).
    bool available();
    QString read(const QString &key) override;
    void write(const QString &key, const QString &secret) override;
    bool persistent() const override { return true; }

private:
    QString m_service;
    QString m_what;
};

// Secrets belong to one data folder: a secret's key starts with the folder's identity, so
// an account or a sign-in of the same name in another data folder is another secret.
QString folderSecretKey(const QString &folderIdentity, const QString &key);
// Secrets written before they were kept per data folder have keys without an identity.
// Moves the one under oldKey to newKey (kept when newKey holds none already) and removes
// the old entry.
void moveOldSecret(SecretStore &store, const QString &oldKey, const QString &newKey);

// The desktop store under service when one answers, otherwise a memory store for this run.
std::unique_ptr<SecretStore> desktopSecretStore(const QString &service, const QString &what);

} // namespace quillet
