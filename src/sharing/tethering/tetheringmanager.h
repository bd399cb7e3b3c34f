#pragma once
// The LAN tethering manager: finds other copies of the program on the local network (UDP
// discovery), pairs with them over TCP sessions secured by the pairing password (CPace,
// then TLS 1.2 with the derived key), keeps the list of the paired managers' profiles and
// carries the streams of its application profiles (tetheringappprofile.h). Protocol:
// docs/sharing-protocol.md, "The network link".
//
// Everything runs on the thread that owns the manager (the user-interface thread) on Qt's
// event loop; every signal arrives there. Nothing here uses widgets.

#include "peeridentity.h"
#include "tetheringsession.h"
#include "tetheringsettings.h"
#include "tetheringwire.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class QTcpServer;
class QUdpSocket;

namespace quillet::tethering {

class TetheringAppProfile;

// A manager found by discovery or paired with.
struct TetheringManagerInfo {
    QString ManagerIdentifier; // the remote copy's instance, a GUID-like text
    QString ManagerText;       // "Quillet1" for this program
    QHostAddress Address;      // where its sessions are accepted (empty when it paired with us)
    quint16 Port = 0;
};

// A profile published by a paired manager.
struct TetheringProfileInfo {
    QString ManagerIdentifier;
    QString ProfileIdentifier;
    QString ProfileGroup;
    QString ProfileText;
};

class TetheringManager : public QObject {
    Q_OBJECT
public:
    static inline const QString kManagerText = QStringLiteral("Quillet1");
    static inline const QString kNetworkAdapter = QStringLiteral("Network");

    // The program reads its settings from its Quillet.ini (TetheringSettings::fromAppSettings).
    explicit TetheringManager(const TetheringSettings &settings, QObject *parent = nullptr);
    // Tells every paired manager that this one shuts down.
    ~TetheringManager() override;

    QString Identifier() const;
    QString Text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // The name announced to peers with this copy's identity key (the user name). Sessions
    // made afterwards carry it.
    QString Name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    // This copy's identity key and its short fingerprint.
    QByteArray publicKey() const { return m_identity.publicKey(); }
    QString fingerprint() const { return PeerIdentity::fingerprint(m_identity.publicKey()); }
    const AcceptedPeers &acceptedPeers() const { return m_accepted; }
    // A paired manager whose identity the user has not accepted yet: nothing it sends is
    // delivered, and its profiles are not listed, until acceptPeer. declinePeer unpairs it
    // and refuses it until this manager is made anew. False when no such peer is waiting
    // (gone meanwhile) or the accepted list cannot be written.
    bool acceptPeer(const QString &managerIdentifier);
    void declinePeer(const QString &managerIdentifier);
    bool isAccepted(const QString &managerIdentifier) const;
    QString AllowedAdapters() const { return m_adapters; }
    void setAllowedAdapters(const QString &adapters) { m_adapters = adapters; }
    bool Enabled() const { return m_enabled; }
    // Enabling binds the discovery and session ports; false (and errorString()) when that
    // fails. Disabling announces a shutdown to the paired managers and drops every session.
    bool setEnabled(bool enabled);
    QString errorString() const { return m_error; }

    const TetheringSettings &settings() const { return m_settings; }
    // The ports bound while enabled.
    quint16 discoveryPort() const;
    quint16 sessionPort() const;

    // Where discovery queries go: the broadcast addresses and the settings' extra targets,
    // unless replaced. With loopbackOnly, targets outside 127.0.0.0/8 are dropped.
    QList<DiscoveryTarget> discoveryTargets() const;
    void setDiscoveryTargets(const QList<DiscoveryTarget> &targets);
    // 255.255.255.255 and the broadcast address of every IPv4 interface that is up and can
    // broadcast, on `port`.
    static QList<DiscoveryTarget> broadcastTargets(quint16 port);

    bool isDiscovering() const { return m_discoveryTimer.isActive(); }
    // Managers with an authenticated session, in the order they paired (accepted or not).
    QList<TetheringManagerInfo> PairedManagers() const;
    // The profiles the accepted ones published, in the same order.
    QList<TetheringProfileInfo> RemoteProfiles() const;

