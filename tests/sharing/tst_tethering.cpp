// The LAN tethering link, run as several managers in this process talking over loopback.
// Every manager binds ports the system picks and is told to query 127.0.0.0/8 only.
#include "appsettings.h"
#include "cpace.h"
#include "tetheringappprofile.h"
#include "tetheringmanager.h"
#include "tetheringsession.h"
#include "tetheringwire.h"
#include "sharingtests.h"

#include <QPointer>
#include <QRandomGenerator>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace quillet::tethering;
namespace wire = quillet::tethering::wire;
using sharingtest::loopbackSettings;

namespace {

// Every node advertises this address in info(), the proxy listens and dials on it, and discovery
// results are compared against it.
const QHostAddress kLoopback(QHostAddress::LocalHost);

// One copy of the program: a manager and its application profile, enabled.
struct Node {
    // Builds a node in this order: the manager, its text, an empty target list, the acceptance
    // handler, the profile, and then enabling. The profile is enabled before the manager. The
    // manager's own enable result lands in `ok`, which every test checks before using the node.
    explicit Node(const TetheringSettings &settings, const QString &profileText = QStringLiteral("Quillet2:37"),
                  const QString &managerText = TetheringManager::kManagerText)
        : manager(std::make_unique<TetheringManager>(settings))
    {
        manager->setText(managerText);
        // Clears whatever targets the settings produced, so a discovery reaches only the targets a
        // test sets afterwards.
        manager->setDiscoveryTargets({});
        // The user says Yes to every copy that asks (tests of the question switch it off).
        QObject::connect(manager.get(), &TetheringManager::PeerAcceptanceNeeded, manager.get(),
                         [this](const TetheringManagerInfo &m, const QString &, const QString &) {
                             // `acceptAll` is read when the signal fires, not when it is
                             // connected. A test can therefore clear it after construction, and a
                             // stranger that pairs later is then left unanswered.
                             if (acceptAll)
                                 manager->acceptPeer(m.ManagerIdentifier);
                         });
        profile = std::make_unique<TetheringAppProfile>(manager.get());
        profile->setText(profileText);
        profile->setEnabled(true);
        // Stays false if the manager cannot be enabled, for example when it cannot bind its ports.
        ok = manager->setEnabled(true);
    }
    // How another manager reaches this one.
    TetheringManagerInfo info() const
    {
        // Holds exactly what PairManager needs: the identifier and text the remote side should
        // see, plus the loopback address and the port the system picked for sessions.
        return {manager->Identifier(), manager->Text(), kLoopback, manager->sessionPort()};
    }
    TetheringProfileInfo profileInfo() const
    {
        // This is the profile as a remote side lists it, keyed by both the manager and the profile
        // identifier. Connect and SendStream take it as their target.
        return {manager->Identifier(), profile->Identifier(), profile->Group(), profile->Text()};
    }

    std::unique_ptr<TetheringManager> manager;
    std::unique_ptr<TetheringAppProfile> profile; // goes before its manager
    bool ok = false;
    bool acceptAll = true;
};

// Matches on the profile identifier alone; text, group and manager are not compared.
bool containsProfile(const QList<TetheringProfileInfo> &list, const QString &profileId)
{
    return std::any_of(list.cbegin(), list.cend(), [&](const auto &p) { return p.ProfileIdentifier == profileId; });
}

// Produces a fresh instance id of the wire size from random bytes. Hellos and rogue sessions use
// it to look like a distinct copy each time.
QByteArray randomId()
{
    QByteArray id(wire::kInstanceIdSize, '\0');
    for (char &c : id)
        c = char(QRandomGenerator::global()->bounded(256));
    return id;
}

// Relays one TCP connection to `target` and keeps every byte that passes, both ways.
class RecordingProxy : public QTcpServer {
public:
    // Port 0 lets the system choose; a test reads the chosen port through serverPort() to point a
    // pairing at the proxy.
    explicit RecordingProxy(quint16 target) : m_target(target) { listen(kLoopback, 0); }
    QByteArray seen;

protected:
    // For each accepted connection, opens a matching connection to the target and relays in both
    // directions. Both directions append to the one `seen` buffer in the order the bytes are read,
    // so it holds the whole conversation as the wire carried it.
    void incomingConnection(qintptr descriptor) override
    {
        auto *in = new QTcpSocket(this);
        in->setSocketDescriptor(descriptor);
        auto *out = new QTcpSocket(this);
        out->connectToHost(kLoopback, m_target);
        connect(in, &QTcpSocket::readyRead, this, [this, in, out] {
            const QByteArray b = in->readAll();
            seen += b;
            out->write(b);
        });
        connect(out, &QTcpSocket::readyRead, this, [this, in, out] {
            const QByteArray b = out->readAll();
            seen += b;
            in->write(b);
        });
        // A close on either side closes the other. The session then ends as it would without the
        // proxy in the middle.
        connect(in, &QTcpSocket::disconnected, out, &QTcpSocket::disconnectFromHost);
        connect(out, &QTcpSocket::disconnected, in, &QTcpSocket::disconnectFromHost);
    }

private:
    quint16 m_target;
};

} // namespace

// Each private slot is one test, and each `_data` slot supplies the rows its namesake runs once
// per row.
class TestTethering : public QObject {
    Q_OBJECT
private slots:
    void framesAndMessagesAreStrict_data();
    void framesAndMessagesAreStrict();
    void keyExchange();
    void settingsFromQuilletIni();
    void eachProgramItsOwnAdjustment();
    void profileText_data();
    void profileText();

    void discoveryFindsOthersOnly();
    void pairing_data();
    void pairing();
    void passwordAndStreamsNeverInClear();
    void profileFilter();
    void streamsAreAcknowledged_data();
    void streamsAreAcknowledged();
    void refusedAndUnconnectedStreams();
    void remoteShutdown_data();
    void remoteShutdown();
    void unpairing();
    void unpairedSenderDropped_data();
    void unpairedSenderDropped();
    void streamsFromUnknownProfilesRefused();
    void badFramesDropped_data();
    void badFramesDropped();
    void failedPairingsThrottled();
    void pendingSessionsBounded();
    void receiverRefusesBeforeTheAck();
    void strangersWaitForAcceptance_data();
    void strangersWaitForAcceptance();
    void acceptedNameWithAnotherKeyRefused();
    void acceptanceOutlivesTheManager();

private:
    // Pairs `from` with `to` and waits until `from` lists the profiles of `to`.
    void pair(Node &from, Node &to);
    // A session made by the test itself with the default password, authenticated with
    // `to` and publishing one profile "Quillet2:rogue"; its socket is the test's to abuse.
    QPointer<TetheringSession> rogueSession(Node &to, const QString &profileId = QStringLiteral("rogue-profile"));

    // Sessions parented here outlive rogueSession() and the test that made them. Callers hold them
    // through QPointer, so a session deleted earlier reads as null.
    QObject m_sessions; // parent of the test's own sessions
    // The nodes' default handler says Yes to any copy that asks, so this single identity is
    // accepted by each node it reaches. Its streams are then deliverable unless a test breaks
    // them.
    PeerIdentity m_rogueIdentity = PeerIdentity::generate(); // every rogue session is one copy
};

// ---- the bytes ----

