/*
 * Runs the manager side of tethering: UDP discovery, authenticated TCP sessions with paired
 * managers, and delivery of named streams between application profiles. setEnabled binds a
 * discovery listener, a query socket and a session server. DiscoverManagers sends queries tagged
 * with a random round and collects answers until a timer ends the round. PairManager and incoming
 * connections create TetheringSession objects; once a session authenticates, it joins a Peer keyed
 * by the remote manager identifier and is sent the local enabled profiles. Sent streams stay in
 * m_streams until an Ack arrives, their session closes or the ack deadline passes. Peers whose key
 * is not accepted stay paired, but their profiles are hidden and their streams are answered
 * NotAccepted.
 */
#include "tetheringmanager.h"

#include "cpace.h"
#include "tetheringappprofile.h"
#include "tetheringsession.h"

#include <sodium.h>

#include <QDir>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QUdpSocket>
#include <QUuid>

namespace quillet::tethering {

namespace {

class SessionServer : public QTcpServer {
public:
    // Calling this while it is unset would throw std::bad_function_call, so setEnabled assigns it
    // before listening.
    std::function<void(qintptr)> incoming;

protected:
    // The raw descriptor goes straight to the session code instead of into QTcpServer's queue of
    // pending connections.
    void incomingConnection(qintptr descriptor) override { incoming(descriptor); }
};

// IPv4 addresses as plain IPv4, also when a dual-stack socket reports them mapped.
QHostAddress plainIPv4(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4) : address;
}

QByteArray newInstanceId()
{
    // The id starts zero-filled. With libsodium every byte is random; the fallback fills id.size()
    // / 4 whole 32-bit words.
    QByteArray id(wire::kInstanceIdSize, '\0');
    if (CPace::init())
        randombytes_buf(id.data(), size_t(id.size()));
    else
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(id.data()),
                                              id.size() / qsizetype(sizeof(quint32)));
    return id;
}

} // namespace

TetheringManager::TetheringManager(const TetheringSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings),
      m_identity(PeerIdentity::loadOrCreate(settings.identityFolder, &m_identityError)),
      m_accepted(settings.identityFolder.isEmpty()
                     ? QString()
                     : QDir(settings.identityFolder).filePath(QStringLiteral("SharingPeers.txt"))),
      m_instanceId(newInstanceId())
{
    // These types are registered so they can travel through queued signal connections.
    qRegisterMetaType<TetheringManagerInfo>();
    qRegisterMetaType<TetheringProfileInfo>();
    qRegisterMetaType<QList<TetheringManagerInfo>>();
    qRegisterMetaType<QList<TetheringProfileInfo>>();
    m_clock.start();
    m_discoveryTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    // Expiry is checked four times per ack time-out, kept between 25 and 1000 ms. For example,
    // 10000 ms gives 1000, 2000 gives 500, and 60 gives 25.
    m_ackTimer.setInterval(std::clamp(m_settings.ackTimeoutMs / 4, 25, 1000));
    connect(&m_ackTimer, &QTimer::timeout, this, &TetheringManager::expireStreams);
    connect(&m_retryTimer, &QTimer::timeout, this, &TetheringManager::sendQueries);
    // When the round's time is up, the pending retry is cancelled and the collected answers are
    // handed out. std::exchange leaves m_found empty for the next round.
    connect(&m_discoveryTimer, &QTimer::timeout, this, [this] {
        m_retryTimer.stop();
        const QList<TetheringManagerInfo> found = std::exchange(m_found, {});
        emit EndManagersDiscovery(found);
    });
}

TetheringManager::~TetheringManager()
{
    // Every peer is told of the shutdown. The empty stream error makes finishStreams drop pending
    // streams without emitting SendStreamFinished.
    stopAll(true, QString());
}

QString TetheringManager::Identifier() const
{
    return instanceIdentifier(m_instanceId);
}

bool TetheringManager::IsQuilletManager(const TetheringManagerInfo &manager)
{
    return manager.ManagerText == kManagerText;
}

bool TetheringManager::allowedAddress(const QHostAddress &address) const
{
    // With loopbackOnly, only loopback addresses pass, mapped ones included; otherwise every
    // address passes.
    return !m_settings.loopbackOnly || plainIPv4(address).isLoopback();
}