    // The manager text of this program ("Quillet1", whole and case-sensitive).
    static bool IsQuilletManager(const TetheringManagerInfo &manager);

public slots:
    // Queries the targets and, after the time-out, reports every manager that answered
    // (EndManagersDiscovery). A new call while one runs starts over.
    void DiscoverManagers();
    // Opens a session and pairs; PairedToRemote, then EndProfilesDiscovery when its profiles
    // arrive; PairingFailed when it does not pair.
    void PairManager(const quillet::tethering::TetheringManagerInfo &manager);
    // Tells the manager and drops every session with it; no signal here.
    void UnPairManager(const quillet::tethering::TetheringManagerInfo &manager);

signals:
    void EndManagersDiscovery(const QList<quillet::tethering::TetheringManagerInfo> &managers);
    void EndProfilesDiscovery(const QList<quillet::tethering::TetheringProfileInfo> &profiles);
    // Asked on both sides of every pairing; `password` comes filled with the setting
    // sharing/pairingPassword and may be changed. Connect directly (it is an out-parameter).
    void RequestManagerPassword(const QString &remoteIdentifier, QString &password);
    // A paired manager shut down or its session was lost; its profiles are gone.
    void RemoteManagerShutdown(const QString &managerIdentifier);
    // A paired manager unpaired this one; its profiles are gone.
    void RemoteManagerUnpaired(const QString &managerIdentifier);
    void PairedToRemote(const quillet::tethering::TetheringManagerInfo &manager);
    void PairedFromRemote(const quillet::tethering::TetheringManagerInfo &manager);
    // A pairing (either side) that did not end authenticated: wrong password, refused,
    // timed out, or a peer that broke the protocol.
    void PairingFailed(const quillet::tethering::TetheringManagerInfo &manager, const QString &reason);
    // A manager paired whose identity key is not among the accepted peers: the user is to
    // be asked (acceptPeer / declinePeer). Emitted once per pairing, from the network code.
    void PeerAcceptanceNeeded(const quillet::tethering::TetheringManagerInfo &manager, const QString &name,
                              const QString &fingerprint);

private:
    friend class TetheringAppProfile;

    struct Peer {
        TetheringManagerInfo info;
        QList<TetheringProfileInfo> profiles;
        quint32 maxFrame = 0;
        QList<QPointer<TetheringSession>> sessions; // authenticated ones
        QByteArray publicKey;
        QString name;
        bool accepted = false;
    };
    struct PendingStream {
        QPointer<TetheringAppProfile> from;
        QPointer<TetheringSession> session;
        QDeadlineTimer deadline; // when it fails unacknowledged
    };

    void init();
    void stopAll(bool announce, const QString &streamError);
    void sendQueries();
    void onDatagrams(QUdpSocket *socket);
    void onIncoming(qintptr descriptor);
    TetheringSession *newSession(TetheringSession::Role role);
    QString passwordFor(const QString &remoteIdentifier);
    void onAuthenticated(TetheringSession *session);
    void onMessage(TetheringSession *session, wire::MessageType type, const QByteArray &payload);
    void onStream(TetheringSession *session, Peer &peer, const wire::Stream &stream);
    void onSessionClosed(TetheringSession *session, const QString &reason, bool wasAuthenticated);
    void sendProfiles(TetheringSession *session);
    qsizetype peerIndex(const QString &identifier) const;
    // Drops a peer, ends its sessions (after a last message when given) and fails its streams.
    void dropPeer(qsizetype index, std::optional<wire::MessageType> farewell, const QString &streamError);
    void finishStreams(TetheringSession *session, const QString &error);
    void expireStreams();
    bool throttled(const QHostAddress &address);
    void noteFailedPairing(const QHostAddress &address);
    void dropOldestPending();
    bool allowedAddress(const QHostAddress &address) const;

    // For the application profiles.
    void registerProfile(TetheringAppProfile *profile);
    void unregisterProfile(TetheringAppProfile *profile);
    bool knowsRemoteProfile(const TetheringProfileInfo &profile) const;
    quint64 sendStream(TetheringAppProfile *from, const TetheringProfileInfo &to,
                       const QString &description, const QByteArray &data, QString &error);

    // Ends a session that just authenticated without it becoming a peer.
    void refuseSession(TetheringSession *session, const TetheringManagerInfo &info, const QString &reason);

    TetheringSettings m_settings;
    PeerIdentity m_identity;
    AcceptedPeers m_accepted;
    QSet<QByteArray> m_declined; // identity keys the user declined in this run
    QString m_name;
    QString m_identityError;
    QByteArray m_instanceId;
    QString m_text = kManagerText;
    QString m_adapters = kNetworkAdapter;
    bool m_enabled = false;
    QString m_error;

    std::unique_ptr<QUdpSocket> m_listener; // queries arrive on the discovery port
    std::unique_ptr<QUdpSocket> m_querier;  // answers arrive on its own port
    std::unique_ptr<QTcpServer> m_server;
    bool m_targetsSet = false;
    QList<DiscoveryTarget> m_targets;
    QTimer m_discoveryTimer;
    QTimer m_retryTimer;
    QTimer m_ackTimer; // checks the streams waiting for their acknowledgement
    quint32 m_round = 0;
    QList<TetheringManagerInfo> m_found;

    QList<QPointer<TetheringSession>> m_sessions;            // every live session
    QHash<TetheringSession *, TetheringManagerInfo> m_pairing; // our pairings not yet done
    QList<Peer> m_peers;
    QList<QPointer<TetheringAppProfile>> m_profiles;
    QHash<quint64, PendingStream> m_streams;
    QSet<quint64> m_expired; // streams failed for want of an acknowledgement
    QElapsedTimer m_clock;
    QHash<quint32, QList<qint64>> m_failures; // failed pairings by IPv4 address: times
    QList<qint64> m_allFailures;
    quint64 m_nextStreamId = 0;
};

} // namespace quillet::tethering

Q_DECLARE_METATYPE(quillet::tethering::TetheringManagerInfo)
Q_DECLARE_METATYPE(quillet::tethering::TetheringProfileInfo)