void TestTethering::framesAndMessagesAreStrict_data()
{
    // Each row is a byte sequence fed to a FrameReader and the status it must end on.
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QString>("verdict"); // "ok", "need-more" or "invalid"

    // The stream fields, in the order the tests use them: a nonzero stream id, the sender's
    // profile id, the receiver's profile id, the hint and the data.
    const QByteArray stream = wire::encodeStream({7, "from", "to", "Addr", "data"});
    QTest::newRow("whole stream frame") << wire::encodeFrame(wire::MessageType::Stream, stream) << "ok";
    // Drops only the last payload byte, so the reader never sees a complete frame and keeps asking
    // for more.
    QTest::newRow("frame cut short") << wire::encodeFrame(wire::MessageType::Stream, stream).chopped(1) << "need-more";
    QByteArray magic = wire::encodeFrame(wire::MessageType::Ack, wire::encodeAck({1, wire::AckStatus::Delivered}));
    // Byte 0 lies inside the magic. badFramesDropped changes byte 1 for the same effect.
    magic[0] = 'X';
    QTest::newRow("wrong magic") << magic << "invalid";
    QByteArray version = wire::encodeFrame(wire::MessageType::Ack, wire::encodeAck({1, wire::AckStatus::Delivered}));
    // Byte 4 is the version. Both 3 and 1 must be refused, so only the version the encoder writes
    // passes.
    version[4] = 3;
    QTest::newRow("other version") << version << "invalid";
    version[4] = 1;
    QTest::newRow("older version, without identity keys") << version << "invalid";
    QByteArray type = wire::encodeFrame(wire::MessageType::Ack, wire::encodeAck({1, wire::AckStatus::Delivered}));
    // Byte 5 is the message type; 0x7f is not one the reader knows.
    type[5] = char(0x7f);
    QTest::newRow("unknown type") << type << "invalid";
    // Refused as soon as the header is in, before any of the payload.
    QTest::newRow("over the cap") << wire::encodeFrame(wire::MessageType::Stream, QByteArray(2000, 'x')).left(10)
                                  << "invalid";
}

void TestTethering::framesAndMessagesAreStrict()
{
    QFETCH(QByteArray, frames);
    QFETCH(QString, verdict);
    wire::FrameReader reader;
    // The cap the "over the cap" row exceeds. Its 2000-byte payload is nearly twice 1024. The 10
    // bytes it keeps are the header: 4 magic bytes, version at 4, type at 5, and the 32-bit length
    // at 6. Those 10 bytes are enough to reject it.
    reader.setMaxPayload(1024);
    wire::Frame frame;
    // Fed a byte at a time: the result must not depend on how the bytes arrive.
    wire::FrameReader::Status status = wire::FrameReader::Status::NeedMore;
    // Stops at the first status other than NeedMore. A complete frame becomes Ready on its last
    // byte. A row that runs out of bytes ends on NeedMore.
    for (char c : frames) {
        reader.append(QByteArrayView(&c, 1));
        status = reader.next(frame);
        if (status != wire::FrameReader::Status::NeedMore)
            break;
    }
    const QString got = status == wire::FrameReader::Status::Ready ? "ok"
        : status == wire::FrameReader::Status::NeedMore            ? "need-more"
                                                                   : "invalid";
    QCOMPARE(got, verdict);
    // Only a complete frame is parsed further, to show its payload survives the byte-by-byte
    // assembly unchanged.
    if (verdict == "ok") {
        const auto s = wire::parseStream(frame.payload);
        QVERIFY(s);
        QCOMPARE(s->data, QByteArray("data"));
    }

    // The payload parsers refuse every cut, every extra byte and broken texts.
    const QByteArray good = wire::encodeStream({7, "from", "to", "Addr", "data"});
    // Tries every strict prefix, from the empty array up to one byte short. Each must be refused,
    // not read as a shorter valid stream.
    for (qsizetype n = 0; n < good.size(); ++n)
        QVERIFY2(!wire::parseStream(good.left(n)), qPrintable(QString::number(n)));
    QVERIFY(!wire::parseStream(good + 'x'));
    QByteArray badUtf8 = good;
    badUtf8[8 + 2] = char(0xff); // first byte of the sender's profile id
    QVERIFY(!wire::parseStream(badUtf8));
    // Id 0 is refused on the wire. SendStream uses 0 for "not sent", so no real stream can carry
    // it.
    QVERIFY(!wire::parseStream(wire::encodeStream({0, "from", "to", "Addr", "data"}))); // id 0
    QVERIFY(!wire::parseAck(wire::encodeAck({1, wire::AckStatus::Delivered}) + 'x'));
    // A hello one byte short; parseHello must not fill the missing byte.
    QVERIFY(!wire::parseHello(wire::encodeHello({randomId(), QByteArray(32, 'n'), "Quillet1"}).chopped(1)));
    // parseEmpty accepts only an empty payload, so one byte is enough to refuse it.
    QVERIFY(!wire::parseEmpty("x"));
    // A 31-byte input where exactly kShareSize bytes are required.
    QVERIFY(!wire::parseFixed(QByteArray(31, 'y'), wire::kShareSize));
    QVERIFY(!wire::parseDatagram(wire::encodeDatagram({wire::DatagramType::Query, randomId(), 5, 0, {}}) + 'x'));
    // 600 bytes that are no datagram; the parser must refuse them rather than read part of them.
    QVERIFY(!wire::parseDatagram(QByteArray(600, 'Q')));
}

void TestTethering::keyExchange()
{
    // Both sides get the same ids and nonces, so only the passwords, fresh secrets and transcript
    // decide the outcome.
    const QByteArray idI = randomId(), idR = randomId();
    const QByteArray nI(32, 'a'), nR(32, 'b');
    // Each side takes the other's share, then reads its TLS key, then checks the peer's
    // confirmation tag. If a share is refused, it returns false before touching the keys. With
    // mismatched passwords, both keys are still written, which lets the test compare them.
    auto run = [&](const QByteArray &pwI, const QByteArray &pwR, QByteArray *keyI, QByteArray *keyR) {
        CPace i(CPace::Role::Initiator, pwI, idI, idR, nI, nR);
        CPace r(CPace::Role::Responder, pwR, idI, idR, nI, nR);
        if (!i.receiveShare(r.share()) || !r.receiveShare(i.share()))
            return false;
        *keyI = i.tlsKey();
        *keyR = r.tlsKey();
        return r.checkPeerConfirmation(i.confirmation()) && i.checkPeerConfirmation(r.confirmation());
    };
    QByteArray kI, kR;
    QVERIFY(run("7391", "7391", &kI, &kR));
    // The key for the secure channel is 32 bytes.
    QCOMPARE(kI.size(), 32);
    QCOMPARE(kI, kR);
    QVERIFY(!run("7391", "7392", &kI, &kR));
    // Still holds the keys from the "7391" against "7392" run, which the confirmation step
    // refused.
    QVERIFY(kI != kR);

    // Each run draws fresh secrets: the shares and the key differ every time.
    QByteArray again, againR;
    QVERIFY(run("7391", "7391", &again, &againR));
    QVERIFY(again != kR);

    // A tag of one side does not pass as the other side's (no reflection).
    CPace i(CPace::Role::Initiator, "7391", idI, idR, nI, nR);
    CPace r(CPace::Role::Responder, "7391", idI, idR, nI, nR);
    QVERIFY(i.receiveShare(r.share()));
    QVERIFY(r.receiveShare(i.share()));
    // Feeds the initiator its own tag. If roles were not bound into the tag, this would pass and a
    // peer could echo a tag back without knowing the password.
    QVERIFY(!i.checkPeerConfirmation(i.confirmation()));

    // Sides that saw different hellos (a name or key changed on the way) do not agree.
    CPace hi(CPace::Role::Initiator, "7391", idI, idR, nI, nR, "hello as sent");
    CPace hr(CPace::Role::Responder, "7391", idI, idR, nI, nR, "hello as changed");
    QVERIFY(hi.receiveShare(hr.share()) && hr.receiveShare(hi.share()));
    QVERIFY(!hr.checkPeerConfirmation(hi.confirmation()));
    QVERIFY(hi.tlsKey() != hr.tlsKey());

    // The identity, a non-canonical encoding and a short share are refused.
    CPace c(CPace::Role::Initiator, "7391", idI, idR, nI, nR);
    QVERIFY(!c.receiveShare(QByteArray(32, '\0')));
    CPace d(CPace::Role::Initiator, "7391", idI, idR, nI, nR);
    QVERIFY(!d.receiveShare(QByteArray(32, char(0xff))));
    CPace e(CPace::Role::Initiator, "7391", idI, idR, nI, nR);
    QVERIFY(!e.receiveShare(r.share().left(31)));
    // A refused share leaves no key to read, so a failed exchange cannot produce a channel key by
    // mistake.
    QVERIFY(e.tlsKey().isEmpty());
}

