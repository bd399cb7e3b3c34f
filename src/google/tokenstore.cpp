#include "tokenstore.h"

#include <QFile>
#include <QSettings>

namespace quillet::google {

namespace {
const QString Access = QStringLiteral("ACCESS_TOKEN");
const QString Refresh = QStringLiteral("REFRESH_TOKEN");
const QString Extra = QStringLiteral("EXTRA_DATA");
const QString Empty[] = {QStringLiteral("AUTH_TOKEN"), QStringLiteral("ACCESS_TOKEN_SECRET"),
                         QStringLiteral("AUTH_TOKEN_SECRET")};
} // namespace

TokenStore::TokenStore(const QString &iniPath, const QString &section, SecretStore &secrets,
                       const QString &secretPrefix)
    : m_iniPath(iniPath), m_section(section), m_secrets(secrets), m_prefix(secretPrefix)
{
}

Tokens TokenStore::load() const
{
    Tokens t;
    t.access = m_secrets.read(m_prefix + QLatin1Char('/') + Access);
    t.refresh = m_secrets.read(m_prefix + QLatin1Char('/') + Refresh);
    QSettings ini(m_iniPath, QSettings::IniFormat);
    const QString expires = ini.value(m_section + QLatin1Char('/') + Extra).toString();
    if (expires.startsWith(QLatin1String("expires=")))
        t.expires = QDateTime::fromString(expires.mid(8), Qt::ISODate).toUTC();
    return t;
}

void TokenStore::save(const Tokens &tokens)
{
    m_secrets.write(m_prefix + QLatin1Char('/') + Access, tokens.access);
    m_secrets.write(m_prefix + QLatin1Char('/') + Refresh, tokens.refresh);
    {
        QSettings ini(m_iniPath, QSettings::IniFormat);
        ini.beginGroup(m_section);
        ini.setValue(Access, tokens.access.isEmpty() ? QString() : storedMark());
        ini.setValue(Refresh, tokens.refresh.isEmpty() ? QString() : storedMark());
        for (const QString &key : Empty)
            ini.setValue(key, QString());
        ini.setValue(Extra, tokens.access.isEmpty() || !tokens.expires.isValid()
                                ? QString()
                                : QStringLiteral("expires=") + tokens.expires.toUTC().toString(Qt::ISODate));
        ini.endGroup();
        ini.sync();
    }
    QFile::setPermissions(m_iniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace quillet::google
