#pragma once
// Where the plain mail passwords live: the desktop's secret store (Secret Service, through
// QtKeychain) under the service "Quillet", one entry per account and server kind. When no
// secret store answers, the passwords are kept in memory for this run only, and the
// set-up window says so. The accounts file never holds a password.

#include <QHash>
#include <QString>
#include <memory>

namespace quillet {

class PasswordStore {
public:
    virtual ~PasswordStore() = default;
    // The password saved under key; empty when there is none.
    virtual QString read(const QString &key) = 0;
    // Saves password under key (an empty password removes the entry).
    virtual void write(const QString &key, const QString &password) = 0;
    virtual void remove(const QString &key) = 0;
    // True when what is written outlives the process.
    virtual bool persistent() const = 0;
};

// Passwords for this run only.
class MemoryPasswordStore : public PasswordStore {
public:
    QString read(const QString &key) override { return m_entries.value(key); }
    void write(const QString &key, const QString &password) override;
    void remove(const QString &key) override { m_entries.remove(key); }
    bool persistent() const override { return false; }

private:
    QHash<QString, QString> m_entries;
};

// The desktop secret store. Each call waits for its answer (user input is held back while
// it waits). Failures throw std::runtime_error with the store's message.
class KeychainPasswordStore : public PasswordStore {
public:
    explicit KeychainPasswordStore(const QString &service = QStringLiteral("Quillet"));
    // True when a secret store answers (a look-up that finds nothing counts as an answer).
    bool available();
    QString read(const QString &key) override;
    void write(const QString &key, const QString &password) override;
    void remove(const QString &key) override;
    bool persistent() const override { return true; }

private:
    QString m_service;
};

enum class PasswordKind { Pop, Smtp };

// The entry name of an account's POP3 or SMTP password: "<account>/POP", "<account>/SMTP".
QString passwordKey(const QString &accountName, PasswordKind kind);

// The store in use. Chosen on first use: the desktop secret store when it answers,
// otherwise a memory store for this run.
PasswordStore &passwordStore();
// Puts a store in place (tests); nullptr makes the next use choose again.
void setPasswordStore(std::unique_ptr<PasswordStore> store);
// True when passwords will be forgotten at the end of the run.
bool passwordsKeptForRunOnly();

} // namespace quillet
