#pragma once
// Real write faults for the tests, each for as long as its object lives (also when a check
// fails on the way out of the test function):
//
// - FileSizeLimit: no file of this process may grow past `bytes` (the file-size limit, with
//   SIGXFSZ ignored as the program does), so a write past it fails with "File too large"
//   as on a full disk. The limit is the process's: keep the object's life to the write
//   under test, so that nothing else (a log, Qt's own files) is written meanwhile.
// - FixedFile: the file at `path` can be neither replaced nor removed (its immutable
//   attribute, which holds for root too): a save writes its temporary beside it, and only
//   the final rename fails, with "Operation not permitted". Setting the attribute takes
//   root (CAP_LINUX_IMMUTABLE) and a file system that keeps it (ext4, xfs, btrfs).
//
// - WriteFault: one of the two, as a test's data row chooses.
//
// Follow each with QVERIFY2(fault.isSet(), qPrintable(fault.why())).

#include <QFile>
#include <QString>

#include <optional>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quillettest {

class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes)
    {
        if (getrlimit(RLIMIT_FSIZE, &m_old) != 0) {
            m_why = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = m_old;
        small.rlim_cur = rlim_t(bytes);
        if (setrlimit(RLIMIT_FSIZE, &small) != 0) {
            m_why = QStringLiteral("cannot set the file-size limit: ") +
                    QString::fromLocal8Bit(std::strerror(errno));
            std::signal(SIGXFSZ, m_handler);
            return;
        }
        m_set = true;
    }
    ~FileSizeLimit()
    {
        if (!m_set)
            return;
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool isSet() const { return m_set; }
    QString why() const { return m_why; }

private:
    rlimit m_old{};
    void (*m_handler)(int) = SIG_DFL;
    bool m_set = false;
    QString m_why;
};

class FixedFile {
public:
    explicit FixedFile(const QString &path) : m_path(path)
    {
        if (!setImmutable(true, &m_why)) {
            m_why = QStringLiteral("cannot make %1 immutable: %2").arg(path, m_why);
            return;
        }
        m_set = true;
    }
    ~FixedFile()
    {
        if (m_set)
            setImmutable(false, nullptr);
    }
    FixedFile(const FixedFile &) = delete;
    FixedFile &operator=(const FixedFile &) = delete;
    bool isSet() const { return m_set; }
    QString why() const { return m_why; }

private:
    bool setImmutable(bool on, QString *why) const
    {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        const int code = errno;
        if (fd >= 0)
            ::close(fd);
        if (!done && why)
            *why = QString::fromLocal8Bit(std::strerror(code));
        return done;
    }

    QString m_path;
    bool m_set = false;
    QString m_why;
};

// A full disk with room for `room` bytes a file, or the file at `path` fixed.
class WriteFault {
public:
    enum Kind { FullDisk, Fixed };
    WriteFault(Kind kind, const QString &path, qint64 room)
    {
        if (kind == FullDisk)
            m_limit.emplace(room);
        else
            m_fixed.emplace(path);
    }
    bool isSet() const { return m_limit ? m_limit->isSet() : m_fixed->isSet(); }
    QString why() const { return m_limit ? m_limit->why() : m_fixed->why(); }

private:
    std::optional<FileSizeLimit> m_limit;
    std::optional<FixedFile> m_fixed;
};

} // namespace quillettest
