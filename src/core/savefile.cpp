#include "savefile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace quillet {

namespace {

const QLatin1String TemporaryMark(".quillet-save-");
constexpr int RandomLength = 6;

// The system's reason for `code` when the Qt text says nothing (a short write leaves it at
// "Unknown error").
QString reasonOf(const QString &qtText, int code)
{
    const bool saysNothing = qtText.isEmpty() || qtText == QLatin1String("Unknown error");
    if (saysNothing && code != 0)
        return QString::fromLocal8Bit(std::strerror(code));
    return qtText;
}

// The process's umask, read without changing it (other threads may create files).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The mode a new file gets: 0666 less the process's umask.
QFileDevice::Permissions newFilePermissions()
{
    const mode_t mask = currentUmask();
    const mode_t mode = 0666 & ~mask;
    QFileDevice::Permissions p;
    if (mode & S_IRUSR) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & S_IWUSR) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & S_IRGRP) p |= QFileDevice::ReadGroup;
    if (mode & S_IWGRP) p |= QFileDevice::WriteGroup;
    if (mode & S_IROTH) p |= QFileDevice::ReadOther;
    if (mode & S_IWOTH) p |= QFileDevice::WriteOther;
    return p;
}

} // namespace

SaveFile::SaveFile(const QString &target) : m_target(target) {}

SaveFile::~SaveFile()
{
    if (m_open)
        cancelWriting();
}

bool SaveFile::open(OpenMode mode)
{
    if (m_open || (mode & ~(WriteOnly | Unbuffered | Truncate)) != 0 || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("A save file is opened once, for writing only"));
        return false;
    }
    // Follow a link to the file it names: that file is replaced, the link stays.
    const QFileInfo info(m_target);
    if (info.isSymLink())
        m_target = info.symLinkTarget();
    // The temporary's name: the target's, cut so that the whole stays within the file
    // system's 255 bytes (only the data files' short names matter to the clean-up).
    const QFileInfo target(m_target);
    QString name = target.fileName();
    constexpr int NameMax = 255;
    const int room = NameMax - int(TemporaryMark.size()) - RandomLength;
    while (QFile::encodeName(name).size() > room) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    const QString base = target.dir().filePath(name) + TemporaryMark;
    static const char Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString candidate = base;
        for (int i = 0; i < RandomLength; ++i)
            candidate += QLatin1Char(Chars[QRandomGenerator::global()->bounded(int(sizeof Chars - 1))]);
        setFileName(candidate);
        // Owner-only while it is written; the final permissions are set at the commit.
        // Unbuffered: every write reaches the system at once, and a failure is reported
        // with its reason.
        if (QFile::open(WriteOnly | NewOnly | Unbuffered, ReadOwner | WriteOwner)) {
            m_open = true;
            return true;
        }
        if (!QFileInfo::exists(candidate))
            return false; // not a name clash: the folder refuses (errorString says why)
    }
    return false;
}

void SaveFile::cancelWriting()
{
    if (!m_open)
        return;
    m_open = false;
    close();
    QFile::remove(fileName());
}

bool SaveFile::commit()
{
    if (!m_open)
        return false;
    errno = 0;
    if (::fsync(handle()) != 0) {
        const int code = errno;
        setErrorString(reasonOf({}, code));
        cancelWriting();
        return false;
    }
    close();
    const QFileInfo old(m_target);
    setPermissions(old.exists() ? old.permissions() : newFilePermissions());
    errno = 0;
    if (std::rename(QFile::encodeName(fileName()).constData(), QFile::encodeName(m_target).constData()) != 0) {
        const int code = errno;
        QFile::remove(fileName());
        m_open = false;
        setErrorString(reasonOf({}, code));
        return false;
    }
    m_open = false;
    return true;
}

namespace {

// A write error or a failed flush does not always stop a commit from renaming a short file
// over the old one; both are checked first.
template <typename File> bool writtenWhole(File &file, QString *error)
{
    errno = 0;
    const bool whole = file.error() == QFileDevice::NoError && file.flush() && file.error() == QFileDevice::NoError;
    const int code = errno;
    if (!whole) {
        if (error)
            *error = reasonOf(file.errorString(), code);
        file.cancelWriting();
    }
    return whole;
}

} // namespace

bool commitSaveFile(SaveFile &file, QString *error)
{
    if (!writtenWhole(file, error))
        return false;
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool commitSaveFile(QSaveFile &file, QString *error)
{
    if (!writtenWhole(file, error))
        return false;
    errno = 0;
    if (!file.commit()) {
        const int code = errno;
        if (error)
            *error = reasonOf(file.errorString(), code);
        return false;
    }
    return true;
}

bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int code = errno;
        if (error)
            *error = reasonOf(file.errorString(), code);
        file.cancelWriting();
        return false;
    }
    return commitSaveFile(file, error);
}

bool isSaveTemporary(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^.+\\.quillet-save-[A-Za-z0-9]{%1}$").arg(RandomLength));
    return pattern.match(fileName).hasMatch();
}

bool isSaveTemporaryOf(const QString &fileName, const QString &target)
{
    return fileName.size() == target.size() + TemporaryMark.size() + RandomLength &&
           fileName.startsWith(target + TemporaryMark) && isSaveTemporary(fileName);
}

} // namespace quillet