// Two programs in one process each keep their own adjustment; one without has the
// values of its settings file.
void TestTethering::eachProgramItsOwnAdjustment()
{
    // Both programs read the same empty settings folder. Any difference comes from their
    // adjustment lambdas alone.
    QTemporaryDir dir;
    const quillet::AppSettings app(dir.path());
    // The lambda runs on this result only. `second` and `plain` below still have the default port.
    const TetheringSettings first = TetheringSettings::fromAppSettings(app, [](TetheringSettings &s) { s.sessionPort = 40201; });
    const TetheringSettings second = TetheringSettings::fromAppSettings(app, [](TetheringSettings &s) { s.loopbackOnly = true; });
    const TetheringSettings plain = TetheringSettings::fromAppSettings(app);
    QCOMPARE(first.sessionPort, quint16(40201));
    QVERIFY(!first.loopbackOnly);
    QCOMPARE(second.sessionPort, TetheringSettings::kDefaultSessionPort);
    QVERIFY(second.loopbackOnly);
    QCOMPARE(plain.sessionPort, TetheringSettings::kDefaultSessionPort);
    QVERIFY(!plain.loopbackOnly);
}

void TestTethering::settingsFromQuilletIni()
{
    // An empty folder, so the first read gives every default.
    QTemporaryDir dir;
    const quillet::AppSettings app(dir.path());

    TetheringSettings s = TetheringSettings::fromAppSettings(app);
    QCOMPARE(s.discoveryPort, TetheringSettings::kDefaultDiscoveryPort);
    QCOMPARE(s.sessionPort, TetheringSettings::kDefaultSessionPort);
    QCOMPARE(s.discoveryTimeoutMs, TetheringSettings::kDefaultDiscoveryTimeoutMs);
    QCOMPARE(s.pairingPassword, QString("7391"));
    QCOMPARE(s.maxFrameBytes, TetheringSettings::kDefaultMaxFrameBytes);
    QVERIFY(s.extraTargets.isEmpty());
    QVERIFY(!s.loopbackOnly);
    QCOMPARE(s.ackTimeoutMs, 30000);
    QCOMPARE(s.maxFailedPairings, 10);
    QCOMPARE(s.maxPendingSessions, 32);
    QCOMPARE(s.maxWaitingBytes, 64ll * 1024 * 1024);

    // The values below check each rule. A good value is taken. An unparseable one falls back to
    // the default. A frame cap below the minimum is raised to it. An ack timeout that is too short
    // falls back to the default rather than being raised.
    app.setValue("sharing/discoveryPort", 40001);
    app.setValue("sharing/sessionPort", "not a port");
    app.setValue("sharing/discoveryTimeoutMs", 750);
    app.setValue("sharing/pairingPassword", "0042");
    app.setValue("sharing/maxFrameBytes", 10); // raised to the minimum
    app.setValue("sharing/ackTimeoutMs", 5); // too short: the default
    app.setValue("sharing/maxFailedPairings", 3);
    app.setValue("sharing/maxPendingSessions", "many"); // the default
    app.setValue("sharing/maxWaitingBytes", 1000);
    app.setValue("sharing/extraTargets",
                  "127.0.0.9, 127.0.0.10:4000, printer.local, 127.0.0.11:0, ::1");
    s = TetheringSettings::fromAppSettings(app);
    QCOMPARE(s.discoveryPort, quint16(40001));
    QCOMPARE(s.sessionPort, TetheringSettings::kDefaultSessionPort);
    QCOMPARE(s.discoveryTimeoutMs, 750);
    QCOMPARE(s.pairingPassword, QString("0042"));
    QCOMPARE(s.maxFrameBytes, TetheringSettings::kMinFrameBytes);
    QCOMPARE(s.ackTimeoutMs, TetheringSettings::kDefaultAckTimeoutMs);
    QCOMPARE(s.maxFailedPairings, 3);
    QCOMPARE(s.maxPendingSessions, TetheringSettings::kDefaultMaxPendingSessions);
    QCOMPARE(s.maxWaitingBytes, 1000);
    const QList<DiscoveryTarget> expected{{QHostAddress("127.0.0.9"), 40001}, {QHostAddress("127.0.0.10"), 4000}};
    QCOMPARE(s.extraTargets, expected);

    // The manager queries the broadcast addresses and the extra targets on its port.
    TetheringManager m(s);
    const auto targets = m.discoveryTargets();
    QVERIFY(targets.contains(DiscoveryTarget{QHostAddress(QHostAddress::Broadcast), 40001}));
    QVERIFY(targets.contains(expected[1]));
    // With loopbackOnly nothing outside 127.0.0.0/8 is left.
    s.loopbackOnly = true;
    // Loopback-only drops the broadcast target and keeps the two 127.x targets, in their order
    // from the settings.
    TetheringManager local(s);
    QCOMPARE(local.discoveryTargets(), expected);
}

void TestTethering::profileText_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("text");
    // The text is "Quillet2:" followed by the name and a space if there is one, then the number.
    QTest::newRow("no name") << "" << 37 << "Quillet2:37";
    QTest::newRow("name") << "Office" << 37 << "Quillet2:Office 37";
    // A name of blanks only counts as no name, so no space appears after the prefix.
    QTest::newRow("blanks only") << "   " << 0 << "Quillet2:0";
    // A non-blank name is used as stored, with its leading and trailing blanks, so two spaces come
    // before 149.
    QTest::newRow("name kept as stored") << " Bob " << 149 << "Quillet2: Bob  149";
}

void TestTethering::profileText()
{
    QFETCH(QString, user);
    QFETCH(int, number);
    QFETCH(QString, text);
    QCOMPARE(TetheringAppProfile::BuildProfileText(user, number), text);
    // The one-argument form draws the number itself; 300 draws check every one falls in 0..149.
    // The number is read after the last blank. With no blank, as in "Quillet2:12", it is read
    // after the 9-character prefix.
    for (int i = 0; i < 300; ++i) {
        const QString drawn = TetheringAppProfile::BuildProfileText(user);
        const qsizetype blank = drawn.lastIndexOf(QLatin1Char(' '));
        const QString tail = drawn.mid(blank >= 0 ? blank + 1 : QString("Quillet2:").size());
        bool ok = false;
        const int n = tail.toInt(&ok);
        QVERIFY2(ok && n >= 0 && n <= 149, qPrintable(drawn));
    }
}

// ---- managers on loopback ----

void TestTethering::pair(Node &from, Node &to)
{
    // Waits first for the initiator to list the remote profile, then checks it was told of exactly
    // one pairing. The responder lists the initiator's profiles separately and may be later, so it
    // gets its own wait.
    QSignalSpy paired(from.manager.get(), &TetheringManager::PairedToRemote);
    from.manager->PairManager(to.info());
    QTRY_VERIFY(containsProfile(from.manager->RemoteProfiles(), to.profile->Identifier()));
    QCOMPARE(paired.size(), 1);
    QTRY_VERIFY(containsProfile(to.manager->RemoteProfiles(), from.profile->Identifier()));
}

QPointer<TetheringSession> TestTethering::rogueSession(Node &to, const QString &profileId)
{
    // A session built outside any manager: a random instance id, the manager text of a real copy,
    // a 1 MiB cap, the shared rogue identity and the name "rogue". Its password callback gives the
    // default, so it authenticates only against a node that uses the default password.
    auto *s = new TetheringSession(TetheringSession::Role::Initiator,
                                   {randomId(), TetheringManager::kManagerText, 1024 * 1024,
                                    m_rogueIdentity, QStringLiteral("rogue")},
                                   [](const QString &) { return TetheringSettings::defaultPairingPassword(); },
                                   &m_sessions);
    QSignalSpy up(s, &TetheringSession::authenticated);
    QSignalSpy listed(to.manager.get(), &TetheringManager::EndProfilesDiscovery);
    s->connectToPeer(kLoopback, to.manager->sessionPort());
    // A timeout returns a null pointer, and callers QVERIFY it. The test then fails at the call
    // site instead of using a half-made session.
    if (!up.wait(5000))
        return {};
    // A Profiles message carries the sender's cap and its profile list: here one profile in group
    // "a". This is what makes the rogue's streams addressable.
    wire::Profiles profiles{1024 * 1024, {{profileId, "a", "Quillet2:rogue"}}};
    s->send(wire::MessageType::Profiles, wire::encodeProfiles(profiles));
    // Returns only once `to` has announced the new profile list. A stream the caller sends next
    // then finds the rogue profile already known.
    if (!QTest::qWaitFor([&] { return !listed.isEmpty(); }, 5000))
        return {};
    return s;
}

