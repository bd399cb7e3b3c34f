#pragma once
// Every file the program writes goes through a QSaveFile: the new content is written to a
// temporary file beside the target and renamed over it only when all of it was written, so a
// full disk, a size limit or a crash leaves the previous file whole.

#include <QSaveFile>
#include <QString>

namespace quillet {

// Finishes a QSaveFile: flushes what is still buffered (a small file is written only here),
// checks that every write succeeded, and renames the temporary file over the target. On any
// failure the temporary file is removed, the target is left as it was, *error (when given)
// holds the reason and false is returned.
bool commitSaveFile(QSaveFile &file, QString *error = nullptr);

// Writes `bytes` to `path` that way. False with the reason in *error when it failed.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The temporary names QSaveFile gives its files ("<name>.XXXXXX" beside the target).
// True when `fileName` is such a temporary of `target`.
bool isSaveTemporaryOf(const QString &fileName, const QString &target);

// Fault injection for the write-fault tests: while set, every save finished through
// commitSaveFile() fails as a device that takes only `failAfterBytes` bytes would (when
// >= 0), or at the final commit (`failCommit`). Default: no fault.
struct SaveFault {
    qint64 failAfterBytes = -1;
    bool failCommit = false;
};
void setSaveFaultForTests(const SaveFault &fault);

} // namespace quillet