bool TetheringManager::setEnabled(bool enabled)
{
    // Asking for the current state again returns true without rebinding anything.
    if (enabled == m_enabled)
        return true;
    if (!enabled) {
        // Sockets, peers and sessions all go, and pending streams fail with this reason.
        stopAll(true, tr("The tethering manager was disabled."));
        m_enabled = false;
        return true;
    }
    m_error.clear();
    if (!CPace::init()) {
        m_error = tr("The key exchange library cannot be used.");
        return false;
    }
    if (!m_identity.isValid()) {
        m_error = tr("This copy has no identity key: %1").arg(m_identityError);
        return false;
    }
    const QHostAddress local = m_settings.loopbackOnly ? QHostAddress(QHostAddress::LocalHost)
                                                       : QHostAddress(QHostAddress::AnyIPv4);
    // Broadcast queries reach only sockets bound to the wildcard address; with loopbackOnly
    // datagrams from elsewhere are dropped on arrival.
    m_listener = std::make_unique<QUdpSocket>();
    // ShareAddress and ReuseAddressHint let several copies on one machine listen on the same
    // discovery port.
    if (!m_listener->bind(QHostAddress::AnyIPv4, m_settings.discoveryPort,
                          QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        m_error = tr("The discovery port %1 cannot be used: %2")
                      .arg(m_settings.discoveryPort).arg(m_listener->errorString());
        m_listener.reset();
        return false;
    }
    m_querier = std::make_unique<QUdpSocket>();
    // The querier binds a port the system chooses. Answers are written back to the asker's port,
    // so they reach this socket rather than the shared listener.
    if (!m_querier->bind(local, 0)) {
        m_error = tr("No port for discovery queries: %1").arg(m_querier->errorString());
        // Each failure resets whatever was bound before it, so the manager stays disabled and
        // holds no sockets.
        m_listener.reset();
        m_querier.reset();
        return false;
    }
    auto server = std::make_unique<SessionServer>();
    server->incoming = [this](qintptr d) { onIncoming(d); };
    // Another copy on this machine may hold the session port; any free one will do, since
    // discovery answers carry it.
    if (!server->listen(local, m_settings.sessionPort) && !server->listen(local, 0)) {
        m_error = tr("The session port cannot be used: %1").arg(server->errorString());
        m_listener.reset();
        m_querier.reset();
        return false;
    }
    // The server is kept only after listening succeeded; on failure the unique_ptr destroys it at
    // the end of scope.
    m_server = std::move(server);
    // Both sockets feed one handler: the listener mostly receives queries and the querier receives
    // the answers to ours.
    connect(m_listener.get(), &QUdpSocket::readyRead, this, [this] { onDatagrams(m_listener.get()); });
    connect(m_querier.get(), &QUdpSocket::readyRead, this, [this] { onDatagrams(m_querier.get()); });
    m_enabled = true;
    return true;
}

quint16 TetheringManager::discoveryPort() const
{
    // This reads 0 while disabled.
    return m_listener ? m_listener->localPort() : 0;
}

quint16 TetheringManager::sessionPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

void TetheringManager::stopAll(bool announce, const QString &streamError)
{
    // Any discovery round ends silently: EndManagersDiscovery is not emitted, because the timer is
    // stopped.
    m_discoveryTimer.stop();
    m_retryTimer.stop();
    m_found.clear();
    // Peers are taken from the front until none is left, each sent an optional Shutdown farewell.
    while (!m_peers.isEmpty())
        dropPeer(0, announce ? std::optional(wire::MessageType::Shutdown) : std::nullopt, streamError);
    // Sessions still pairing are disconnected from this manager before close, so their closed
    // signal never reaches onSessionClosed and no PairingFailed or failure count follows.
    for (const QPointer<TetheringSession> &s : std::exchange(m_sessions, {})) {
        if (s) {
            s->disconnect(this);
            s->close();
        }
    }
    m_pairing.clear();
    m_listener.reset();
    m_querier.reset();
    m_server.reset();
}

// ---- discovery ----

QList<DiscoveryTarget> TetheringManager::broadcastTargets(quint16 port)
{
    QList<DiscoveryTarget> targets;
    // A port of 0 yields no targets at all.
    if (port == 0)
        return targets;
    // The limited broadcast address comes first. Then each interface that is up, running, able to
    // broadcast and not loopback adds its IPv4 directed broadcast address once.
    targets.append({QHostAddress(QHostAddress::Broadcast), port});
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : interfaces) {
        const auto flags = nic.flags();
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || !(flags & QNetworkInterface::CanBroadcast) || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol || entry.broadcast().isNull())
                continue;
            const DiscoveryTarget t{entry.broadcast(), port};
            if (!targets.contains(t))
                targets.append(t);
        }
    }
    return targets;
}

QList<DiscoveryTarget> TetheringManager::discoveryTargets() const
{
    // Targets set through setDiscoveryTargets replace both the broadcast list and extraTargets.
    // The filter keeps IPv4 targets with a port that loopbackOnly allows, each once, so with
    // loopbackOnly every broadcast address falls away and only loopback targets remain.
    const QList<DiscoveryTarget> all = m_targetsSet
        ? m_targets
        : broadcastTargets(m_settings.discoveryPort) + m_settings.extraTargets;
    QList<DiscoveryTarget> out;
    for (const DiscoveryTarget &t : all)
        if (t.port != 0 && t.address.protocol() == QAbstractSocket::IPv4Protocol
            && allowedAddress(t.address) && !out.contains(t))
            out.append(t);
    return out;
}