void TestTethering::discoveryFindsOthersOnly()
{
    // Two Quillet nodes on their own discovery ports, and below a third that is not a Quillet
    // copy.
    Node a(loopbackSettings()), b(loopbackSettings());
    // C shares B's discovery port (both bound with ShareAddress): one broadcast reaches both.
    TetheringSettings cs = loopbackSettings();
    cs.discoveryPort = b.manager->discoveryPort();
    // Profile text "Other:1" and manager text "Other1" make C a foreign manager that still answers
    // discovery.
    Node c(cs, "Other:1", "Other1");
    QVERIFY(a.ok && b.ok && c.ok);
    QVERIFY(b.manager->discoveryPort() != a.manager->discoveryPort());
    QCOMPARE(c.manager->discoveryPort(), b.manager->discoveryPort());
    // A also queries itself (its own echo must be dropped) and B twice over.
    a.manager->setDiscoveryTargets({{QHostAddress("127.255.255.255"), b.manager->discoveryPort()},
                                    {kLoopback, b.manager->discoveryPort()},
                                    {kLoopback, a.manager->discoveryPort()}});
    // Targets outside loopback never leave a loopback-only manager.
    a.manager->setDiscoveryTargets(a.manager->discoveryTargets() + QList<DiscoveryTarget>{{QHostAddress("10.0.0.1"), 9}});
    QCOMPARE(a.manager->discoveryTargets().size(), 3);

    QSignalSpy ended(a.manager.get(), &TetheringManager::EndManagersDiscovery);
    a.manager->DiscoverManagers();
    a.manager->DiscoverManagers(); // a second call starts over; one result
    QTRY_COMPARE(ended.size(), 1);
    // Waits past the point a second, late result could arrive, then checks there is still one.
    QTest::qWait(400);
    QCOMPARE(ended.size(), 1);
    const auto found = ended.at(0).at(0).value<QList<TetheringManagerInfo>>();
    QCOMPARE(found.size(), 2);
    QStringList quillet;
    for (const TetheringManagerInfo &m : found) {
        QVERIFY(m.ManagerIdentifier != a.manager->Identifier());
        QCOMPARE(m.Address, kLoopback);
        const Node &n = m.ManagerIdentifier == b.manager->Identifier() ? b : c;
        QCOMPARE(m.ManagerIdentifier, n.manager->Identifier());
        QCOMPARE(m.ManagerText, n.manager->Text());
        QCOMPARE(m.Port, n.manager->sessionPort());
        // C answers with "Other1", so only B counts as a Quillet manager, though both are found.
        if (TetheringManager::IsQuilletManager(m))
            quillet << m.ManagerIdentifier;
    }
    QCOMPARE(quillet, QStringList{b.manager->Identifier()});

    // A disabled manager answers nothing and finds nothing.
    QVERIFY(b.manager->setEnabled(false));
    QVERIFY(c.manager->setEnabled(false));
    a.manager->DiscoverManagers();
    QTRY_COMPARE(ended.size(), 2);
    QVERIFY(ended.at(1).at(0).value<QList<TetheringManagerInfo>>().isEmpty());
    QSignalSpy endedB(b.manager.get(), &TetheringManager::EndManagersDiscovery);
    // A disabled manager still ends a discovery it is asked for, with an empty list rather than no
    // signal.
    b.manager->DiscoverManagers();
    QVERIFY(endedB.wait(2000));
    QVERIFY(endedB.at(0).at(0).value<QList<TetheringManagerInfo>>().isEmpty());
}

void TestTethering::pairing_data()
{
    QTest::addColumn<QString>("passwordA");
    QTest::addColumn<QString>("passwordB");
    // When set, the handler's answer replaces B's configured password. Row 3 pairs although the
    // configured passwords differ, and row 4 fails although they match.
    QTest::addColumn<QString>("answeredByB"); // what B's password handler gives; empty: leaves it
    QTest::addColumn<bool>("pairs");
    QTest::newRow("same password") << "7391" << "7391" << "" << true;
    QTest::newRow("wrong password") << "7391" << "1234" << "" << false;
    QTest::newRow("handler gives the right one") << "5555" << "1234" << "5555" << true;
    QTest::newRow("handler gives a wrong one") << "7391" << "7391" << "7390" << false;
}

void TestTethering::pairing()
{
    QFETCH(QString, passwordA);
    QFETCH(QString, passwordB);
    QFETCH(QString, answeredByB);
    QFETCH(bool, pairs);
    Node a(loopbackSettings(passwordA)), b(loopbackSettings(passwordB));
    QVERIFY(a.ok && b.ok);
    QStringList askedA, askedB;
    // A's handler leaves the password as given, so A uses its configured one.
    connect(a.manager.get(), &TetheringManager::RequestManagerPassword,
            [&](const QString &id, QString &) { askedA << id; });
    connect(b.manager.get(), &TetheringManager::RequestManagerPassword, [&](const QString &id, QString &pw) {
        askedB << id;
        if (!answeredByB.isEmpty())
            pw = answeredByB;
    });
    QSignalSpy failedA(a.manager.get(), &TetheringManager::PairingFailed);
    QSignalSpy failedB(b.manager.get(), &TetheringManager::PairingFailed);
    QSignalSpy toRemote(a.manager.get(), &TetheringManager::PairedToRemote);
    QSignalSpy fromRemote(b.manager.get(), &TetheringManager::PairedFromRemote);
    QSignalSpy profilesA(a.manager.get(), &TetheringManager::EndProfilesDiscovery);
    QSignalSpy receivedB(b.profile.get(), &TetheringAppProfile::ResourceReceived);

    a.manager->PairManager(b.info());
    if (pairs) {
        // A lists B's profiles once, and the pairing signal has already fired by then.
        QTRY_COMPARE(profilesA.size(), 1);
        QCOMPARE(toRemote.size(), 1);
        QTRY_COMPARE(fromRemote.size(), 1);
        QCOMPARE(fromRemote.at(0).at(0).value<TetheringManagerInfo>().ManagerIdentifier, a.manager->Identifier());
        const auto listed = profilesA.at(0).at(0).value<QList<TetheringProfileInfo>>();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed[0].ProfileText, QString("Quillet2:37"));
        QCOMPARE(listed[0].ProfileGroup, QString("a"));
        QCOMPARE(listed[0].ManagerIdentifier, b.manager->Identifier());
        QCOMPARE(a.manager->PairedManagers().size(), 1);
        // B completes its side on its own schedule, so this waits rather than compares.
        QTRY_COMPARE(b.manager->PairedManagers().size(), 1);
        QVERIFY(a.profile->Connect(listed[0]));
        QVERIFY(failedA.isEmpty() && failedB.isEmpty());
    } else {
        QTRY_COMPARE(failedA.size(), 1);
        QTRY_COMPARE(failedB.size(), 1);
        QCOMPARE(failedB.at(0).at(0).value<TetheringManagerInfo>().ManagerIdentifier, a.manager->Identifier());
        // Refused on the key confirmation, before any secure channel is attempted.
        QVERIFY2(failedB.at(0).at(1).toString().contains("password"), qPrintable(failedB.at(0).at(1).toString()));
        // Gives any late signal time to arrive before checking that none did.
        QTest::qWait(100);
        QVERIFY(toRemote.isEmpty() && fromRemote.isEmpty() && profilesA.isEmpty());
        QVERIFY(a.manager->PairedManagers().isEmpty() && b.manager->PairedManagers().isEmpty());
        QVERIFY(a.manager->RemoteProfiles().isEmpty() && b.manager->RemoteProfiles().isEmpty());
        // After a failed pairing, nothing reaches B: Connect is refused and SendStream returns the
        // "not sent" id 0.
        QVERIFY(!a.profile->Connect(b.profileInfo()));
        QCOMPARE(a.profile->SendStream(b.profileInfo(), "Addr", QByteArray("x")), quint64(0));
        QVERIFY(receivedB.isEmpty());
    }
    // Both sides asked once, each naming the other.
    QCOMPARE(askedA, QStringList{b.manager->Identifier()});
    QCOMPARE(askedB, QStringList{a.manager->Identifier()});
}

