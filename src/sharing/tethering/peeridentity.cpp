/*
 * Keeps this copy's Ed25519 key pair in two base64 files and the accepted peers in a tab-separated
 * file. loadOrCreate keeps the stored pair only when its public key matches the one held inside
 * the secret key. Otherwise it generates a fresh pair and rewrites the secret file, then the
 * public file. sign and verify wrap libsodium's detached signatures, and fingerprint gives a short
 * hex form of a key. AcceptedPeers loads its list once at construction and rewrites the whole file
 * before each change takes effect in memory.
 */
#include "peeridentity.h"

#include "cpace.h"

#include <sodium.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace quillet::tethering {

namespace {

const QString kPublicFile = QStringLiteral("SharingIdentity.pub");
const QString kSecretFile = QStringLiteral("SharingIdentity.key");

// Reads at most 4096 bytes, not just one line, and trims surrounding whitespace; a file that
// cannot be opened gives an empty array.
QByteArray readLine(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096).trimmed();
}

// Blanks are collapsed and trimmed and letters case-folded, so "  Ann  Lee " and "ann lee" compare
// equal.
QString normalName(const QString &name)
{
    return name.simplified().toCaseFolded();
}

} // namespace

PeerIdentity PeerIdentity::generate()
{
    PeerIdentity id;
    if (!CPace::init())
        return id;
    id.m_public.resize(crypto_sign_PUBLICKEYBYTES);
    id.m_secret.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char *>(id.m_public.data()),
                        reinterpret_cast<unsigned char *>(id.m_secret.data()));
    return id;
}

PeerIdentity PeerIdentity::loadOrCreate(const QString &folder, QString *error)
{
    if (folder.isEmpty() || !CPace::init())
        return generate();
    const QDir dir(folder);
    {
        PeerIdentity id;
        // A missing or unreadable file decodes to an empty array, fails the size test below and
        // leads to a new pair.
        id.m_public = QByteArray::fromBase64(readLine(dir.filePath(kPublicFile)));
        QByteArray encoded = readLine(dir.filePath(kSecretFile));
        id.m_secret = QByteArray::fromBase64(encoded);
        sodium_memzero(encoded.data(), size_t(encoded.size()));
        // The public key is the secret key's second half: both files must belong together.
        if (id.m_public.size() == crypto_sign_PUBLICKEYBYTES && id.m_secret.size() == crypto_sign_SECRETKEYBYTES) {
            unsigned char pk[crypto_sign_PUBLICKEYBYTES];
            // A 64-byte Ed25519 secret key carries its public key, which this extracts;
            // sodium_memcmp compares in constant time and gives 0 on a match.
            crypto_sign_ed25519_sk_to_pk(pk, reinterpret_cast<const unsigned char *>(id.m_secret.constData()));
            if (sodium_memcmp(pk, id.m_public.constData(), sizeof pk) == 0)
                return id;
        }
    }
    // Every load failure ends here and replaces both files; fail still returns the new pair, so
    // the run can go on with it.
    PeerIdentity id = generate();
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return id;
    };
    // The secret file is made readable by the owner only before anything is in it.
    QFile::remove(dir.filePath(kSecretFile));
    QFile secret(dir.filePath(kSecretFile));
    if (!secret.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(secret.errorString());
    QByteArray encoded = id.m_secret.toBase64();
    // Success needs every byte, the newline included, written and then flushed.
    const bool written = secret.write(encoded + '\n') == encoded.size() + 1 && secret.flush();
    sodium_memzero(encoded.data(), size_t(encoded.size()));
    secret.close();
    if (!written)
        return fail(secret.errorString());
    // The secret file is already replaced, so if this write fails the old public file no longer
    // matches it and the next load generates a pair again.
    QSaveFile pub(dir.filePath(kPublicFile));
    // QSaveFile writes to a temporary file, and only commit replaces the target.
    if (!pub.open(QIODevice::WriteOnly) || pub.write(id.m_public.toBase64() + '\n') < 0 || !pub.commit())
        return fail(pub.errorString());
    return id;
}