void TetheringManager::setDiscoveryTargets(const QList<DiscoveryTarget> &targets)
{
    m_targets = targets;
    // Once set, even an empty list stays in force, and then no query is sent.
    m_targetsSet = true;
}

void TetheringManager::DiscoverManagers()
{
    // When disabled, or when the network adapter is not selected, discovery still ends with an
    // empty list. The signal is queued so that it arrives after the caller returns, as a real
    // round's would.
    if (!m_enabled || !m_adapters.contains(kNetworkAdapter)) {
        QMetaObject::invokeMethod(this, [this] { emit EndManagersDiscovery({}); }, Qt::QueuedConnection);
        return;
    }
    m_found.clear();
    // A nonzero random round tags this discovery, and answers carrying another round are ignored.
    do
        m_round = QRandomGenerator::global()->generate();
    while (m_round == 0);
    sendQueries();
    m_discoveryTimer.start(m_settings.discoveryTimeoutMs);
    // The retry timer is single-shot, so the queries are repeated once. For example, a 3000 ms
    // time-out repeats them at 1000 ms.
    m_retryTimer.start(m_settings.discoveryTimeoutMs / 3); // datagrams may be lost: ask once more
}

void TetheringManager::sendQueries()
{
    if (!m_querier)
        return;
    // A query carries only our instance id and the round, with a session port of 0 and no text.
    const QByteArray query = wire::encodeDatagram({wire::DatagramType::Query, m_instanceId, m_round, 0, {}});
    for (const DiscoveryTarget &t : discoveryTargets())
        m_querier->writeDatagram(query, t.address, t.port);
}

void TetheringManager::onDatagrams(QUdpSocket *socket)
{
    while (socket->hasPendingDatagrams()) {
        // One byte more than any datagram of ours, so a longer one is seen and refused.
        const QNetworkDatagram d = socket->receiveDatagram(wire::kMaxDatagramSize + 1);
        const QHostAddress from = plainIPv4(d.senderAddress());
        // Invalid datagrams, those without a sender port, and those from addresses loopbackOnly
        // forbids are skipped.
        if (!d.isValid() || d.senderPort() <= 0 || !allowedAddress(from))
            continue;
        const auto message = wire::parseDatagram(d.data());
        if (!message || message->instanceId == m_instanceId) // our own query coming back
            continue;
        if (message->type == wire::DatagramType::Query) {
            // A query is answered only while the network adapter is selected. The answer goes out
            // from the listener to the asker's address and port, echoing its round and giving our
            // session port and text.
            if (!m_adapters.contains(kNetworkAdapter) || !m_listener)
                continue;
            const QByteArray answer = wire::encodeDatagram(
                {wire::DatagramType::Answer, m_instanceId, message->round, sessionPort(), m_text});
            m_listener->writeDatagram(answer, from, quint16(d.senderPort()));
        } else if (isDiscovering() && message->round == m_round) {
            const QString id = instanceIdentifier(message->instanceId);
            const bool known = std::any_of(m_found.cbegin(), m_found.cend(),
                                           [&](const auto &m) { return m.ManagerIdentifier == id; });
            // One manager per address and port, and a bounded number in all: answers
            // made up by the thousand do not become thousands of pairings.
            const bool taken = std::any_of(m_found.cbegin(), m_found.cend(), [&](const auto &m) {
                return m.Address == from && m.Port == message->sessionPort;
            });
            // A manager is added only if neither its identifier nor its address and port is listed
            // yet. For example, with maxPendingSessions of 8, the ninth distinct answer is
            // dropped.
            if (!known && !taken && m_found.size() < m_settings.maxPendingSessions)
                m_found.append({id, message->managerText, from, message->sessionPort});
        }
    }
}

// ---- sessions ----

TetheringSession *TetheringManager::newSession(TetheringSession::Role role)
{
    // Each session gets our instance id, text, frame limit, identity and name, plus a callback
    // that asks for the password when its handshake needs one.
    auto *s = new TetheringSession(role,
                                   {m_instanceId, m_text, m_settings.maxFrameBytes, m_identity, m_name},
                                   [this](const QString &id) { return passwordFor(id); }, this);
    connect(s, &TetheringSession::authenticated, this, [this, s] { onAuthenticated(s); });
    connect(s, &TetheringSession::messageReceived, this,
            [this, s](wire::MessageType type, const QByteArray &payload) { onMessage(s, type, payload); });
    connect(s, &TetheringSession::closed, this, [this, s](const QString &reason, bool wasAuthenticated) {
        onSessionClosed(s, reason, wasAuthenticated);
    });
    // The session is tracked from creation on, so stopAll can close it even before it
    // authenticates.
    m_sessions.append(s);
    return s;
}