void TestTethering::passwordAndStreamsNeverInClear()
{
    const QString password = QStringLiteral("correct horse 7391");
    Node a(loopbackSettings(password)), b(loopbackSettings(password));
    QVERIFY(a.ok && b.ok);
    RecordingProxy proxy(b.manager->sessionPort());
    TetheringManagerInfo viaProxy = b.info();
    // A dials the proxy instead of B, so every byte of the pairing and the stream passes through
    // `seen`.
    viaProxy.Port = proxy.serverPort();
    a.manager->PairManager(viaProxy);
    QTRY_VERIFY(containsProfile(a.manager->RemoteProfiles(), b.profile->Identifier()));
    QVERIFY(a.profile->Connect(b.profileInfo()));
    QSignalSpy done(a.profile.get(), &TetheringAppProfile::SendStreamFinished);
    const QByteArray secret = "a contact nobody on the wire may read";
    QVERIFY(a.profile->SendStream(b.profileInfo(), "Addr", secret) != 0);
    QTRY_COMPARE(done.size(), 1);
    QVERIFY(done.at(0).at(1).toBool());

    // Shows traffic really crossed the proxy, so the three absence checks below are not passing on
    // an empty buffer.
    QVERIFY(proxy.seen.size() > 200);
    QVERIFY(!proxy.seen.contains(password.toUtf8()));
    QVERIFY(!proxy.seen.contains(secret));
    QVERIFY(!proxy.seen.contains("Quillet2:37")); // profile texts travel inside TLS too
}

void TestTethering::profileFilter()
{
    Node a(loopbackSettings()), b(loopbackSettings(), "Quillet2:Office 37");
    QVERIFY(a.ok && b.ok);
    // B publishes more profiles; a disabled one is not published at all.
    TetheringAppProfile lower(b.manager.get()), exact(b.manager.get()), other(b.manager.get()),
        hidden(b.manager.get());
    lower.setText("quillet2:x");
    exact.setText("Quillet2");
    other.setText("Other");
    hidden.setText("Quillet2:hidden");
    for (TetheringAppProfile *p : {&lower, &exact, &other})
        p->setEnabled(true);
    pair(a, b);

    const auto all = a.manager->RemoteProfiles();
    QStringList texts, listed;
    for (const TetheringProfileInfo &p : all) {
        texts << p.ProfileText;
        if (TetheringAppProfile::IsQuilletProfile(p))
            listed << p.ProfileText;
    }
    // All enabled profiles are listed in the order they were made on B, starting with the node's
    // own profile.
    QCOMPARE(texts, (QStringList{"Quillet2:Office 37", "quillet2:x", "Quillet2", "Other"}));
    // The check is case-sensitive and needs the prefix either alone or followed by a colon.
    // "Quillet2:Office 37" and "Quillet2" pass; "quillet2:x" and "Other" do not.
    QCOMPARE(listed, (QStringList{"Quillet2:Office 37", "Quillet2"}));
}

void TestTethering::streamsAreAcknowledged_data()
{
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("Addr") << "Addr" << QByteArray("table file of contacts");
    QTest::newRow("Schd") << "Schd" << QByteArray(300 * 1024, 's'); // several TLS records
    // An empty resource is still a stream and must be delivered and acknowledged.
    QTest::newRow("Note") << "Note" << QByteArray();
    QTest::newRow("EMail") << "EMail" << QByteArray("\xEF\xBB\xBF|##|\nOffice\n");
    QTest::newRow("Picture") << "Picture" << QByteArray("\x89PNG\r\n\x1a\n", 8);
}

void TestTethering::streamsAreAcknowledged()
{
    QFETCH(QString, hint);
    QFETCH(QByteArray, data);
    Node a(loopbackSettings(), "Quillet2:Sender 1"), b(loopbackSettings());
    QVERIFY(a.ok && b.ok);
    pair(a, b);
    QVERIFY(a.profile->Connect(b.profileInfo()));
    QVERIFY(a.profile->IsConnected(b.profileInfo()));

    QSignalSpy received(b.profile.get(), &TetheringAppProfile::ResourceReceived);
    QSignalSpy finished(a.profile.get(), &TetheringAppProfile::SendStreamFinished);
    // This row's data is sent through the QIODevice overload of SendStream, read from the buffer.
    QBuffer buffer(&data);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const quint64 id = a.profile->SendStream(b.profileInfo(), hint, &buffer);
    QVERIFY2(id != 0, qPrintable(a.profile->errorString()));
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toULongLong(), id);
    QCOMPARE(finished.at(0).at(1).toBool(), true);
    // Compared without waiting. B emits ResourceReceived before the acknowledgement that finishes
    // the send on A goes back.
    QCOMPARE(received.size(), 1);
    const auto sender = received.at(0).at(0).value<TetheringProfileInfo>();
    QCOMPARE(sender.ProfileText, QString("Quillet2:Sender 1"));
    QCOMPARE(sender.ManagerIdentifier, a.manager->Identifier());
    QCOMPARE(received.at(0).at(1).toString(), hint);
    QCOMPARE(received.at(0).at(2).toByteArray(), data);

    // The way back works on the same pairing.
    QVERIFY(b.profile->Connect(a.profileInfo()));
    QSignalSpy back(a.profile.get(), &TetheringAppProfile::ResourceReceived);
    QVERIFY(b.profile->SendStream(a.profileInfo(), hint, QByteArray("reply")) != 0);
    QTRY_COMPARE(back.size(), 1);
}

void TestTethering::refusedAndUnconnectedStreams()
{
    TetheringSettings small = loopbackSettings();
    // B announces this cap with its profiles, and A checks outgoing streams against it.
    small.maxFrameBytes = 64 * 1024;
    Node a(loopbackSettings()), b(small);
    QVERIFY(a.ok && b.ok);
    // Connect needs a pairing that lists the target profile.
    QVERIFY(!a.profile->Connect(b.profileInfo())); // not paired yet
    pair(a, b);
    QCOMPARE(a.profile->SendStream(b.profileInfo(), "Addr", QByteArray("x")), quint64(0)); // not connected
    QVERIFY(a.profile->Connect(b.profileInfo()));
    // An empty hint and a 256-character hint are both refused locally with id 0.
    QCOMPARE(a.profile->SendStream(b.profileInfo(), "", QByteArray("x")), quint64(0));
    QCOMPARE(a.profile->SendStream(b.profileInfo(), QString(256, 'n'), QByteArray("x")), quint64(0));
    // Larger than B accepts: refused here, before anything is sent.
    QCOMPARE(a.profile->SendStream(b.profileInfo(), "Addr", QByteArray(64 * 1024, 'x')), quint64(0));
    QVERIFY(a.profile->errorString().contains("larger"));

    QSignalSpy received(b.profile.get(), &TetheringAppProfile::ResourceReceived);
    QSignalSpy finished(a.profile.get(), &TetheringAppProfile::SendStreamFinished);
    // A profile that stopped taking streams refuses them; the sender hears so.
    b.profile->setEnabled(false);
    // A disabled receiving profile does not stop the send locally. A still gets an id, and the
    // refusal comes back as a failed finish.
    const quint64 id = a.profile->SendStream(b.profileInfo(), "Addr", QByteArray("x"));
    QVERIFY(id != 0);
    QTRY_COMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(1).toBool(), false);
    QVERIFY(received.isEmpty());
    // The session stays: once enabled again the next stream arrives.
    b.profile->setEnabled(true);
    QVERIFY(a.profile->SendStream(b.profileInfo(), "Addr", QByteArray("y")) != 0);
    QTRY_COMPARE(finished.size(), 2);
    QVERIFY(finished.at(1).at(1).toBool());
    QCOMPARE(received.size(), 1);
}

void TestTethering::remoteShutdown_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("destroyed") << "destroyed";
    QTest::newRow("disabled") << "disabled";
    QTest::newRow("connection lost") << "lost";
}

