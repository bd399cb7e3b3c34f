#pragma once
// The stored Google sign-in: the access and refresh tokens go into the secret store, and
// the token file ("google.ini" in the data folder, section "tokens") keeps its keys
// ACCESS_TOKEN, AUTH_TOKEN, ACCESS_TOKEN_SECRET, AUTH_TOKEN_SECRET, REFRESH_TOKEN and
// EXTRA_DATA without any secret: a token key says only whether the secret store holds a
// token, EXTRA_DATA holds when the access token expires. Clearing empties both.

#include "secretstore.h"

#include <QDateTime>
#include <QString>

namespace quillet::google {

struct Tokens {
    QString access;
    QString refresh;
    QDateTime expires; // UTC; invalid when unknown
    bool isEmpty() const { return access.isEmpty() && refresh.isEmpty(); }
};

class TokenStore {
public:
    // iniPath: the token file; secretPrefix names the entries in the secret store
    // ("<prefix>/ACCESS_TOKEN", "<prefix>/REFRESH_TOKEN"). oldSecretPrefix, when given,
    // names where older copies kept them: tokens the token file says are stored, found
    // there and not under secretPrefix, are moved on the next load.
    TokenStore(const QString &iniPath, const QString &section, SecretStore &secrets,
               const QString &secretPrefix, const QString &oldSecretPrefix = {});

    Tokens load() const;
    void save(const Tokens &tokens);
    void clear() { save(Tokens{}); }

    QString fileName() const { return m_iniPath; }
    // The value a token key of the file has while the secret store holds the token.
    static QString storedMark() { return QStringLiteral("in the desktop secret store"); }

private:
    QString m_iniPath;
    QString m_section;
    SecretStore &m_secrets;
    QString m_prefix;
    QString m_oldPrefix;
};

} // namespace quillet::google
