/*
 * Builds the LAN link's settings from the program's settings store. Each key is read with its
 * default, and a value that does not convert or falls outside its range is replaced by that
 * default; the frame cap is the exception and is clamped into its bounds instead. Extra discovery
 * targets are parsed from comma-separated IPv4 text, and the optional adjustment runs last, over
 * everything read.
 */
#include "tetheringsettings.h"

#include "appsettings.h"

namespace quillet::tethering {

namespace {

// A non-number or a value outside 0-65535 gives `def`, while 0 is kept because it asks for any
// free port.
quint16 portSetting(const AppSettings &settings, const QString &key, quint16 def)
{
    bool ok = false;
    const int v = settings.value(key, def).toInt(&ok);
    return ok && v >= 0 && v <= 65535 ? quint16(v) : def;
}

} // namespace

QList<DiscoveryTarget> TetheringSettings::parseTargets(const QStringList &items, quint16 defaultPort)
{
    QList<DiscoveryTarget> out;
    for (const QString &item : items) {
        // One list item may hold several targets, so each item is split again on commas; empty
        // parts are skipped.
        for (const QString &part : item.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString t = part.trimmed();
            QString host = t;
            quint16 port = defaultPort;
            const qsizetype colon = t.indexOf(QLatin1Char(':'));
            if (colon >= 0) {
                bool ok = false;
                const uint p = t.mid(colon + 1).toUInt(&ok);
                if (!ok || p == 0 || p > 65535)
                    continue;
                host = t.left(colon);
                port = quint16(p);
            }
            QHostAddress address;
            // A default port of 0 drops entries that have no port of their own. setAddress only
            // parses numeric addresses, so host names fail here, and the protocol test leaves out
            // IPv6.
            if (port == 0 || !address.setAddress(host)
                || address.protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            out.append({address, port});
        }
    }
    return out;
}

TetheringSettings TetheringSettings::fromAppSettings(const AppSettings &settings, const Adjustment &adjust)
{
    TetheringSettings s;
    s.discoveryPort = portSetting(settings, QStringLiteral("sharing/discoveryPort"), kDefaultDiscoveryPort);
    s.sessionPort = portSetting(settings, QStringLiteral("sharing/sessionPort"), kDefaultSessionPort);
    bool ok = false;
    const int timeout = settings.value(QStringLiteral("sharing/discoveryTimeoutMs"),
                                       kDefaultDiscoveryTimeoutMs).toInt(&ok);
    // Out of range falls back to the default, not to the nearest bound: 50 ms gives 3000, not 100.
    s.discoveryTimeoutMs = ok && timeout >= 100 && timeout <= 60000 ? timeout : kDefaultDiscoveryTimeoutMs;
    // Parsed here with the discovery port just read, before `adjust` runs.
    s.extraTargets = parseTargets(settings.value(QStringLiteral("sharing/extraTargets")).toStringList(),
                                  s.discoveryPort);
    s.pairingPassword = settings.value(QStringLiteral("sharing/pairingPassword"),
                                       defaultPairingPassword()).toString();
    const qulonglong cap = settings.value(QStringLiteral("sharing/maxFrameBytes"),
                                          kDefaultMaxFrameBytes).toULongLong(&ok);
    // Clamped rather than reset: 1000 becomes 65536 and 2^31 becomes 1 GiB. Only a value that does
    // not convert gives the default.
    s.maxFrameBytes = ok ? quint32(qBound(qulonglong(kMinFrameBytes), cap, qulonglong(kMaxFrameBytes)))
                         : kDefaultMaxFrameBytes;
    s.loopbackOnly = settings.value(QStringLiteral("sharing/loopbackOnly"), false).toBool();
    s.identityFolder = settings.folder();
    const int ackTimeout = settings.value(QStringLiteral("sharing/ackTimeoutMs"),
                                          kDefaultAckTimeoutMs).toInt(&ok);
    s.ackTimeoutMs = ok && ackTimeout >= 100 && ackTimeout <= 3600000 ? ackTimeout : kDefaultAckTimeoutMs;
    const int failed = settings.value(QStringLiteral("sharing/maxFailedPairings"),
                                      kDefaultMaxFailedPairings).toInt(&ok);
    s.maxFailedPairings = ok && failed >= 1 && failed <= 100000 ? failed : kDefaultMaxFailedPairings;
    const int pending = settings.value(QStringLiteral("sharing/maxPendingSessions"),
                                       kDefaultMaxPendingSessions).toInt(&ok);
    s.maxPendingSessions = ok && pending >= 1 && pending <= 10000 ? pending : kDefaultMaxPendingSessions;
    const qlonglong waiting = settings.value(QStringLiteral("sharing/maxWaitingBytes"),
                                             kDefaultMaxWaitingBytes).toLongLong(&ok);
    // Zero is accepted; only a negative or unconvertible value gives the default.
    s.maxWaitingBytes = ok && waiting >= 0 ? waiting : kDefaultMaxWaitingBytes;
    // Runs after every read, so any field it sets wins over the file.
    if (adjust)
        adjust(s);
    return s;
}

} // namespace quillet::tethering
