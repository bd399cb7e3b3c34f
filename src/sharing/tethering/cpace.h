#pragma once
// CPace, a balanced password-authenticated key exchange, on libsodium's ristretto255 group.
// Both sides derive a generator from the password and the session's context (both
// managers' instance ids and both nonces), exchange one group element each, and end with
// the same key only when they used the same password. The elements reveal nothing that
// would let an eavesdropper test password guesses offline; an active attacker gets one
// guess per session. Key confirmation tags in both directions tell each side whether the
// other derived the same key; the key then becomes the TLS pre-shared key.
//
// Secrets live in fixed buffers that are wiped when the object goes.

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace quillet::tethering {

class CPace {
public:
    enum class Role { Initiator, Responder };

    // Initiator and responder pass the same ids and nonces in the same order: the
    // initiator's first. A share of 32 bytes is ready at once (empty if libsodium failed).
    // The associated data (both sides' hello messages, with their identity keys and names)
    // goes into the shared key: sides that saw different ones end with different keys.
    CPace(Role role, QByteArrayView password, QByteArrayView initiatorId,
          QByteArrayView responderId, QByteArrayView initiatorNonce,
          QByteArrayView responderNonce, QByteArrayView associatedData = {});
    ~CPace();
    CPace(const CPace &) = delete;
    CPace &operator=(const CPace &) = delete;

    QByteArray share() const;
    // The other side's share; false when it is not a valid element or gives the identity.
    bool receiveShare(QByteArrayView peerShare);
    bool hasKey() const { return m_haveKey; }
    // This side's confirmation tag, and the check of the other side's (constant time).
    QByteArray confirmation() const;
    bool checkPeerConfirmation(QByteArrayView tag) const;
    // 32 bytes for TLS-PSK, derived from the shared key.
    QByteArray tlsKey() const;

    // libsodium initialised (once per process); false when it cannot be used.
    static bool init();

private:
    QByteArray tag(Role of) const;

    Role m_role;
    bool m_ok = false;
    bool m_haveKey = false;
    std::array<unsigned char, 32> m_scalar{};
    std::array<unsigned char, 32> m_share{};
    std::array<unsigned char, 32> m_peerShare{};
    std::array<unsigned char, 64> m_sid{};
    std::array<unsigned char, 64> m_adHash{};
    std::array<unsigned char, 64> m_isk{};
};

} // namespace quillet::tethering