QString TetheringManager::passwordFor(const QString &remoteIdentifier)
{
    // The signal starts from the configured password, and whatever the variable holds after the
    // emit is what the session uses.
    QString password = m_settings.pairingPassword;
    emit RequestManagerPassword(remoteIdentifier, password);
    return password;
}

void TetheringManager::onIncoming(qintptr descriptor)
{
    TetheringSession *s = newSession(TetheringSession::Role::Responder);
    if (!s->acceptDescriptor(descriptor)) {
        m_sessions.removeAll(s); // it deletes itself
        return;
    }
    // Guessing the password is slowed down: after too many failed pairings in a minute,
    // from this address or in all, sessions are refused until the minute has passed.
    const QHostAddress from = plainIPv4(s->peerAddress());
    // The address is checked only after accepting, because it is known only through the session's
    // socket.
    if (throttled(from)) {
        // Disconnecting first keeps close() from reaching onSessionClosed, which would otherwise
        // count this refusal as one more failed pairing.
        s->disconnect(this);
        m_sessions.removeAll(s);
        s->close();
        emit PairingFailed({{}, {}, from, 0}, tr("too many failed pairings: try again in a minute"));
        return;
    }
    // The new session counts as pending, so this may push out the oldest one.
    dropOldestPending();
}

bool TetheringManager::throttled(const QHostAddress &address)
{
    const qint64 now = m_clock.elapsed();
    // recent removes timestamps that are a minute old or older and returns how many remain.
    auto recent = [now](QList<qint64> &times) {
        times.removeIf([now](qint64 t) { return now - t >= 60000; });
        return times.size();
    };
    // For example, with maxFailedPairings of 5, five failures from anywhere in the last minute
    // refuse every new session.
    if (recent(m_allFailures) >= m_settings.maxFailedPairings)
        return true;
    const auto it = m_failures.find(address.toIPv4Address());
    if (it == m_failures.end())
        return false;
    // An address whose failures are all older than a minute is forgotten.
    if (recent(*it) == 0) {
        m_failures.erase(it);
        return false;
    }
    return it->size() >= m_settings.maxFailedPairings;
}

void TetheringManager::noteFailedPairing(const QHostAddress &address)
{
    const qint64 now = m_clock.elapsed();
    m_allFailures.append(now);
    if (m_failures.size() >= 4096) // many addresses: forget them; the total still counts
        m_failures.clear();
    m_failures[address.toIPv4Address()].append(now);
}

// Sessions that have not paired yet are few at a time: idle ones cannot use up the
// file handles, and a new one pushes out the oldest.
void TetheringManager::dropOldestPending()
{
    QList<TetheringSession *> pending;
    for (const QPointer<TetheringSession> &s : std::as_const(m_sessions))
        if (s && !s->isAuthenticated())
            pending.append(s);
    // Sessions are kept in creation order, so the loop fails the first ones until
    // maxPendingSessions are left. For example, 10 pending sessions with a limit of 8 lose the two
    // oldest.
    for (qsizetype i = 0; i + m_settings.maxPendingSessions < pending.size(); ++i)
        pending[i]->fail(tr("too many sessions are pairing at once"));
}

void TetheringManager::PairManager(const TetheringManagerInfo &manager)
{
    QByteArray expectedId;
    // An identifier that parses as a UUID becomes its 16 bytes, which are passed to the session as
    // the expected peer id. An empty or unparsable identifier passes an empty one.
    if (!manager.ManagerIdentifier.isEmpty()) {
        const QUuid uuid = QUuid::fromString(manager.ManagerIdentifier);
        if (!uuid.isNull())
            expectedId = uuid.toRfc4122();
    }
    QString refused;
    if (!m_enabled)
        refused = tr("The tethering manager is not enabled.");
    else if (!expectedId.isEmpty() && expectedId == m_instanceId)
        refused = tr("A manager cannot pair with itself.");
    else if (manager.Address.isNull() || manager.Port == 0)
        refused = tr("The manager's address is not known.");
    else if (!allowedAddress(manager.Address))
        refused = tr("Only managers on this machine may be paired with.");
    if (!refused.isEmpty()) {
        emit PairingFailed(manager, refused);
        return;
    }
    // A manager that is already paired is reported again along with the current profile list,
    // instead of opening a second session.
    const qsizetype i = peerIndex(manager.ManagerIdentifier);
    if (i >= 0) { // paired already
        emit PairedToRemote(m_peers[i].info);
        emit EndProfilesDiscovery(RemoteProfiles());
        return;
    }
    // A pairing in progress is recognised only when the identifier is known; without one, every
    // call starts a new session.
    for (auto it = m_pairing.cbegin(); it != m_pairing.cend(); ++it)
        if (!expectedId.isEmpty() && it.value().ManagerIdentifier == manager.ManagerIdentifier)
            return; // on its way
    TetheringSession *s = newSession(TetheringSession::Role::Initiator);
    m_pairing.insert(s, manager);
    s->connectToPeer(plainIPv4(manager.Address), manager.Port, expectedId);
    // The new initiator session counts against the pending limit like an incoming one.
    dropOldestPending();
}

