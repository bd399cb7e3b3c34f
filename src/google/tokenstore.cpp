/*
 * Keeps sign-in tokens in the secret store under prefixed keys, while the token file's section
 * holds only marks and the expiry. load reads each token from the secret store, first moving it
 * from the old prefix when the file marks it as stored but the new key is empty, then parses the
 * expiry. save writes both secrets, then rewrites the section and limits the file to its owner.
 */
#include "tokenstore.h"

#include <QFile>
#include <QSettings>

namespace quillet::google {

namespace {
const QString Access = QStringLiteral("ACCESS_TOKEN");
const QString Refresh = QStringLiteral("REFRESH_TOKEN");
const QString Extra = QStringLiteral("EXTRA_DATA");
// Section keys that save always writes empty.
const QString Empty[] = {QStringLiteral("AUTH_TOKEN"), QStringLiteral("ACCESS_TOKEN_SECRET"),
                         QStringLiteral("AUTH_TOKEN_SECRET")};
} // namespace

TokenStore::TokenStore(const QString &iniPath, const QString &section, SecretStore &secrets,
                       const QString &secretPrefix, const QString &oldSecretPrefix)
    : m_iniPath(iniPath), m_section(section), m_secrets(secrets), m_prefix(secretPrefix),
      m_oldPrefix(oldSecretPrefix)
{
}

Tokens TokenStore::load() const
{
    QSettings ini(m_iniPath, QSettings::IniFormat);
    Tokens t;
    for (const QString &name : {Access, Refresh}) {
        const QString key = m_prefix + QLatin1Char('/') + name;
        // Only a token this folder's own token file says was stored is taken from the
        // keys older copies used: a new folder takes no other folder's sign-in.
        if (!m_oldPrefix.isEmpty() && m_secrets.read(key).isEmpty()
            && ini.value(m_section + QLatin1Char('/') + name).toString() == storedMark())
            moveOldSecret(m_secrets, m_oldPrefix + QLatin1Char('/') + name, key);
        (name == Access ? t.access : t.refresh) = m_secrets.read(key);
    }
    const QString expires = ini.value(m_section + QLatin1Char('/') + Extra).toString();
    // Only a value starting with "expires=" is parsed; mid(8) drops those eight characters, and
    // anything else leaves expires invalid.
    if (expires.startsWith(QLatin1String("expires=")))
        t.expires = QDateTime::fromString(expires.mid(8), Qt::ISODate).toUTC();
    return t;
}

void TokenStore::save(const Tokens &tokens)
{
    m_secrets.write(m_prefix + QLatin1Char('/') + Access, tokens.access);
    m_secrets.write(m_prefix + QLatin1Char('/') + Refresh, tokens.refresh);
    {
        // Kept in its own scope so the file is written before its permissions change.
        QSettings ini(m_iniPath, QSettings::IniFormat);
        ini.beginGroup(m_section);
        ini.setValue(Access, tokens.access.isEmpty() ? QString() : storedMark());
        ini.setValue(Refresh, tokens.refresh.isEmpty() ? QString() : storedMark());
        for (const QString &key : Empty)
            ini.setValue(key, QString());
        // An expiry is kept only with an access token; with no access token or an unknown time the
        // entry is emptied.
        ini.setValue(Extra, tokens.access.isEmpty() || !tokens.expires.isValid()
                                ? QString()
                                : QStringLiteral("expires=") + tokens.expires.toUTC().toString(Qt::ISODate));
        ini.endGroup();
        ini.sync();
    }
    QFile::setPermissions(m_iniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace quillet::google
