#include "appsettings.h"

#include "clientdataset.h"
#include "savefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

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

QString AppSettings::folderIdentity(bool *created)
{
    const QString key = QStringLiteral("secrets/folderId");
    if (created)
        *created = false;
    const QString stored = value(key).toString();
    if (!QUuid::fromString(stored).isNull())
        return stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    setValue(key, made);
    if (created)
        *created = true;
    return made;
}

QVariant AppSettings::value(const QString &key, const QVariant &def)
{
    QSettings settings(fileName(), QSettings::IniFormat);
    return settings.value(key, def);
}

void AppSettings::setValue(const QString &key, const QVariant &value)
{
    const QString path = fileName();
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &why) {
        throw DataSetError(QStringLiteral("Cannot write %1: %2").arg(shown, why));
    };
    // The settings writer is given a private copy to change; the result replaces the
    // file through the save path, so a full disk leaves the old file whole and says so.
    QTemporaryDir work;
    if (!work.isValid())
        fail(work.errorString());
    const QString copy = work.filePath(QStringLiteral("Quillet.ini"));
    if (QFile::exists(path) && !QFile::copy(path, copy))
        fail(QStringLiteral("cannot read the settings"));
    QStringList keys;
    {
        QSettings settings(copy, QSettings::IniFormat);
        keys = settings.allKeys();
        settings.setValue(key, value);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            fail(settings.status() == QSettings::FormatError ? QStringLiteral("the settings are damaged")
                                                             : QStringLiteral("the settings could not be written"));
    }
    QFile written(copy);
    if (!written.open(QIODevice::ReadOnly))
        fail(written.errorString());
    const QByteArray bytes = written.readAll();
    {
        // The settings writer may report success for a file it could not fill (a full
        // disk), and a second reader of the same file gets its cache: the bytes are read
        // back under another name, and must hold every key.
        const QString checkPath = work.filePath(QStringLiteral("check.ini"));
        QFile check(checkPath);
        if (!check.open(QIODevice::WriteOnly) || check.write(bytes) != bytes.size() || !check.flush())
            fail(QStringLiteral("the settings could not be written"));
        check.close();
        QSettings reread(checkPath, QSettings::IniFormat);
        keys << key;
        for (const QString &k : std::as_const(keys))
            if (reread.status() != QSettings::NoError || !reread.contains(k))
                fail(QStringLiteral("the settings could not be written"));
    }

    // Create the file owner-only before anything is written into it; the save path keeps
    // the permissions of the file it replaces.
    if (!QFile::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            file.close();
    }
    QString error;
    if (!writeFileAtomically(path, bytes, &error))
        fail(error);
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
