#pragma once
// Pieces the sharing tests share: reading back the files a test left, and the settings of
// a tethering manager that stays on loopback.

#include "clientdataset.h"
#include "tetheringsettings.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace sharingtest {

inline QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline std::unique_ptr<quillet::ClientDataSet> openFile(const QString &path)
{
    auto t = std::make_unique<quillet::ClientDataSet>();
    t->setFileName(path);
    t->open();
    return t;
}

// The first row whose column `col` holds `value` as text; -1 when none does.
inline int rowWhere(quillet::ClientDataSet &t, int col, const QString &value)
{
    for (int r = 0; r < t.recordCount(); ++r)
        if (t.valueAt(r, col).toString() == value)
            return r;
    return -1;
}

// Ports the system picks, a short discovery, loopback only.
inline quillet::tethering::TetheringSettings loopbackSettings(
    const QString &password = quillet::tethering::TetheringSettings::defaultPairingPassword())
{
    quillet::tethering::TetheringSettings s;
    s.discoveryPort = 0;
    s.sessionPort = 0;
    s.discoveryTimeoutMs = 300;
    s.pairingPassword = password;
    s.maxFrameBytes = 1024 * 1024;
    s.loopbackOnly = true;
    return s;
}

} // namespace sharingtest