PeerIdentity::~PeerIdentity()
{
    if (!m_secret.isEmpty())
        sodium_memzero(m_secret.data(), size_t(m_secret.size()));
}

QByteArray PeerIdentity::sign(QByteArrayView message) const
{
    // A pair without a 64-byte secret key signs nothing and returns an empty array.
    if (m_secret.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char *>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char *>(message.data()), size_t(message.size()),
                         reinterpret_cast<const unsigned char *>(m_secret.constData()));
    return sig;
}

bool PeerIdentity::verify(QByteArrayView publicKey, QByteArrayView message, QByteArrayView signature)
{
    return CPace::init() && publicKey.size() == crypto_sign_PUBLICKEYBYTES
        && signature.size() == crypto_sign_BYTES
        && crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.data()),
                                       reinterpret_cast<const unsigned char *>(message.data()),
                                       size_t(message.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.data()))
        == 0;
}

QString PeerIdentity::fingerprint(QByteArrayView publicKey)
{
    if (!CPace::init())
        return {};
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char *>(publicKey.data()), size_t(publicKey.size()));
    // The first 10 of the 32 hash bytes give 20 hex digits, joined as five groups of four.
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(hash), 10).toHex();
    QStringList groups;
    for (qsizetype i = 0; i < hex.size(); i += 4)
        groups << QString::fromLatin1(hex.mid(i, 4));
    return groups.join(QLatin1Char('-'));
}

// ---- accepted peers ----

AcceptedPeers::AcceptedPeers(const QString &path) : m_path(path)
{
    if (m_path.isEmpty())
        return;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine(8192).trimmed();
        const qsizetype tab = line.indexOf('\t');
        // A line without a tab is taken whole as the key, with an empty name.
        const QByteArray key = QByteArray::fromBase64(tab < 0 ? line : line.left(tab));
        // Blank lines and keys that do not decode to 32 bytes are skipped.
        if (key.size() != PeerIdentity::kPublicKeySize)
            continue;
        m_entries.append({key, tab < 0 ? QString() : QString::fromUtf8(line.mid(tab + 1))});
    }
}

bool AcceptedPeers::isAccepted(QByteArrayView publicKey) const
{
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [&](const Entry &e) { return e.publicKey == publicKey; });
}

bool AcceptedPeers::nameTakenByAnother(const QString &name, QByteArrayView publicKey) const
{
    const QString wanted = normalName(name);
    if (wanted.isEmpty())
        return false;
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const Entry &e) {
        return e.publicKey != publicKey && normalName(e.name) == wanted;
    });
}

bool AcceptedPeers::accept(QByteArrayView publicKey, const QString &name, QString *error)
{
    if (publicKey.size() != PeerIdentity::kPublicKeySize)
        return false;
    // Kept on one line: no tabs or line breaks in the name.
    const QString clean = name.simplified();
    QList<Entry> next = m_entries;
    // Any earlier entry for the key is dropped before the new one is appended, so accepting again
    // updates the name and moves the peer to the end.
    next.removeIf([&](const Entry &e) { return e.publicKey == publicKey; });
    next.append({publicKey.toByteArray(), clean});
    if (!m_path.isEmpty()) {
        QSaveFile f(m_path);
        bool ok = f.open(QIODevice::WriteOnly);
        for (const Entry &e : next)
            ok = ok && f.write(e.publicKey.toBase64() + '\t' + e.name.toUtf8() + '\n') >= 0;
        // Without commit the save file is discarded, so the old file and m_entries stay as they
        // were.
        if (!ok || !f.commit()) {
            if (error)
                *error = f.errorString();
            return false;
        }
    }
    m_entries = std::move(next);
    return true;
}

} // namespace quillet::tethering