void TetheringManager::UnPairManager(const TetheringManagerInfo &manager)
{
    // Sessions still pairing with that manager are closed silently; they are disconnected first,
    // so no PairingFailed follows.
    for (auto it = m_pairing.begin(); it != m_pairing.end();) {
        if (it.value().ManagerIdentifier == manager.ManagerIdentifier) {
            TetheringSession *s = it.key();
            it = m_pairing.erase(it);
            s->disconnect(this);
            m_sessions.removeAll(s);
            s->close();
        } else {
            ++it;
        }
    }
    const qsizetype i = peerIndex(manager.ManagerIdentifier);
    // A paired peer is told with an Unpair farewell, and its pending streams fail with this
    // reason.
    if (i >= 0)
        dropPeer(i, wire::MessageType::Unpair, tr("The manager was unpaired."));
}

qsizetype TetheringManager::peerIndex(const QString &identifier) const
{
    for (qsizetype i = 0; i < m_peers.size(); ++i)
        if (m_peers[i].info.ManagerIdentifier == identifier)
            return i;
    return -1;
}

QList<TetheringManagerInfo> TetheringManager::PairedManagers() const
{
    QList<TetheringManagerInfo> out;
    for (const Peer &p : m_peers)
        out.append(p.info);
    return out;
}

// Profiles of peers that are not accepted are left out.
QList<TetheringProfileInfo> TetheringManager::RemoteProfiles() const
{
    QList<TetheringProfileInfo> out;
    for (const Peer &p : m_peers)
        if (p.accepted)
            out += p.profiles;
    return out;
}

void TetheringManager::dropPeer(qsizetype index, std::optional<wire::MessageType> farewell,
                                const QString &streamError)
{
    // The peer is taken out of m_peers before its sessions are closed, so anything reached from
    // here finds it gone. Its streams are finished only after all of its sessions are closed.
    const Peer peer = m_peers.takeAt(index);
    for (const QPointer<TetheringSession> &s : peer.sessions) {
        if (!s)
            continue;
        s->disconnect(this);
        m_sessions.removeAll(s);
        // flushNow pushes the farewell out before close, so the peer can receive it.
        if (farewell) {
            s->send(*farewell, {});
            s->flushNow();
        }
        s->close();
    }
    for (const QPointer<TetheringSession> &s : peer.sessions)
        finishStreams(s, streamError);
}

void TetheringManager::finishStreams(TetheringSession *session, const QString &error)
{
    QList<std::pair<quint64, QPointer<TetheringAppProfile>>> ended;
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        // Streams whose session object no longer exists, and whose QPointer therefore reads null,
        // are finished too.
        if (it->session == session || !it->session) {
            ended.append({it.key(), it->from});
            it = m_streams.erase(it);
        } else {
            ++it;
        }
    }
    // With an empty error the streams are only forgotten, and no signal is emitted.
    if (error.isEmpty())
        return;
    for (const auto &[id, from] : ended)
        if (from)
            emit from->SendStreamFinished(id, false, error);
}

// A peer that stops answering (a stopped process, a cable pulled) keeps its connection
// open: its streams fail when their acknowledgement is overdue.
void TetheringManager::expireStreams()
{
    QList<std::pair<quint64, QPointer<TetheringAppProfile>>> overdue;
    for (auto it = m_streams.begin(); it != m_streams.end();) {
        if (it->deadline.hasExpired()) {
            overdue.append({it.key(), it->from});
            if (m_expired.size() >= 4096) // acknowledgements that will never come
                m_expired.clear();
            // The id is remembered so that a late Ack for it is ignored instead of failing the
            // session.
            m_expired.insert(it.key());
            it = m_streams.erase(it);
        } else {
            ++it;
        }
    }
    // The timer runs only while streams are waiting; sendStream starts it again.
    if (m_streams.isEmpty())
        m_ackTimer.stop();
    for (const auto &[id, from] : overdue)
        if (from)
            emit from->SendStreamFinished(id, false, tr("The peer did not acknowledge the stream in time."));
}

