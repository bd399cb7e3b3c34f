#pragma once
// The program's own settings that the data files do not hold (pairing password, Google
// client id and secret, map API key, service base URLs, tile URL, ports, extra CA file):
// "Quillet.ini" in the data folder, readable and writable by the owner only.

#include <QString>
#include <QUrl>
#include <QVariant>

namespace quillet {

class AppSettings {
public:
    // Folder that holds Quillet.ini; the current directory until set.
    static void setDataFolder(const QString &folder);
    static QString dataFolder();
    static QString fileName(); // full path of Quillet.ini

    static QVariant value(const QString &key, const QVariant &def = {});
    // Writes at once; the file is kept at mode 0600. A write that fails leaves the old
    // file whole and throws DataSetError ("Cannot write <path>: <reason>").
    static void setValue(const QString &key, const QVariant &value);

    // The data folder's own identity ("secrets/folderId", made and written the first time
    // it is asked for; `created` tells whether that was now). Secrets in the desktop store
    // are kept under it, so each data folder has its own. While Quillet.ini cannot be read
    // (see fileState) there is none to give: throws DataSetError naming the file and why.
    static QString folderIdentity(bool *created = nullptr);

    // Largest Quillet.ini that is read; a larger one counts as damaged.
    static constexpr qint64 MaxFileBytes = 1 << 20;

    // What can be said of Quillet.ini as it stands. While it is not Absent or Sound,
    // value() gives the defaults and setValue() refuses, leaving the file as it is.
    enum class FileState { Absent, Sound, Unreadable, Damaged };
    // `why` (when given) gets the reason, naming the file: "Cannot open <path>: not a
    // regular file", "Cannot open <path>: Permission denied", "<path> is damaged (...)".
    static FileState fileState(QString *why = nullptr);

    // At start-up: a damaged Quillet.ini is kept aside under a name of its own
    // ("Quillet.ini.damaged-<stamp>") and an empty one (the defaults) takes its place; one
    // that cannot be read is left as it is. Returns what the user is to be told, empty
    // when all is well.
    static QString checkAtStart();

    // True while sharing must stay off: the settings cannot be read now, or were set aside
    // in this run (the defaults would stand in for the user's own pairing password and
    // network choice). `why` gets the reason.
    static bool sharingBlocked(QString *why = nullptr);

    // A service base URL is accepted when it is https, or plain http to this machine
    // only (localhost, 127.0.0.0/8, ::1).
    static bool isAllowedBaseUrl(const QUrl &url);
};

} // namespace quillet
