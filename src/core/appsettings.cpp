#include "appsettings.h"

#include "clientdataset.h"
#include "savefile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QUuid>

namespace quillet {

namespace {

constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

QString shownName(const AppSettings &settings)
{
    return QDir::toNativeSeparators(settings.fileName());
}

// Why the settings could not be written in the work folder: the settings writer does not
// say, so a file of the same size is written there the usual way, which names the cause
// ("No space left on device", "File too large").
QString whyNotWritten(const QTemporaryDir &work, qint64 size)
{
    QString why;
    if (!writeFileAtomically(work.filePath(QStringLiteral("probe")), QByteArray(size + 4096, ' '), &why) &&
        !why.isEmpty())
        return why;
    return QStringLiteral("the settings could not be written");
}

const QString folderIdKey = QStringLiteral("secrets/folderId");

// The folder identity a damaged settings file still shows as plain text: the one
// "folderId=<uuid>" line of its "[secrets]" section. Nothing when there is none, or when
// the file shows more than one: the secrets would then be claimed on a guess.
QString folderIdentityIn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString found;
    bool inSecrets = false;
    // Only so much is looked at: a huge damaged file would never end.
    constexpr qint64 maxLine = 4096;
    for (qint64 seen = 0; seen < AppSettings::MaxFileBytes * 16 && !file.atEnd();) {
        const QByteArray raw = file.readLine(maxLine);
        seen += raw.size();
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inSecrets = line == "[secrets]";
            continue;
        }
        if (!inSecrets)
            continue;
        const qsizetype eq = line.indexOf('=');
        if (eq < 0 || line.left(eq).trimmed() != "folderId")
            continue;
        const QUuid id = QUuid::fromString(QLatin1String(line.mid(eq + 1).trimmed()));
        if (id.isNull())
            continue;
        const QString text = id.toString(QUuid::WithoutBraces);
        if (!found.isEmpty() && found != text)
            return {};
        found = text;
    }
    return found;
}

// What the settings reader says of the file's text. It keeps one reading of each file for
// the whole process and reads a file again only when it changed, saying "damaged" only
// while it reads: another program (or an earlier object) that read this file first would
// leave it "sound". The text is read under a name of its own instead.
QSettings::Status readerVerdict(QFile &file)
{
    const QByteArray bytes = file.read(AppSettings::MaxFileBytes + 1);
    QTemporaryDir work;
    QFile copy(work.filePath(QStringLiteral("Quillet.ini")));
    if (file.error() != QFileDevice::NoError || !work.isValid() || !copy.open(QIODevice::WriteOnly)
        || copy.write(bytes) != bytes.size() || !copy.flush())
        return QSettings(file.fileName(), QSettings::IniFormat).status(); // the file itself, then
    copy.close();
    return QSettings(copy.fileName(), QSettings::IniFormat).status();
}

} // namespace

AppSettings::AppSettings(const QString &folder) : m_folder(folder.isEmpty() ? QDir::currentPath() : folder) {}

QString AppSettings::folder() const
{
    return m_folder;
}

QString AppSettings::fileName() const
{
    return QDir(m_folder).filePath(QStringLiteral("Quillet.ini"));
}

QString AppSettings::folderIdentity(bool *created) const
{
    const QString &key = folderIdKey;
    if (created)
        *created = false;
    // Settings that cannot be read may hold the identity: a new one would hide every
    // secret kept under the old one, and could not be written anyway.
    QString why;
    if (const FileState state = fileState(&why); state == FileState::Unreadable || state == FileState::Damaged)
        throw DataSetError(QStringLiteral("The passwords and sign-ins kept for this data folder cannot be "
                                          "found while its settings cannot be read. %1")
                               .arg(why));
    const QString stored = value(key).toString();
    if (!QUuid::fromString(stored).isNull())
        return stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    setValue(key, made);
    if (created)
        *created = true;
    return made;
}