void TetheringManager::onAuthenticated(TetheringSession *session)
{
    // A session started by PairManager keeps the info it was asked with; an incoming one takes its
    // address from the socket. The identifier and text always come from the authenticated session.
    const bool ours = m_pairing.contains(session);
    TetheringManagerInfo info = ours ? m_pairing.take(session) : TetheringManagerInfo{};
    info.ManagerIdentifier = session->remoteIdentifier();
    info.ManagerText = session->remoteManagerText();
    if (!ours)
        info.Address = plainIPv4(session->peerAddress());
    const QByteArray key = session->remotePublicKey();
    const QString name = session->remoteName();
    const QString print = PeerIdentity::fingerprint(key);
    // Acceptance is looked up by public key in the list kept in the identity folder.
    const bool accepted = m_accepted.isAccepted(key);
    // A copy that announces the name of an accepted peer with another key is not that peer.
    if (!accepted && m_accepted.nameTakenByAnother(name, key)) {
        refuseSession(session, info,
                      tr("\"%1\" (key %2) is not the accepted peer of that name: its key differs; refused")
                          .arg(name, print));
        return;
    }
    // Declined keys are held only in memory, in m_declined.
    if (m_declined.contains(key)) {
        refuseSession(session, info, tr("\"%1\" (key %2) was declined").arg(name, print));
        return;
    }
    qsizetype i = peerIndex(info.ManagerIdentifier);
    if (i >= 0 && m_peers[i].publicKey != key) { // the same instance with another key: never
        refuseSession(session, info, tr("the peer changed its identity key"));
        return;
    }
    // One peer per identity: a copy that was restarted (a new instance, the same key)
    // replaces what is left of its former self.
    for (qsizetype j = m_peers.size() - 1; j >= 0; --j) {
        if (j != i && m_peers[j].publicKey == key) {
            const QString gone = m_peers[j].info.ManagerIdentifier;
            dropPeer(j, wire::MessageType::Unpair, tr("The peer was restarted."));
            if (i > j)
                --i;
            emit RemoteManagerShutdown(gone);
        }
    }
    const bool isNew = i < 0;
    if (isNew) {
        m_peers.append(Peer{info, {}, 0, {}, key, name, accepted});
        i = m_peers.size() - 1;
    } else if (ours) {
        m_peers[i].info = info; // now with the address its sessions are accepted at
    }
    m_peers[i].sessions.append(session);
    // Our enabled profiles go to every newly authenticated session, including extra sessions of a
    // known peer.
    sendProfiles(session);
    // Slots of the pairing signals may destroy the manager or drop the peer. The QPointer and the
    // second peerIndex lookup make sure PeerAcceptanceNeeded is emitted only while both still
    // exist.
    QPointer<TetheringManager> self(this);
    if (ours)
        emit PairedToRemote(info);
    else
        emit PairedFromRemote(info);
    if (self && isNew && !accepted && peerIndex(info.ManagerIdentifier) >= 0)
        emit PeerAcceptanceNeeded(info, name, print);
}

void TetheringManager::refuseSession(TetheringSession *session, const TetheringManagerInfo &info,
                                     const QString &reason)
{
    // The session is detached from this manager before closing, so its closed signal does not
    // count as a failed pairing. Instead the reason is reported through PairingFailed.
    session->disconnect(this);
    m_sessions.removeAll(session);
    session->send(wire::MessageType::Unpair, {});
    session->flushNow();
    session->close();
    emit PairingFailed(info, reason);
}

bool TetheringManager::isAccepted(const QString &managerIdentifier) const
{
    const qsizetype i = peerIndex(managerIdentifier);
    return i >= 0 && m_peers[i].accepted;
}

bool TetheringManager::acceptPeer(const QString &managerIdentifier)
{
    const qsizetype i = peerIndex(managerIdentifier);
    if (i < 0)
        return false;
    Peer &peer = m_peers[i];
    if (peer.accepted)
        return true;
    QString error;
    // The key and name are written to the accepted list first; if writing fails, the peer stays
    // unaccepted and m_error says why.
    if (!m_accepted.accept(peer.publicKey, peer.name, &error)) {
        m_error = tr("The accepted peers cannot be written: %1").arg(error);
        return false;
    }
    peer.accepted = true;
    // Profiles that were hidden until now become visible, so the list is announced again.
    if (!peer.profiles.isEmpty()) // now listed
        emit EndProfilesDiscovery(RemoteProfiles());
    return true;
}

void TetheringManager::declinePeer(const QString &managerIdentifier)
{
    const qsizetype i = peerIndex(managerIdentifier);
    if (i < 0 || m_peers[i].accepted)
        return;
    // The set grows to at most 4096 keys; keys declined beyond that are dropped, but the peer is
    // still unpaired.
    if (m_declined.size() < 4096)
        m_declined.insert(m_peers[i].publicKey);
    dropPeer(i, wire::MessageType::Unpair, tr("The peer was declined."));
    emit RemoteManagerUnpaired(managerIdentifier);
}

