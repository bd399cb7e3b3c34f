#pragma once
// Every file the program writes goes through a SaveFile: the new content is written to a
// temporary file beside the target and renamed over it only when all of it was written, so a
// full disk, a size limit or a crash leaves the previous file whole.
//
// The temporaries carry a name of the program's own ("<name>.quillet-save-XXXXXX"), so
// that the clean-up at start-up can tell the ones a cut-short save left from the user's
// own files ("Addresses.cds.backup" is never touched).

#include <QFile>
#include <QSaveFile>
#include <QString>

namespace quillet {

class SaveFile : public QFile {
public:
    explicit SaveFile(const QString &target);
    ~SaveFile() override; // an uncommitted temporary is removed

    // Creates the temporary beside the target (only WriteOnly is accepted). A link as
    // target is followed: the file it points to is replaced, the link stays.
    bool open(OpenMode mode) override;
    // Renames the finished temporary over the target, which then has the permissions the
    // old target had (a new one: the usual ones for a new file).
    bool commit();
    void cancelWriting();
    QString targetName() const { return m_target; }

private:
    QString m_target;
    bool m_open = false;
};

// Finishes a save file: flushes what is still buffered (a small file is written only here),
// checks that every write succeeded, and renames the temporary file over the target. On any
// failure the temporary file is removed, the target is left as it was, *error (when given)
// holds the reason ("No space left on device", "File too large", …) and false is returned.
bool commitSaveFile(SaveFile &file, QString *error = nullptr);
bool commitSaveFile(QSaveFile &file, QString *error = nullptr);

// Writes `bytes` to `path` that way. False with the reason in *error when it failed.
bool writeFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// True when `fileName` (a bare name) is a temporary a SaveFile made for `target`.
bool isSaveTemporaryOf(const QString &fileName, const QString &target);
// True when `fileName` is a temporary a SaveFile made, for whatever target.
bool isSaveTemporary(const QString &fileName);

} // namespace quillet