void TestTethering::remoteShutdown()
{
    QFETCH(QString, how);
    Node a(loopbackSettings()), c(loopbackSettings(), "Quillet2:stays");
    QVERIFY(a.ok && c.ok);
    pair(a, c);
    QSignalSpy shutdown(a.manager.get(), &TetheringManager::RemoteManagerShutdown);
    QSignalSpy finished(a.profile.get(), &TetheringAppProfile::SendStreamFinished);
    QString goneId;
    TetheringProfileInfo goneProfile;
    std::unique_ptr<Node> b;
    // Used only in the "lost" row, which needs a peer whose socket the test can cut.
    QPointer<TetheringSession> rogue;
    if (how == "lost") {
        // A peer that never acknowledges and then drops the connection without a word.
        rogue = rogueSession(a);
        QVERIFY(rogue);
        // The rogue's profile is listed after C's, so it is the last entry.
        goneProfile = a.manager->RemoteProfiles().last();
        QCOMPARE(goneProfile.ProfileText, QString("Quillet2:rogue"));
        goneId = goneProfile.ManagerIdentifier;
    } else {
        b = std::make_unique<Node>(loopbackSettings());
        QVERIFY(b->ok);
        pair(a, *b);
        goneId = b->manager->Identifier();
        goneProfile = b->profileInfo();
    }
    // C's profile plus the one about to go.
    QCOMPARE(a.manager->RemoteProfiles().size(), 2);
    QVERIFY(a.profile->Connect(goneProfile));
    quint64 pending = 0;
    if (how == "lost") {
        pending = a.profile->SendStream(goneProfile, "Addr", QByteArray("never acknowledged"));
        QVERIFY(pending != 0);
        QTest::qWait(100);
        // Waits a moment to show that, without an ack, the send stays open instead of finishing.
        QVERIFY(finished.isEmpty()); // not counted as sent without an acknowledgement
        // Cuts the connection with no closing message, as a crash or network loss would.
        rogue->socket()->abort();
    } else if (how == "destroyed") {
        b.reset();
    } else {
        QVERIFY(b->manager->setEnabled(false));
    }
    // Each way of leaving ends in exactly one shutdown signal naming the manager that left. Only
    // its profile goes, and the pairing with C stays.
    QTRY_COMPARE(shutdown.size(), 1);
    QCOMPARE(shutdown.at(0).at(0).toString(), goneId);
    const auto left = a.manager->RemoteProfiles();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left[0].ProfileText, QString("Quillet2:stays"));
    QCOMPARE(a.manager->PairedManagers().size(), 1);
    QVERIFY(!a.profile->IsConnected(goneProfile));
    QCOMPARE(a.profile->SendStream(goneProfile, "Addr", QByteArray("x")), quint64(0));
    // Only the "lost" row left a send open. It must finish as failed once its session is gone,
    // rather than wait forever.
    if (pending) {
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toULongLong(), pending);
        QCOMPARE(finished.at(0).at(1).toBool(), false);
    }
}

void TestTethering::unpairing()
{
    Node a(loopbackSettings()), b(loopbackSettings());
    QVERIFY(a.ok && b.ok);
    pair(a, b);
    QSignalSpy unpairedB(b.manager.get(), &TetheringManager::RemoteManagerUnpaired);
    QSignalSpy shutdownA(a.manager.get(), &TetheringManager::RemoteManagerShutdown);
    QSignalSpy shutdownB(b.manager.get(), &TetheringManager::RemoteManagerShutdown);
    // As the share page does before each discovery: unpair every paired manager.
    const auto paired = a.manager->PairedManagers();
    // Iterates over a copy of the list, so UnPairManager changing the manager's own list does not
    // disturb the loop.
    for (qsizetype i = paired.size() - 1; i >= 0; --i)
        a.manager->UnPairManager(paired[i]);
    QVERIFY(a.manager->PairedManagers().isEmpty());
    QVERIFY(a.manager->RemoteProfiles().isEmpty());
    // B is told of the unpairing and drops A's profiles.
    QTRY_COMPARE(unpairedB.size(), 1);
    QCOMPARE(unpairedB.at(0).at(0).toString(), a.manager->Identifier());
    QVERIFY(b.manager->RemoteProfiles().isEmpty());
    QVERIFY(!b.profile->Connect(a.profileInfo()));
    QTest::qWait(100);
    // Unpairing is reported as such, not as a shutdown, on both sides.
    QVERIFY(shutdownA.isEmpty() && shutdownB.isEmpty());
    // And they pair again.
    pair(a, b);
}

void TestTethering::unpairedSenderDropped_data()
{
    QTest::addColumn<bool>("helloFirst");
    QTest::newRow("stream at once") << false;
    QTest::newRow("hello, then a stream") << true;
}

void TestTethering::unpairedSenderDropped()
{
    QFETCH(bool, helloFirst);
    Node b(loopbackSettings());
    QVERIFY(b.ok);
    QSignalSpy received(b.profile.get(), &TetheringAppProfile::ResourceReceived);
    QSignalSpy failed(b.manager.get(), &TetheringManager::PairingFailed);
    // A plain TCP socket with no key exchange. Whatever it sends comes from a peer that never
    // paired.
    QTcpSocket raw;
    raw.connectToHost(kLoopback, b.manager->sessionPort());
    QVERIFY(raw.waitForConnected(5000));
    QByteArray bytes;
    if (helloFirst)
        bytes += wire::encodeFrame(wire::MessageType::Hello, wire::encodeHello({randomId(), QByteArray(32, 'n'), "Quillet1"}));
    bytes += wire::encodeFrame(wire::MessageType::Stream,
                               wire::encodeStream({1, "someone", b.profile->Identifier(), "Addr", "data"}));
    raw.write(bytes);
    // B closes the connection in both rows, whether or not a hello came before the stream.
    QTRY_COMPARE(raw.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(failed.size(), 1);
    QVERIFY(received.isEmpty());
    QVERIFY(b.manager->PairedManagers().isEmpty());
}

void TestTethering::streamsFromUnknownProfilesRefused()
{
    Node b(loopbackSettings());
    QVERIFY(b.ok);
    QPointer<TetheringSession> rogue = rogueSession(b);
    QVERIFY(rogue);
    QList<wire::Ack> acks;
    // Collects acknowledgements in arrival order, which the indices below rely on.
    connect(rogue, &TetheringSession::messageReceived, [&](wire::MessageType type, const QByteArray &payload) {
        if (const auto ack = type == wire::MessageType::Ack ? wire::parseAck(payload) : std::nullopt)
            acks << *ack;
    });
    QSignalSpy received(b.profile.get(), &TetheringAppProfile::ResourceReceived);
    const QString target = b.profile->Identifier();
    // The sender profile was never published by the rogue.
    rogue->send(wire::MessageType::Stream, wire::encodeStream({1, "not-published", target, "Addr", "x"}));
    // The target profile does not exist on B.
    rogue->send(wire::MessageType::Stream, wire::encodeStream({2, "rogue-profile", "no-such-profile", "Addr", "x"}));
    // A published sender to B's real profile: the only one delivered.
    rogue->send(wire::MessageType::Stream, wire::encodeStream({3, "rogue-profile", target, "Addr", "x"}));
    QTRY_COMPARE(acks.size(), 3);
    QCOMPARE(acks[0].status, wire::AckStatus::Refused);
    QCOMPARE(acks[1].status, wire::AckStatus::Refused);
    QCOMPARE(acks[2].status, wire::AckStatus::Delivered);
    QCOMPARE(acks[2].id, quint64(3));
    QCOMPARE(received.size(), 1);
}

void TestTethering::badFramesDropped_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("over the receiver's cap") << "oversized";
    QTest::newRow("stream length wrong") << "short";
    QTest::newRow("stream with a byte too many") << "long";
    QTest::newRow("wrong magic") << "magic";
    QTest::newRow("unknown version") << "version";
    QTest::newRow("handshake message after the handshake") << "hello";
    QTest::newRow("acknowledgement of nothing") << "ack";
    QTest::newRow("malformed profile list") << "profiles";
}