void TetheringManager::sendProfiles(TetheringSession *session)
{
    wire::Profiles m;
    m.maxFrame = m_settings.maxFrameBytes;
    for (const QPointer<TetheringAppProfile> &p : std::as_const(m_profiles))
        if (p && p->Enabled())
            m.profiles.append({p->Identifier(), p->Group(), p->Text()});
    session->send(wire::MessageType::Profiles, wire::encodeProfiles(m));
}

void TetheringManager::onMessage(TetheringSession *session, wire::MessageType type, const QByteArray &payload)
{
    // Messages count only on sessions whose remote identifier belongs to a peer; any other session
    // is failed.
    const qsizetype i = peerIndex(session->remoteIdentifier());
    if (i < 0) {
        session->fail(tr("the session is not paired"));
        return;
    }
    const QString peerId = m_peers[i].info.ManagerIdentifier;
    switch (type) {
    case wire::MessageType::Profiles: {
        const auto m = wire::parseProfiles(payload);
        if (!m) {
            session->fail(tr("a malformed profile list arrived"));
            return;
        }
        Peer &peer = m_peers[i];
        // Each Profiles message replaces the peer's whole list and frame limit.
        peer.maxFrame = m->maxFrame;
        peer.profiles.clear();
        for (const wire::ProfileEntry &e : m->profiles)
            peer.profiles.append({peerId, e.identifier, e.group, e.text});
        emit EndProfilesDiscovery(RemoteProfiles());
        return;
    }
    case wire::MessageType::Stream: {
        const auto m = wire::parseStream(payload);
        if (!m) {
            session->fail(tr("a malformed stream arrived"));
            return;
        }
        onStream(session, m_peers[i], *m);
        return;
    }
    case wire::MessageType::Ack: {
        const auto m = wire::parseAck(payload);
        // An Ack for a stream that already expired is consumed from m_expired exactly once.
        if (m && m_expired.remove(m->id))
            return; // too late: its failure was told already
        const auto it = m ? m_streams.find(m->id) : m_streams.end();
        // An Ack must arrive on the same session its stream was sent on.
        if (it == m_streams.end() || it->session != session) {
            session->fail(tr("an acknowledgement for no stream sent arrived"));
            return;
        }
        const QPointer<TetheringAppProfile> from = it->from;
        m_streams.erase(it);
        const bool delivered = m->status == wire::AckStatus::Delivered;
        const QString error = delivered ? QString()
            : m->status == wire::AckStatus::NotAccepted
            ? tr("The peer has not accepted this copy (yet).")
            : tr("The peer refused the stream.");
        if (from)
            emit from->SendStreamFinished(m->id, delivered, error);
        return;
    }
    // No farewell is sent back: the peer has already left.
    case wire::MessageType::Unpair:
    case wire::MessageType::Shutdown:
        if (!wire::parseEmpty(payload)) {
            session->fail(tr("a malformed message arrived"));
            return;
        }
        if (type == wire::MessageType::Unpair) {
            dropPeer(i, std::nullopt, tr("The peer unpaired this manager."));
            emit RemoteManagerUnpaired(peerId);
        } else {
            dropPeer(i, std::nullopt, tr("The peer shut down."));
            emit RemoteManagerShutdown(peerId);
        }
        return;
    default:
        session->fail(tr("an unexpected message arrived"));
        return;
    }
}

void TetheringManager::onStream(TetheringSession *session, Peer &peer, const wire::Stream &stream)
{
    TetheringAppProfile *target = nullptr;
    for (const QPointer<TetheringAppProfile> &p : std::as_const(m_profiles))
        if (p && p->Enabled() && p->Identifier() == stream.targetProfile)
            target = p;
    // The sender must be one of the profiles the peer listed.
    const auto sender = std::find_if(peer.profiles.cbegin(), peer.profiles.cend(), [&](const auto &p) {
        return p.ProfileIdentifier == stream.senderProfile;
    });
    // An unaccepted peer is answered NotAccepted before anything else is checked.
    if (!peer.accepted) { // nothing from a copy the user has not accepted
        session->send(wire::MessageType::Ack, wire::encodeAck({stream.id, wire::AckStatus::NotAccepted}));
        return;
    }
    if (!target || sender == peer.profiles.cend()) {
        session->send(wire::MessageType::Ack, wire::encodeAck({stream.id, wire::AckStatus::Refused}));
        return;
    }
    const TetheringProfileInfo from = *sender; // the handler may change the peer list
    // The receiver callback and the ResourceReceived slots may close the session or delete the
    // profile; the QPointers guard each later use.
    QPointer<TetheringSession> alive(session);
    QPointer<TetheringAppProfile> receiver(target);
    // A nonempty reason refuses the stream, but only the Refused status is sent, not the reason
    // itself.
    if (target->m_receiver && !target->m_receiver(from, stream.description, stream.data).isEmpty()) {
        if (alive)
            alive->send(wire::MessageType::Ack, wire::encodeAck({stream.id, wire::AckStatus::Refused}));
        return;
    }
    if (receiver)
        emit receiver->ResourceReceived(from, stream.description, stream.data);
    // Delivered is sent only after every directly connected ResourceReceived slot has returned.
    if (alive)
        alive->send(wire::MessageType::Ack, wire::encodeAck({stream.id, wire::AckStatus::Delivered}));
}

