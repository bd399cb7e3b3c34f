#pragma once
// The program's own settings that the data files do not hold (pairing password, Google
// client id and secret, map API key, service base URLs, tile URL, ports, extra CA file):
// "Quillet.ini" in the data folder, readable and writable by the owner only.

#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace quillet {

// One object per program, bound to that program's data folder: two programs in one process
// each read and write their own file. The object is a view of the folder's file, so reading
// and writing the file leave it as it is (const); only what the start-up check did in this
// run belongs to the object itself.
class AppSettings {
public:
    // Bound to `folder`; an empty one stands for the current directory as it is now.
    explicit AppSettings(const QString &folder);

    QString folder() const;   // the folder that holds Quillet.ini
    QString fileName() const; // full path of Quillet.ini

    QVariant value(const QString &key, const QVariant &def = {}) const;
    // Writes at once; the file is kept at mode 0600. A write that fails leaves the old
    // file whole and throws DataSetError ("Cannot write <path>: <reason>").
    void setValue(const QString &key, const QVariant &value) const;

    // The data folder's own identity ("secrets/folderId", made and written the first time
    // it is asked for; `created` tells whether that was now). Secrets in the desktop store
    // are kept under it, so each data folder has its own. While Quillet.ini cannot be read
    // (see fileState) there is none to give: throws DataSetError naming the file and why.
    QString folderIdentity(bool *created = nullptr) const;

    // Largest Quillet.ini that is read; a larger one counts as damaged.
    static constexpr qint64 MaxFileBytes = 1 << 20;

    // What can be said of Quillet.ini as it stands. While it is not Absent or Sound,
    // value() gives the defaults and setValue() refuses, leaving the file as it is.
    enum class FileState { Absent, Sound, Unreadable, Damaged };
    // `why` (when given) gets the reason, naming the file: "Cannot open <path>: not a
    // regular file", "Cannot open <path>: Permission denied", "<path> is damaged (...)".
    FileState fileState(QString *why = nullptr) const;

    // At start-up: a damaged Quillet.ini is kept aside under a name of its own
    // ("Quillet.ini.damaged-<stamp>") and an empty one (the defaults) takes its place; one
    // that cannot be read is left as it is. Returns what the user is to be told, empty
    // when all is well.
    QString checkAtStart();

    // True while sharing must stay off: the settings cannot be read now, or checkAtStart
    // of this object set them aside (the defaults would stand in for the user's own
    // pairing password and network choice). `why` gets the reason.
    bool sharingBlocked(QString *why = nullptr) const;

    // A service base URL is accepted when it is https, or plain http to this machine
    // only (localhost, 127.0.0.0/8, ::1).
    static bool isAllowedBaseUrl(const QUrl &url);

private:
    QString m_folder;
    bool m_setAside = false; // checkAtStart put a damaged file aside: these are not the user's

    // What the settings reader said of the file's text, kept while the file stays as it
    // is (same size and times): every value() asks for it.
    struct Verdict {
        qint64 size = -1;
        QDateTime modified, changed;
        int status = 0; // QSettings::Status
    };
    mutable Verdict m_verdict;
};

} // namespace quillet
