#pragma once
// Settings of the LAN link, read from Quillet.ini (group "sharing"), each with its default:
//   sharing/discoveryPort       UDP port on which copies answer discovery queries (52120)
//   sharing/sessionPort         TCP port for sessions (52121; another free port when taken)
//   sharing/discoveryTimeoutMs  how long a discovery waits for answers (3000)
//   sharing/extraTargets        more addresses to query besides the broadcast addresses:
//                               IPv4 "a.b.c.d" or "a.b.c.d:port", separated by commas
//   sharing/pairingPassword     the pairing password every copy that is to pair shares ("7391")
//   sharing/maxFrameBytes       the largest message (and so stream) accepted (64 MiB)
//   sharing/loopbackOnly        talk to this machine only (false)
//   sharing/ackTimeoutMs        how long a sent stream waits for the peer's acknowledgement
//                               before it counts as failed (30000)
//   sharing/maxFailedPairings   failed pairings taken a minute, from one address and in all;
//                               beyond it sessions are refused at once (10)
//   sharing/maxPendingSessions  sessions not yet paired at one time; the oldest gives way (32)
//   sharing/maxWaitingBytes     how much received data may wait to be merged; a stream that
//                               would go beyond it is refused (64 MiB)

#include <QHostAddress>
#include <QList>
#include <QString>

#include <functional>

namespace quillet {
class AppSettings;
}

namespace quillet::tethering {

struct DiscoveryTarget {
    QHostAddress address;
    quint16 port = 0;
    bool operator==(const DiscoveryTarget &) const = default;
};

struct TetheringSettings {
    static constexpr quint16 kDefaultDiscoveryPort = 52120;
    static constexpr quint16 kDefaultSessionPort = 52121;
    static constexpr int kDefaultDiscoveryTimeoutMs = 3000;
    static constexpr quint32 kDefaultMaxFrameBytes = 64u * 1024 * 1024;
    static constexpr quint32 kMinFrameBytes = 64u * 1024;
    static constexpr quint32 kMaxFrameBytes = 1024u * 1024 * 1024;
    static constexpr int kDefaultAckTimeoutMs = 30000;
    static constexpr int kDefaultMaxFailedPairings = 10;
    static constexpr int kDefaultMaxPendingSessions = 32;
    static constexpr qint64 kDefaultMaxWaitingBytes = 64ll * 1024 * 1024;

    quint16 discoveryPort = kDefaultDiscoveryPort; // 0: any free port (tests)
    quint16 sessionPort = kDefaultSessionPort;     // 0: any free port
    int discoveryTimeoutMs = kDefaultDiscoveryTimeoutMs;
    QList<DiscoveryTarget> extraTargets;
    QString pairingPassword = defaultPairingPassword();
    quint32 maxFrameBytes = kDefaultMaxFrameBytes;
    // Bind to loopback only, answer and query only 127.0.0.0/8, pair only there.
    bool loopbackOnly = false;
    int ackTimeoutMs = kDefaultAckTimeoutMs;
    int maxFailedPairings = kDefaultMaxFailedPairings;   // a minute, per address and in all
    int maxPendingSessions = kDefaultMaxPendingSessions;
    qint64 maxWaitingBytes = kDefaultMaxWaitingBytes;
    // Where the copy's identity key pair and its accepted peers are kept (the data folder);
    // empty: a key pair and a list for this run only.
    QString identityFolder;

    static QString defaultPairingPassword() { return QStringLiteral("7391"); }
    // A change made to the settings after they are read (tests keep a program on loopback
    // and on ports of its own with it).
    using Adjustment = std::function<void(TetheringSettings &)>;
    // The values in the program's Quillet.ini, defaults for what is missing or unusable,
    // then `adjust` (the program's own adjustment, handed to it by constructor) when given.
    // The identity is kept in the settings' folder.
    static TetheringSettings fromAppSettings(const AppSettings &settings, const Adjustment &adjust = {});
    // "a.b.c.d" or "a.b.c.d:port" (port 1-65535; `defaultPort` when none is given); items
    // that are not IPv4 addresses are left out (no names are looked up).
    static QList<DiscoveryTarget> parseTargets(const QStringList &items, quint16 defaultPort);
};

} // namespace quillet::tethering
