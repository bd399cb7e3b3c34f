/*
 * Implements the CPace exchange with libsodium. The constructor hashes the password, both ids and
 * the session id (the two nonces joined) to a ristretto255 generator, then multiplies it by a
 * fresh random scalar to make this side's share. receiveShare multiplies the peer's share by the
 * same scalar and hashes the result, the session id, both shares in initiator-then-responder order
 * and the associated-data hash into a 64-byte key. That key then keys HMAC-SHA-512/256 for the two
 * role-labelled tags and the TLS key, so those stay empty until receiveShare succeeds.
 */
#include "cpace.h"

#include <sodium.h>

#include <QtEndian>

namespace quillet::tethering {

namespace {

// Each input to a hash goes in with its length first, so no two different input lists
// give the same bytes.
void lvUpdate(crypto_hash_sha512_state *s, QByteArrayView v)
{
    // Four big-endian length bytes precede the data: a 3-byte input goes in as 00 00 00 03
    // followed by its three bytes.
    unsigned char len[4];
    qToBigEndian(quint32(v.size()), len);
    crypto_hash_sha512_update(s, len, sizeof len);
    crypto_hash_sha512_update(s, reinterpret_cast<const unsigned char *>(v.data()), v.size());
}

// The same framing for the HMAC that makes the tags and the TLS key.
void lvUpdate(crypto_auth_hmacsha512256_state *s, QByteArrayView v)
{
    unsigned char len[4];
    qToBigEndian(quint32(v.size()), len);
    crypto_auth_hmacsha512256_update(s, len, sizeof len);
    crypto_auth_hmacsha512256_update(s, reinterpret_cast<const unsigned char *>(v.data()), v.size());
}

template <std::size_t N> QByteArrayView view(const std::array<unsigned char, N> &a)
{
    return QByteArrayView(reinterpret_cast<const char *>(a.data()), qsizetype(N));
}

} // namespace

bool CPace::init()
{
    // The function-local static runs sodium_init once; libsodium returns 0 on first success, 1
    // when already initialised and -1 on failure.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

CPace::CPace(Role role, QByteArrayView password, QByteArrayView initiatorId,
             QByteArrayView responderId, QByteArrayView initiatorNonce,
             QByteArrayView responderNonce, QByteArrayView associatedData)
    : m_role(role)
{
    // m_sid holds 64 bytes, so the nonces must add up to that, for example 32 and 32; otherwise
    // m_ok stays false, share() is empty and receiveShare refuses.
    if (!init() || initiatorNonce.size() + responderNonce.size() != qsizetype(m_sid.size()))
        return;
    std::copy(initiatorNonce.begin(), initiatorNonce.end(), m_sid.begin());
    std::copy(responderNonce.begin(), responderNonce.end(), m_sid.begin() + initiatorNonce.size());
    crypto_hash_sha512(m_adHash.data(), reinterpret_cast<const unsigned char *>(associatedData.data()),
                       size_t(associatedData.size()));

    // The generator: a hash of the password and the session's context, mapped onto the group.
    std::array<unsigned char, crypto_core_ristretto255_HASHBYTES> h{};
    crypto_hash_sha512_state s;
    crypto_hash_sha512_init(&s);
    lvUpdate(&s, "CPaceRistretto255");
    lvUpdate(&s, password);
    lvUpdate(&s, initiatorId);
    lvUpdate(&s, responderId);
    lvUpdate(&s, view(m_sid));
    crypto_hash_sha512_final(&s, h.data());
    std::array<unsigned char, 32> generator{};
    crypto_core_ristretto255_from_hash(generator.data(), h.data());

    crypto_core_ristretto255_scalar_random(m_scalar.data());
    // The scalar multiplication fails on an identity result, which leaves m_ok false.
    m_ok = crypto_scalarmult_ristretto255(m_share.data(), m_scalar.data(), generator.data()) == 0;
    sodium_memzero(h.data(), h.size());
    sodium_memzero(generator.data(), generator.size());
    sodium_memzero(&s, sizeof s);
}

CPace::~CPace()
{
    sodium_memzero(m_scalar.data(), m_scalar.size());
    sodium_memzero(m_isk.data(), m_isk.size());
}

QByteArray CPace::share() const
{
    return m_ok ? view(m_share).toByteArray() : QByteArray();
}

bool CPace::receiveShare(QByteArrayView peerShare)
{
    // A second share after a key exists, or a share that is not exactly 32 bytes, is refused
    // before any state changes.
    if (!m_ok || m_haveKey || peerShare.size() != qsizetype(m_peerShare.size()))
        return false;
    std::copy(peerShare.begin(), peerShare.end(), m_peerShare.begin());
    if (!crypto_core_ristretto255_is_valid_point(m_peerShare.data()))
        return false;
    std::array<unsigned char, 32> k{};
    // Fails when the product is the identity (a peer sending a low-order or zero element).
    if (crypto_scalarmult_ristretto255(k.data(), m_scalar.data(), m_peerShare.data()) != 0)
        return false;

    // Ordering the shares by role, not by whose they are, makes both sides hash identical bytes.
    const auto &yI = m_role == Role::Initiator ? m_share : m_peerShare;
    const auto &yR = m_role == Role::Initiator ? m_peerShare : m_share;
    crypto_hash_sha512_state s;
    crypto_hash_sha512_init(&s);
    lvUpdate(&s, "CPaceRistretto255_ISK");
    lvUpdate(&s, view(m_sid));
    lvUpdate(&s, view(k));
    lvUpdate(&s, view(yI));
    lvUpdate(&s, view(yR));
    lvUpdate(&s, view(m_adHash));
    crypto_hash_sha512_final(&s, m_isk.data());
    sodium_memzero(k.data(), k.size());
    sodium_memzero(&s, sizeof s);
    m_haveKey = true;
    return true;
}

QByteArray CPace::tag(Role of) const
{
    if (!m_haveKey)
        return {};
    const auto &yI = m_role == Role::Initiator ? m_share : m_peerShare;
    const auto &yR = m_role == Role::Initiator ? m_peerShare : m_share;
    QByteArray out(crypto_auth_hmacsha512256_BYTES, '\0');
    crypto_auth_hmacsha512256_state s;
    crypto_auth_hmacsha512256_init(&s, m_isk.data(), m_isk.size());
    // A distinct label per role keeps the initiator's tag from passing as the responder's.
    lvUpdate(&s, of == Role::Initiator ? "Quillet confirm initiator" : "Quillet confirm responder");
    lvUpdate(&s, view(yI));
    lvUpdate(&s, view(yR));
    crypto_auth_hmacsha512256_final(&s, reinterpret_cast<unsigned char *>(out.data()));
    sodium_memzero(&s, sizeof s);
    return out;
}

QByteArray CPace::confirmation() const
{
    return tag(m_role);
}

bool CPace::checkPeerConfirmation(QByteArrayView received) const
{
    // The expected tag is the one the other role computes; without a key it is empty and the check
    // fails.
    const QByteArray expected = tag(m_role == Role::Initiator ? Role::Responder : Role::Initiator);
    // The size test guarantees 32 bytes before crypto_verify_32 reads them.
    return !expected.isEmpty() && received.size() == expected.size()
        && crypto_verify_32(reinterpret_cast<const unsigned char *>(received.data()),
                            reinterpret_cast<const unsigned char *>(expected.constData()))
        == 0;
}

QByteArray CPace::tlsKey() const
{
    if (!m_haveKey)
        return {};
    QByteArray out(crypto_auth_hmacsha512256_BYTES, '\0');
    crypto_auth_hmacsha512256_state s;
    crypto_auth_hmacsha512256_init(&s, m_isk.data(), m_isk.size());
    // A label of its own keeps this key apart from both confirmation tags, though all three come
    // from the same key.
    lvUpdate(&s, "Quillet TLS pre-shared key");
    crypto_auth_hmacsha512256_final(&s, reinterpret_cast<unsigned char *>(out.data()));
    sodium_memzero(&s, sizeof s);
    return out;
}

} // namespace quillet::tethering
