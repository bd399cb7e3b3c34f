#pragma once
// Where the Google sign-in tokens live: the desktop's secret store (Secret Service, through
// QtKeychain), never a file. When no secret store answers, a store in memory keeps them
// for the run only. Tests put a memory store in place of the desktop one.

#include <QHash>
#include <QString>
#include <memory>

namespace quillet::google {

class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The secret saved under key; empty when there is none.
    virtual QString read(const QString &key) = 0;
    // Saves secret under key; an empty secret removes the entry.
    virtual void write(const QString &key, const QString &secret) = 0;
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
// (user input is held back meanwhile); a refusal throws std::runtime_error.
class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(const QString &service = QStringLiteral("Quillet Google"));
    // True when a secret store answers (finding nothing counts as an answer).
    bool available();
    QString read(const QString &key) override;
    void write(const QString &key, const QString &secret) override;
    bool persistent() const override { return true; }

private:
    QString m_service;
};

// The desktop store when one answers, otherwise a memory store for this run.
std::unique_ptr<SecretStore> desktopSecretStore();

} // namespace quillet::google