void TestTethering::badFramesDropped()
{
    QFETCH(QString, kind);
    Node b(loopbackSettings());
    QVERIFY(b.ok);
    QPointer<TetheringSession> rogue = rogueSession(b);
    QVERIFY(rogue);
    // Every stream below is otherwise deliverable: from the rogue's published profile to B's.
    const QByteArray good = wire::encodeStream({1, "rogue-profile", b.profile->Identifier(), "Addr", "payload"});
    QByteArray bytes;
    if (kind == "oversized") {
        // The length field at offset 6 is rewritten to one byte over 1 MiB, while the payload
        // behind it is far shorter. It must be refused on the header alone.
        bytes = wire::encodeFrame(wire::MessageType::Stream, good);
        qToBigEndian(quint32(1024 * 1024 + 1), bytes.data() + 6);
    } else if (kind == "short") {
        // The frame is well formed, but its stream payload lacks its last byte.
        bytes = wire::encodeFrame(wire::MessageType::Stream, good.chopped(1));
    } else if (kind == "long") {
        bytes = wire::encodeFrame(wire::MessageType::Stream, good + 'x');
    } else if (kind == "magic") {
        bytes = wire::encodeFrame(wire::MessageType::Stream, good);
        // Byte 1 lies inside the magic.
        bytes[1] = 'X';
    } else if (kind == "version") {
        bytes = wire::encodeFrame(wire::MessageType::Stream, good);
        bytes[4] = 9;
    } else if (kind == "hello") {
        // A hello is only valid during the handshake. Sent after authentication, it ends the
        // session.
        bytes = wire::encodeFrame(wire::MessageType::Hello, wire::encodeHello({randomId(), QByteArray(32, 'n'), "x"}));
    } else if (kind == "ack") {
        // Acknowledges id 77, which B never sent.
        bytes = wire::encodeFrame(wire::MessageType::Ack, wire::encodeAck({77, wire::AckStatus::Delivered}));
    } else {
        // Two zero bytes do not make a profile list.
        bytes = wire::encodeFrame(wire::MessageType::Profiles, QByteArray("\0\0", 2));
    }
    QSignalSpy received(b.profile.get(), &TetheringAppProfile::ResourceReceived);
    QSignalSpy shutdown(b.manager.get(), &TetheringManager::RemoteManagerShutdown);
    QSignalSpy closed(rogue, &TetheringSession::closed);
    // Writes to the socket directly, bypassing send(), so the frame goes out exactly as built
    // above.
    rogue->socket()->write(bytes);
    // B ends the session instead of skipping the bad frame, and drops the rogue's profiles with
    // it.
    QTRY_COMPARE(shutdown.size(), 1); // B ends the session and drops the peer
    QTRY_COMPARE(closed.size(), 1);
    QVERIFY(received.isEmpty());
    QVERIFY(b.manager->RemoteProfiles().isEmpty());

    // The same stream, well formed, would have been delivered.
    QPointer<TetheringSession> honest = rogueSession(b);
    QVERIFY(honest);
    honest->send(wire::MessageType::Stream, good);
    QTRY_COMPARE(received.size(), 1);
}

// Wrong guesses are slowed down: after maxFailedPairings failures in a minute from one
// address, sessions from it are refused at once, even with the right password.
void TestTethering::failedPairingsThrottled()
{
    TetheringSettings settings = loopbackSettings("2468");
    // Three failures from one address are enough to block it.
    settings.maxFailedPairings = 3;
    Node a(settings);
    Node guesser(loopbackSettings("0000")), honest(loopbackSettings("2468"));
    QVERIFY(a.ok && guesser.ok && honest.ok);
    QSignalSpy failedA(a.manager.get(), &TetheringManager::PairingFailed);
    QSignalSpy failedGuesser(guesser.manager.get(), &TetheringManager::PairingFailed);
    // Each failed attempt is awaited before the next, so A counts all three.
    for (int i = 1; i <= 3; ++i) {
        guesser.manager->PairManager(a.info());
        QTRY_COMPARE(failedGuesser.size(), i);
    }
    QTRY_COMPARE(failedA.size(), 3);
    QSignalSpy failedHonest(honest.manager.get(), &TetheringManager::PairingFailed);
    // The honest copy uses the right password and the same loopback address. It is refused at
    // once, as A's fourth failure, with the throttling reason.
    honest.manager->PairManager(a.info());
    QTRY_COMPARE(failedHonest.size(), 1);
    QTRY_COMPARE(failedA.size(), 4);
    QVERIFY2(failedA.at(3).at(1).toString().contains("too many failed pairings"),
             qPrintable(failedA.at(3).at(1).toString()));
    QVERIFY(a.manager->PairedManagers().isEmpty());
}

// Idle connections that never pair cannot pile up: beyond maxPendingSessions the oldest
// is dropped, and a real peer still pairs.
void TestTethering::pendingSessionsBounded()
{
    TetheringSettings settings = loopbackSettings();
    settings.maxPendingSessions = 4;
    // Raised so the idle connections below cannot trip failure throttling. That keeps the
    // pending-session limit the only thing being tested.
    settings.maxFailedPairings = 1000;
    Node a(settings), b(loopbackSettings());
    QVERIFY(a.ok && b.ok);
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    // Twelve idle connections against a limit of four: at least eight must be dropped.
    for (int i = 0; i < 12; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost(kLoopback, a.manager->sessionPort());
        QVERIFY(idle.back()->waitForConnected(5000));
    }
    QTRY_VERIFY(std::count_if(idle.begin(), idle.end(), [](const auto &s) {
                    return s->state() == QAbstractSocket::UnconnectedState;
                }) >= 8);
    // A real peer still gets a slot after the flood, by pushing out an older idle connection.
    pair(b, a);
}

// A receiver that refuses a stream has it acknowledged as refused, and ResourceReceived
// is not emitted; one that takes it has it delivered.
void TestTethering::receiverRefusesBeforeTheAck()
{
    Node a(loopbackSettings()), b(loopbackSettings());
    QVERIFY(a.ok && b.ok);
    pair(a, b);
    QVERIFY(a.profile->Connect(b.profileInfo()));
    QStringList seen;
    // Runs before the acknowledgement. A non-empty string refuses the stream with that reason, and
    // an empty string lets it through to ResourceReceived.
    b.profile->setReceiver([&](const TetheringProfileInfo &, const QString &hint, const QByteArray &) {
        seen << hint;
        return hint == "Bad" ? QStringLiteral("no") : QString();
    });
    QSignalSpy received(b.profile.get(), &TetheringAppProfile::ResourceReceived);
    QSignalSpy finished(a.profile.get(), &TetheringAppProfile::SendStreamFinished);
    QVERIFY(a.profile->SendStream(b.profileInfo(), "Bad", QByteArray("x")) != 0);
    QVERIFY(a.profile->SendStream(b.profileInfo(), "Good", QByteArray("y")) != 0);
    QTRY_COMPARE(finished.size(), 2);
    QVERIFY(!finished.at(0).at(1).toBool());
    QVERIFY(finished.at(1).at(1).toBool());
    // The receiver saw both streams in send order, including the one it refused.
    QCOMPARE(seen, QStringList({"Bad", "Good"}));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(1).toString(), QStringLiteral("Good"));
}



// ---- identities ----

// A copy that knows the password but that the user has not accepted gets nothing
// delivered and is not listed; accepted, it is; declined, it is unpaired and refused.
void TestTethering::strangersWaitForAcceptance_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("accepted") << true;
    QTest::newRow("declined") << false;
}

