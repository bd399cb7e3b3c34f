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
    // are kept under it, so each data folder has its own.
    static QString folderIdentity(bool *created = nullptr);

    // A service base URL is accepted when it is https, or plain http to this machine
    // only (localhost, 127.0.0.0/8, ::1).
    static bool isAllowedBaseUrl(const QUrl &url);
};

} // namespace quillet
