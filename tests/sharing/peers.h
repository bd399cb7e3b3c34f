#pragma once
// Other copies on this machine for the sharing tests: a tethering manager with its
// profiles standing in for another copy of the program, and the sharing settings of a data
// folder whose discovery goes only to given loopback ports.

#include "tetheringappprofile.h"
#include "tetheringmanager.h"
#include "tetheringsettings.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <vector>

namespace sharingtest {

using quillet::tethering::TetheringAppProfile;
using quillet::tethering::TetheringManager;
using quillet::tethering::TetheringSettings;

// Another copy of the program on this machine: a manager and its profiles.
struct Peer {
    explicit Peer(const TetheringSettings &settings, const QStringList &profileTexts = {"Quillet2:Peer 5"})
        : manager(std::make_unique<TetheringManager>(settings))
    {
        manager->setDiscoveryTargets({});
        // Its user accepts the window's copy when asked.
        QObject::connect(manager.get(), &TetheringManager::PeerAcceptanceNeeded, manager.get(),
                         [this](const quillet::tethering::TetheringManagerInfo &m, const QString &, const QString &) {
                             manager->acceptPeer(m.ManagerIdentifier);
                         });
        for (const QString &text : profileTexts) {
            auto p = std::make_unique<TetheringAppProfile>(manager.get());
            p->setText(text);
            p->setEnabled(true);
            profiles.push_back(std::move(p));
        }
        received = std::make_unique<QSignalSpy>(profiles.front().get(), &TetheringAppProfile::ResourceReceived);
        manager->setEnabled(true);
    }
    TetheringAppProfile *profile() const { return profiles.front().get(); }

    std::unique_ptr<TetheringManager> manager;
    std::vector<std::unique_ptr<TetheringAppProfile>> profiles; // go before their manager
    std::unique_ptr<QSignalSpy> received;
};

// Quillet.ini of a data folder: discovery goes only to the given loopback ports.
inline void writeSharingSettings(const QString &folder, const QList<quint16> &peerPorts,
                                 const QString &password = {}, const QString &more = {})
{
    QStringList targets;
    for (quint16 port : peerPorts)
        targets << QStringLiteral("127.255.255.255:%1").arg(port);
    QFile f(QDir(folder).filePath("Quillet.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QString text = QStringLiteral("[sharing]\nloopbackOnly=true\ndiscoveryTimeoutMs=1500\n");
    if (!targets.isEmpty())
        text += QStringLiteral("extraTargets=\"%1\"\n").arg(targets.join(", "));
    if (!password.isEmpty())
        text += QStringLiteral("pairingPassword=%1\n").arg(password);
    text += more;
    f.write(text.toUtf8());
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The question a copy asks about a peer it does not know yet.
inline bool isAcceptQuestion(const QString &question)
{
    return question.contains(QStringLiteral("wants to share records with this one"));
}

} // namespace sharingtest