void TestTethering::strangersWaitForAcceptance()
{
    QFETCH(bool, accept);
    Node stranger(loopbackSettings()), b(loopbackSettings());
    QVERIFY(stranger.ok && b.ok);
    stranger.manager->setName(QStringLiteral("Stranger"));
    // B's user now leaves every question unanswered, while the stranger's handler still says Yes
    // to B.
    b.acceptAll = false;
    QSignalSpy asked(b.manager.get(), &TetheringManager::PeerAcceptanceNeeded);
    QSignalSpy received(b.profile.get(), &TetheringAppProfile::ResourceReceived);
    stranger.manager->PairManager(b.info()); // b is accepted by the stranger, not the other way round
    QTRY_VERIFY(containsProfile(stranger.manager->RemoteProfiles(), b.profile->Identifier()));
    QTRY_COMPARE(asked.size(), 1);
    // The signal's second argument is the name the peer announced, and the third is its key
    // fingerprint.
    QCOMPARE(asked.at(0).at(1).toString(), QStringLiteral("Stranger"));
    QCOMPARE(asked.at(0).at(2).toString(), stranger.manager->fingerprint());
    // Five groups of four hex digits are 20 characters, plus four separators, giving 24.
    QCOMPARE(asked.at(0).at(2).toString().size(), 24); // five groups of four hex digits
    // B keeps the pairing while the question is open, but lists nothing and sends nothing to the
    // stranger.
    QTRY_COMPARE(b.manager->PairedManagers().size(), 1);
    QVERIFY(b.manager->RemoteProfiles().isEmpty()); // not listed
    QVERIFY(!b.manager->isAccepted(stranger.manager->Identifier()));
    QVERIFY(!b.profile->Connect(stranger.profileInfo())); // nothing goes to it either

    QSignalSpy finished(stranger.profile.get(), &TetheringAppProfile::SendStreamFinished);
    QVERIFY(stranger.profile->Connect(b.profileInfo()));
    QVERIFY(stranger.profile->SendStream(b.profileInfo(), "Addr", QByteArray("before")) != 0);
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!finished.at(0).at(1).toBool());
    // The sender hears the exact reason its stream was not taken.
    QCOMPARE(finished.at(0).at(2).toString(), QStringLiteral("The peer has not accepted this copy (yet)."));
    QVERIFY(received.isEmpty());

    if (accept) {
        QSignalSpy listed(b.manager.get(), &TetheringManager::EndProfilesDiscovery);
        QVERIFY(b.manager->acceptPeer(stranger.manager->Identifier()));
        // Acceptance publishes the stranger's profiles right away. That is why the signal is
        // counted without waiting.
        QCOMPARE(listed.size(), 1);
        QVERIFY(containsProfile(b.manager->RemoteProfiles(), stranger.profile->Identifier()));
        // Uses the connection made before acceptance; no new pairing is needed.
        QVERIFY(stranger.profile->SendStream(b.profileInfo(), "Addr", QByteArray("after")) != 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(2).toByteArray(), QByteArray("after"));
        QTRY_COMPARE(finished.size(), 2);
        QVERIFY(finished.at(1).at(1).toBool());
        QCOMPARE(b.manager->acceptedPeers().entries().size(), 1);
        QCOMPARE(b.manager->acceptedPeers().entries().at(0).name, QStringLiteral("Stranger"));
        return;
    }
    QSignalSpy unpaired(stranger.manager.get(), &TetheringManager::RemoteManagerUnpaired);
    // Declining unpairs the stranger from B's side, and the stranger is told.
    b.manager->declinePeer(stranger.manager->Identifier());
    QTRY_COMPARE(unpaired.size(), 1);
    QVERIFY(b.manager->PairedManagers().isEmpty());
    QVERIFY(b.manager->acceptedPeers().entries().isEmpty());
    // Asked once: pairing again is refused without a second question.
    QSignalSpy failed(b.manager.get(), &TetheringManager::PairingFailed);
    stranger.manager->PairManager(b.info());
    QTRY_COMPARE(failed.size(), 1);
    QVERIFY2(failed.at(0).at(1).toString().contains("declined"), qPrintable(failed.at(0).at(1).toString()));
    // The refusal above came without asking again; a decline is remembered.
    QCOMPARE(asked.size(), 1);
    QVERIFY(b.manager->PairedManagers().isEmpty());
    QVERIFY(received.isEmpty());
}

// The name of an accepted peer, announced with another key, is refused without a
// question, and the refusal names the other key.
void TestTethering::acceptedNameWithAnotherKeyRefused()
{
    Node b(loopbackSettings());
    QVERIFY(b.ok);
    QByteArray acceptedKey;
    {
        // In an inner scope, so the office node is destroyed before the impostor appears.
        Node office(loopbackSettings());
        QVERIFY(office.ok);
        office.manager->setName(QStringLiteral("Office"));
        // B's default handler accepts Office, recording its key under the name "Office".
        pair(office, b);
        acceptedKey = office.manager->publicKey();
    }
    // Acceptance stays with B after the office node is gone.
    QVERIFY(b.manager->acceptedPeers().isAccepted(acceptedKey));
    QTRY_VERIFY(b.manager->PairedManagers().isEmpty());

    b.acceptAll = false;
    Node impostor(loopbackSettings());
    QVERIFY(impostor.ok);
    // Differs from "Office" only in case and surrounding blanks. That is treated as the same
    // accepted name, but it comes with a new key.
    impostor.manager->setName(QStringLiteral(" office ")); // the same name to a reader
    QSignalSpy asked(b.manager.get(), &TetheringManager::PeerAcceptanceNeeded);
    QSignalSpy failed(b.manager.get(), &TetheringManager::PairingFailed);
    QSignalSpy received(b.profile.get(), &TetheringAppProfile::ResourceReceived);
    impostor.manager->PairManager(b.info());
    QTRY_COMPARE(failed.size(), 1);
    const QString reason = failed.at(0).at(1).toString();
    QVERIFY2(reason.contains("not the accepted peer of that name") && reason.contains(impostor.manager->fingerprint()),
             qPrintable(reason));
    // Gives a question time to appear, to show that none does.
    QTest::qWait(200);
    QVERIFY(asked.isEmpty());
    QVERIFY(b.manager->PairedManagers().isEmpty());
    QVERIFY(impostor.manager->RemoteProfiles().isEmpty());
    QVERIFY(received.isEmpty());
    // The refusal leaves the existing acceptance untouched.
    QCOMPARE(b.manager->acceptedPeers().entries().size(), 1);
}

// The key pair and the accepted peers live in the data folder: a manager made anew there
// has the same key, and a peer accepted before is not asked about again.
void TestTethering::acceptanceOutlivesTheManager()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TetheringSettings kept = loopbackSettings();
    // Key pair and accepted-peers list are kept in this folder. Both nodes built from `kept`
    // therefore share them.
    kept.identityFolder = folder.path();
    Node peer(loopbackSettings());
    QVERIFY(peer.ok);
    QByteArray key;
    {
        Node b(kept);
        QVERIFY(b.ok);
        key = b.manager->publicKey();
        QSignalSpy asked(b.manager.get(), &TetheringManager::PeerAcceptanceNeeded);
        pair(peer, b);
        // The first meeting asks once, and the node's default handler accepts.
        QCOMPARE(asked.size(), 1); // accepted by the node's user
    }
    const QFileInfo secret(QDir(folder.path()).filePath("SharingIdentity.key"));
    QVERIFY(secret.exists());
    // The secret key file must carry no read or write rights for group or others.
    QCOMPARE(secret.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                     | QFileDevice::WriteOther),
             QFileDevice::Permissions());
    QVERIFY(!sharingtest::fileBytes(folder.filePath("SharingIdentity.pub")).isEmpty());
    QVERIFY(!sharingtest::fileBytes(folder.filePath("SharingPeers.txt")).isEmpty());
    // The peer notices that the first B is gone before the second one starts on the same folder.
    QTRY_VERIFY(peer.manager->PairedManagers().isEmpty());

    Node again(kept);
    QVERIFY(again.ok);
    // Any question from here on goes unanswered. Delivery below can only succeed through the
    // acceptance read back from the folder.
    again.acceptAll = false;
    QCOMPARE(again.manager->publicKey(), key);
    QSignalSpy asked(again.manager.get(), &TetheringManager::PeerAcceptanceNeeded);
    QSignalSpy received(again.profile.get(), &TetheringAppProfile::ResourceReceived);
    pair(peer, again);
    QTRY_VERIFY(containsProfile(again.manager->RemoteProfiles(), peer.profile->Identifier()));
    QVERIFY(peer.profile->Connect(again.profileInfo()));
    QVERIFY(peer.profile->SendStream(again.profileInfo(), "Note", QByteArray("n")) != 0);
    QTRY_COMPARE(received.size(), 1);
    QVERIFY(asked.isEmpty());
}

// Runs the tests without a GUI application. The sockets and signal waits still get the event loop
// they need.
QTEST_GUILESS_MAIN(TestTethering)
#include "tst_tethering.moc"