AppSettings::FileState AppSettings::fileState(QString *why) const
{
    const QString path = fileName();
    auto state = [&](FileState s, const QString &reason = {}) {
        if (why)
            *why = reason;
        return s;
    };
    auto cannotOpen = [&](const QString &reason) {
        return state(FileState::Unreadable, QStringLiteral("Cannot open %1: %2").arg(shownName(*this), reason));
    };
    const QFileInfo info(path);
    if (!info.exists())
        return state(FileState::Absent);
    // Looked at before anything opens it: a pipe would block the start, a device or a
    // huge file would never end.
    if (info.isDir())
        return cannotOpen(QStringLiteral("is a directory"));
    if (!info.isFile())
        return cannotOpen(QStringLiteral("not a regular file"));
    if (info.size() > MaxFileBytes)
        return state(FileState::Damaged, QStringLiteral("%1 is damaged (larger than %2 KB)")
                                             .arg(shownName(*this))
                                             .arg(MaxFileBytes / 1024));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return cannotOpen(file.errorString());
    // The settings reader's verdict on the file as it stands (see m_verdict).
    Verdict &last = m_verdict;
    const QDateTime modified = info.lastModified(), changed = info.metadataChangeTime();
    if (last.size != info.size() || last.modified != modified || last.changed != changed)
        last = {info.size(), modified, changed, int(readerVerdict(file))};
    file.close();
    switch (QSettings::Status(last.status)) {
    case QSettings::NoError:
        return state(FileState::Sound);
    case QSettings::FormatError:
        return state(FileState::Damaged, QStringLiteral("%1 is damaged (not a settings file)").arg(shownName(*this)));
    case QSettings::AccessError:
        break;
    }
    return cannotOpen(QStringLiteral("the settings cannot be read"));
}

QString AppSettings::checkAtStart()
{
    QString why;
    switch (fileState(&why)) {
    case FileState::Absent:
    case FileState::Sound:
        return {};
    case FileState::Unreadable:
        return QStringLiteral("%1\n\nQuillet starts without these settings: the stored mail passwords "
                              "and Google sign-in cannot be found, and sharing with other devices "
                              "stays off until they can be read.")
            .arg(why);
    case FileState::Damaged:
        break;
    }
    const QString path = fileName();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".damaged-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        return QStringLiteral("%1\n\nIt cannot be kept aside; Quillet starts without these "
                              "settings, and sharing with other devices stays off.")
            .arg(why);
    m_setAside = true;
    QFile fresh(path);
    if (fresh.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        fresh.close();
    // The folder keeps its identity when the damaged file still shows it: the passwords
    // and tokens kept in the secret store under it stay this folder's.
    if (const QString id = folderIdentityIn(aside); !id.isEmpty()) {
        try {
            setValue(folderIdKey, id);
        } catch (const DataSetError &) {
            // Not written: the folder gets a new identity when it is next asked for.
        }
    }
    return QStringLiteral("%1\n\nThe damaged settings file was kept as %2. Quillet starts with the "
                          "default settings; sharing with other devices stays off until Quillet "
                          "is started again.")
        .arg(why, QDir::toNativeSeparators(aside));
}

bool AppSettings::sharingBlocked(QString *why) const
{
    QString reason;
    const FileState state = fileState(&reason);
    if (state == FileState::Unreadable || state == FileState::Damaged) {
        if (why)
            *why = reason;
        return true;
    }
    if (m_setAside) {
        if (why)
            *why = QStringLiteral("the settings file %1 was replaced by the default settings in this run")
                       .arg(shownName(*this));
        return true;
    }
    return false;
}

QVariant AppSettings::value(const QString &key, const QVariant &def) const
{
    if (fileState() != FileState::Sound)
        return def;
    QSettings settings(fileName(), QSettings::IniFormat);
    return settings.value(key, def);
}

void AppSettings::setValue(const QString &key, const QVariant &value) const
{
    const QString path = fileName();
    const QString shown = QDir::toNativeSeparators(path);
    auto fail = [&](const QString &why) {
        throw DataSetError(QStringLiteral("Cannot write %1: %2").arg(shown, why));
    };
    // The settings writer is given a private copy to change; the result replaces the
    // file through the save path, so a full disk leaves the old file whole and says so.
    // Settings that cannot be read are never replaced: what they hold would be lost.
    QString why;
    const FileState state = fileState(&why);
    if (state == FileState::Unreadable)
        fail(QStringLiteral("cannot read the settings"));
    if (state == FileState::Damaged)
        fail(QStringLiteral("the settings are damaged"));
    QTemporaryDir work;
    if (!work.isValid())
        fail(work.errorString());
    const QString copy = work.filePath(QStringLiteral("Quillet.ini"));
    if (state == FileState::Sound && !QFile::copy(path, copy))
        fail(QStringLiteral("cannot read the settings"));
    QStringList keys;
    {
        QSettings settings(copy, QSettings::IniFormat);
        keys = settings.allKeys();
        settings.setValue(key, value);
        settings.sync();
        if (settings.status() == QSettings::FormatError)
            fail(QStringLiteral("the settings are damaged"));
        if (settings.status() != QSettings::NoError)
            fail(whyNotWritten(work, QFileInfo(copy).size() + key.size() + value.toString().size()));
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
            fail(whyNotWritten(work, bytes.size()));
        check.close();
        QSettings reread(checkPath, QSettings::IniFormat);
        keys << key;
        for (const QString &k : std::as_const(keys))
            if (reread.status() != QSettings::NoError || !reread.contains(k))
                fail(whyNotWritten(work, bytes.size() + key.size() + value.toString().size()));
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
