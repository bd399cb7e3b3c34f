#pragma once
// Who a copy of the program is on the network: an Ed25519 key pair of its own (libsodium's
// crypto_sign), made once and kept in its data folder, and the list of the other copies its
// user accepted (their public keys and the names they announced).
//
//   SharingIdentity.pub    the public key, base64, one line
//   SharingIdentity.key    the secret key, base64, one line; readable by the owner only (0600)
//   SharingPeers.txt       accepted peers, one a line: base64 public key, a tab, the name

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace quillet::tethering {

class PeerIdentity {
public:
    static constexpr qsizetype kPublicKeySize = 32;
    static constexpr qsizetype kSignatureSize = 64;

    // A new key pair for this run only (nothing written).
    static PeerIdentity generate();
    // The key pair kept in `folder`, made and written there when there is none (or it does
    // not read back whole). An empty folder gives one for this run. `error` says why the
    // files could not be written (the key pair is still usable for the run).
    static PeerIdentity loadOrCreate(const QString &folder, QString *error = nullptr);

    PeerIdentity() = default;
    PeerIdentity(const PeerIdentity &other) = default;
    PeerIdentity &operator=(const PeerIdentity &other) = default;
    ~PeerIdentity();

    bool isValid() const { return m_public.size() == kPublicKeySize; }
    QByteArray publicKey() const { return m_public; }
    QByteArray sign(QByteArrayView message) const;
    static bool verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature);
    // A short text to compare by eye: the first 10 bytes of SHA-256 of the key, in hex
    // groups of four ("1a2b-3c4d-...").
    static QString fingerprint(QByteArrayView publicKey);

private:
    QByteArray m_public;
    QByteArray m_secret; // wiped when the object goes
};

// The peers the user accepted. Written whole (a save file) on every change.
class AcceptedPeers {
public:
    struct Entry {
        QByteArray publicKey;
        QString name;
    };

    // The list kept in `path`; an empty path keeps it in memory.
    explicit AcceptedPeers(const QString &path = {});

    QString path() const { return m_path; }
    bool isAccepted(QByteArrayView publicKey) const;
    // An accepted peer with that name (compared case-insensitively, blanks trimmed) and
    // another key: the name is claimed by a copy that is not that peer.
    bool nameTakenByAnother(const QString &name, QByteArrayView publicKey) const;
    // Remembers the peer (again under a new name, when it announced another); false with
    // `error` when the file cannot be written.
    bool accept(QByteArrayView publicKey, const QString &name, QString *error = nullptr);
    QList<Entry> entries() const { return m_entries; }

private:
    QString m_path;
    QList<Entry> m_entries;
};

} // namespace quillet::tethering