void TetheringManager::onSessionClosed(TetheringSession *session, const QString &reason, bool wasAuthenticated)
{
    m_sessions.removeAll(session);
    // Streams sent on this session fail even when other sessions of the same peer stay open.
    finishStreams(session, tr("The connection to the peer was lost."));
    if (m_pairing.contains(session)) {
        emit PairingFailed(m_pairing.take(session), reason);
        return;
    }
    // An incoming handshake that never authenticated counts towards throttling by its address.
    if (!wasAuthenticated) { // someone's pairing with us that did not succeed
        noteFailedPairing(plainIPv4(session->peerAddress()));
        emit PairingFailed({session->remoteIdentifier(), session->remoteManagerText(),
                            plainIPv4(session->peerAddress()), 0},
                           reason);
        return;
    }
    const qsizetype i = peerIndex(session->remoteIdentifier());
    if (i < 0)
        return;
    Peer &peer = m_peers[i];
    peer.sessions.removeAll(session);
    peer.sessions.removeAll(nullptr);
    // A peer stays while any of its sessions is open; when the last one closes, the peer is
    // removed and reported as shut down.
    if (!peer.sessions.isEmpty())
        return;
    const QString id = peer.info.ManagerIdentifier;
    m_peers.removeAt(i);
    emit RemoteManagerShutdown(id);
}

// ---- for the application profiles ----

void TetheringManager::registerProfile(TetheringAppProfile *profile)
{
    m_profiles.append(profile);
}

void TetheringManager::unregisterProfile(TetheringAppProfile *profile)
{
    m_profiles.removeAll(profile);
    // Profiles whose QPointer became null after being destroyed are pruned as well.
    m_profiles.removeAll(nullptr);
}

bool TetheringManager::knowsRemoteProfile(const TetheringProfileInfo &profile) const
{
    const qsizetype i = peerIndex(profile.ManagerIdentifier);
    if (i < 0 || profile.ProfileIdentifier.isEmpty())
        return false;
    const Peer &peer = m_peers[i];
    // Profiles of an unaccepted peer are treated as unknown, so Connect and sending both fail for
    // them.
    if (!peer.accepted)
        return false;
    return std::any_of(peer.profiles.cbegin(), peer.profiles.cend(), [&](const auto &p) {
        return p.ProfileIdentifier == profile.ProfileIdentifier;
    });
}

quint64 TetheringManager::sendStream(TetheringAppProfile *from, const TetheringProfileInfo &to,
                                     const QString &description, const QByteArray &data, QString &error)
{
    const qsizetype i = peerIndex(to.ManagerIdentifier);
    TetheringSession *session = nullptr;
    if (i >= 0)
        for (const QPointer<TetheringSession> &s : std::as_const(m_peers[i].sessions))
            if (s && s->isAuthenticated() && !session)
                session = s;
    if (!session || !knowsRemoteProfile(to)) {
        error = tr("The profile \"%1\" is not paired any more.").arg(to.ProfileText);
        return 0;
    }
    wire::Stream stream{0, from->Identifier(), to.ProfileIdentifier, description, data};
    // The whole frame, data plus stream header overhead, must fit the limit the peer announced.
    // For example, with a limit of 1000 and an overhead of 40, at most 960 bytes of data fit.
    const qint64 size = qint64(wire::streamOverhead(stream)) + data.size();
    if (size > qint64(m_peers[i].maxFrame)) {
        error = tr("The stream of %1 bytes is larger than the peer accepts (%2 bytes).")
                    .arg(data.size()).arg(m_peers[i].maxFrame);
        return 0;
    }
    // The number is drawn only after the size check has passed; a send that then fails still uses
    // it up.
    stream.id = ++m_nextStreamId;
    if (!session->send(wire::MessageType::Stream, wire::encodeStream(stream))) {
        error = tr("The profile \"%1\" is not paired any more.").arg(to.ProfileText);
        return 0;
    }
    // The acknowledgement deadline counts from the moment the stream is queued.
    m_streams.insert(stream.id, {from, session, QDeadlineTimer(m_settings.ackTimeoutMs)});
    // The expiry timer starts with the first waiting stream, and expireStreams stops it once none
    // is left.
    if (!m_ackTimer.isActive())
        m_ackTimer.start();
    return stream.id;
}

} // namespace quillet::tethering
