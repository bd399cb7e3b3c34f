#include "appsettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>

namespace quillet {

namespace {

QString &folderSetting()
{
    static QString folder;
    return folder;
}

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

void AppSettings::setDataFolder(const QString &folder)
{
    folderSetting() = folder;
}

QString AppSettings::dataFolder()
{
    return folderSetting().isEmpty() ? QDir::currentPath() : folderSetting();
}

QString AppSettings::fileName()
{
    return QDir(dataFolder()).filePath(QStringLiteral("Quillet.ini"));
}

QVariant AppSettings::value(const QString &key, const QVariant &def)
{
    QSettings settings(fileName(), QSettings::IniFormat);
    return settings.value(key, def);
}

void AppSettings::setValue(const QString &key, const QVariant &value)
{
    const QString path = fileName();
    // Create the file owner-only before anything is written into it; the settings
    // writer keeps the permissions of the file it replaces.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            file.close();
    }
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(key, value);
        settings.sync();
    }
    QFile::setPermissions(path, ownerOnly);
}

bool AppSettings::isAllowedBaseUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    // QUrl gives hosts in normal form: lower case, IPv4 as a dotted quad, IPv6 compressed.
    const QString host = url.host();
    if (host == QLatin1String("localhost") || host == QLatin1String("::1"))
        return true;
    static const QRegularExpression loopbackV4(QStringLiteral("^127\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}$"));
    return loopbackV4.match(host).hasMatch();
}

} // namespace quillet
