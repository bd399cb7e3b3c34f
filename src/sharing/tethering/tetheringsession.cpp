/*
 * Carries one TCP connection through pairing and then through authenticated traffic. The initiator
 * (connectToPeer) sends Hello on connect; the responder (acceptDescriptor) answers a Hello with
 * its own Hello and its CPace share; the initiator replies with its share and a confirmation; the
 * responder checks it and sends its own confirmation. Each confirmation holds the CPace
 * confirmation and an identity-key signature over the transcript. Both sides then run TLS 1.2 with
 * the CPace key as pre-shared key, and only after that do frames reach messageReceived. Any
 * failure ends in fail, which emits closed once and schedules deletion, while close shuts down
 * quietly.
 */
#include "tetheringsession.h"

#include "cpace.h"

#include <sodium.h>

#include <QPointer>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslPreSharedKeyAuthenticator>
#include <QSslSocket>
#include <QUuid>
#include <QtEndian>

namespace quillet::tethering {

namespace {

// The only suite offered; onEncrypted compares the negotiated cipher's name with it and fails on
// any other.
const QString kCipher = QStringLiteral("ECDHE-PSK-CHACHA20-POLY1305");
// The initiator presents this identity; the responder supplies the key only when the identity
// matches exactly.
const QByteArray kPskIdentity = QByteArrayLiteral("Quillet tethering 1");

// Writes a 4-byte big-endian length and then the bytes, so concatenated fields cannot be confused:
// "abc" becomes 00 00 00 03 'a' 'b' 'c'.
void appendLv(QByteArray &out, QByteArrayView v)
{
    char len[4];
    qToBigEndian(quint32(v.size()), len);
    out.append(len, 4);
    out.append(v.data(), v.size());
}

QByteArray randomBytes(qsizetype n)
{
    QByteArray b(n, '\0');
    randombytes_buf(b.data(), size_t(n));
    return b;
}

} // namespace

// Gives an empty string unless the bytes are exactly wire::kInstanceIdSize long; otherwise it
// reads them as an RFC 4122 UUID and prints it without braces.
QString instanceIdentifier(QByteArrayView instanceId)
{
    if (instanceId.size() != wire::kInstanceIdSize)
        return {};
    return QUuid::fromRfc4122(instanceId).toString(QUuid::WithoutBraces);
}

TetheringSession::TetheringSession(Role role, Local local, PasswordSource password, QObject *parent)
    : QObject(parent), m_role(role), m_local(std::move(local)), m_password(std::move(password))
{
    // Until authentication, frames are capped at the handshake limit; onEncrypted raises the cap
    // to m_local.maxFrame.
    m_reader.setMaxPayload(wire::kHandshakeFrameCap);
    // One single-shot timer bounds the whole pairing: setUpSocket starts it, and onEncrypted,
    // close and fail stop it.
    m_handshakeTimer.setSingleShot(true);
    m_handshakeTimer.setInterval(kHandshakeTimeoutMs);
    connect(&m_handshakeTimer, &QTimer::timeout, this,
            [this] { fail(tr("the pairing did not finish in time")); });
}

TetheringSession::~TetheringSession()
{
    // Disconnecting first keeps the signals from abort from reaching this object while it is being
    // destroyed; a pre-shared key still held is wiped.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
    if (!m_psk.isEmpty())
        sodium_memzero(m_psk.data(), size_t(m_psk.size()));
}

void TetheringSession::setUpSocket()
{
    m_socket = std::make_unique<QSslSocket>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Only TLS 1.2 with the single suite is offered, and without session tickets every channel
    // must go through the pre-shared key.
    config.setProtocol(QSsl::TlsV1_2);
    config.setCiphers({QSslCipher(kCipher, QSsl::TlsV1_2)});
    // The peer is authenticated by the key both sides derived from the pairing password;
    // there are no certificates.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    config.setSslOption(QSsl::SslOptionDisableSessionTickets, true);
    m_socket->setSslConfiguration(config);

    connect(m_socket.get(), &QSslSocket::readyRead, this, &TetheringSession::onReadyRead);
    connect(m_socket.get(), &QSslSocket::encrypted, this, &TetheringSession::onEncrypted);
    connect(m_socket.get(), &QSslSocket::disconnected, this, [this] {
        // After close the disconnect is expected and only deletes the session; otherwise it counts
        // as a failure.
        if (m_closing)
            deleteLater();
        else
            fail(closedReason());
    });
    connect(m_socket.get(), &QSslSocket::errorOccurred, this, [this](QAbstractSocket::SocketError e) {
        // Errors during close are ignored; a remote close gets closedReason so the initiator can
        // give the older-version hint.
        if (m_closing)
            return;
        fail(e == QAbstractSocket::RemoteHostClosedError ? closedReason()
                                                         : m_socket->errorString());
    });
    connect(m_socket.get(), &QSslSocket::sslErrors, this,
            [this](const QList<QSslError> &) { fail(tr("the secure channel failed")); });
    connect(m_socket.get(), &QSslSocket::preSharedKeyAuthenticationRequired, this,
            [this](QSslPreSharedKeyAuthenticator *auth) {
                // Until the confirmation has been checked there is no key, and the authenticator
                // is left untouched.
                if (m_psk.isEmpty())
                    return;
                if (m_role == Role::Initiator) {
                    auth->setIdentity(kPskIdentity);
                    auth->setPreSharedKey(m_psk);
                } else if (auth->identity() == kPskIdentity) {
                    auth->setPreSharedKey(m_psk);
                }
            });
    // Started here, so for the initiator the time-out also covers the TCP connection.
    m_handshakeTimer.start();
}

QString TetheringSession::closedReason() const
{
    // An older copy ends the session at our first frame, whose version it does not know.
    if (m_role == Role::Initiator && m_state == State::AwaitHello)
        return tr("the connection was closed before the peer answered (an older version of the "
                  "program, without identity keys, cannot pair with this one)");
    return tr("the connection was closed");
}

void TetheringSession::connectToPeer(const QHostAddress &address, quint16 port,
                                     const QByteArray &expectedInstanceId)
{
    // Works only on an Idle session.
    if (m_state != State::Idle)
        return;
    if (!CPace::init()) {
        // Queued so that closed is emitted after the caller returns and has had a chance to
        // connect to it.
        QMetaObject::invokeMethod(this, [this] { fail(tr("the key exchange is not available")); },
                                  Qt::QueuedConnection);
        return;
    }
    // When this is empty, any instance may answer (see takeHello).
    m_expectedId = expectedInstanceId;
    m_peerAddress = address;
    setUpSocket();
    m_state = State::Connecting;
    // The nonce and the Hello are made only once TCP is connected; AwaitHello then waits for the
    // responder's Hello.
    connect(m_socket.get(), &QSslSocket::connected, this, [this] {
        m_nonce = randomBytes(wire::kNonceSize);
        writeFrame(wire::MessageType::Hello, localHello());
        m_state = State::AwaitHello;
    });
    m_socket->connectToHost(address, port);
}

bool TetheringSession::acceptDescriptor(qintptr socketDescriptor)
{
    if (m_state != State::Idle)
        return false;
    setUpSocket();
    // On failure the state goes straight to Done, so no closed signal is emitted; the caller sees
    // only the false return, and the session deletes itself.
    if (!CPace::init() || !m_socket->setSocketDescriptor(socketDescriptor)) {
        m_state = State::Done;
        m_socket->abort();
        deleteLater();
        return false;
    }
    m_peerAddress = m_socket->peerAddress();
    // The responder's nonce is made now, but its Hello is sent only after the initiator's Hello
    // has arrived.
    m_nonce = randomBytes(wire::kNonceSize);
    m_state = State::AwaitHello;
    return true;
}

QByteArray TetheringSession::localHello()
{
    // Encoded once and cached, so the bytes sent are the same bytes that go into the CPace input
    // and the transcript; m_nonce must already be set.
    if (m_localHello.isEmpty())
        m_localHello = wire::encodeHello({m_local.instanceId, m_nonce, m_local.managerText,
                                          m_local.identity.publicKey(), m_local.name});
    return m_localHello;
}

// The label names the signer; the hellos and the shares follow initiator first, whichever side
// builds it. So a responder checking the initiator (signer Initiator) appends m_remoteHello before
// m_localHello and computes the same bytes that the initiator signed.
QByteArray TetheringSession::transcript(Role signer) const
{
    const bool initiator = m_role == Role::Initiator;
    QByteArray t;
    appendLv(t, signer == Role::Initiator ? QByteArrayView("Quillet pairing initiator")
                                          : QByteArrayView("Quillet pairing responder"));
    appendLv(t, initiator ? m_localHello : m_remoteHello);
    appendLv(t, initiator ? m_remoteHello : m_localHello);
    appendLv(t, initiator ? m_localShare : m_remoteShare);
    appendLv(t, initiator ? m_remoteShare : m_localShare);
    return t;
}

QByteArray TetheringSession::confirmMessage() const
{
    // The receiver splits this at wire::kConfirmSize: the first part is the CPace confirmation,
    // the rest is the signature.
    return m_pake->confirmation() + m_local.identity.sign(transcript(m_role));
}

void TetheringSession::writeFrame(wire::MessageType type, QByteArrayView payload)
{
    m_socket->write(wire::encodeFrame(type, payload));
}

bool TetheringSession::send(wire::MessageType type, QByteArrayView payload)
{
    // Refuses, returning false, until the session is authenticated or once it is closing; the
    // write itself goes to the socket's buffer.
    if (m_state != State::Authenticated || m_closing)
        return false;
    writeFrame(type, payload);
    return true;
}

void TetheringSession::flushNow()
{
    if (m_socket)
        m_socket->flush();
}

void TetheringSession::close()
{
    // Does nothing if the session has already failed or is already closing; it emits no closed
    // signal.
    if (m_state == State::Done || m_closing)
        return;
    m_closing = true;
    m_handshakeTimer.stop();
    if (!m_socket || m_socket->state() == QAbstractSocket::UnconnectedState) {
        deleteLater();
        return;
    }
    m_socket->disconnectFromHost();
    // The disconnect may finish at once; otherwise deletion waits for the disconnected signal, for
    // at most 5 seconds.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        deleteLater();
    else
        QTimer::singleShot(5000, this, [this] { deleteLater(); }); // a peer that never lets go
}

void TetheringSession::fail(const QString &reason)
{
    // Runs only once; close also blocks it, because it sets m_closing.
    if (m_state == State::Done || m_closing)
        return;
    const bool wasAuthenticated = m_state == State::Authenticated;
    m_state = State::Done;
    m_handshakeTimer.stop();
    m_pake.reset();
    if (m_socket) {
        // Disconnecting before abort keeps abort's own signals from entering fail or deleteLater
        // again.
        m_socket->disconnect(this);
        m_socket->abort();
    }
    // Deletion is deferred, so receivers of closed can still use the object while they handle the
    // signal.
    deleteLater();
    emit closed(reason, wasAuthenticated);
}

void TetheringSession::onReadyRead()
{
    // Data behind the TLS handshake waits until the channel is up (onEncrypted).
    if (m_state == State::Done || m_state == State::Tls || m_closing)
        return;
    m_reader.append(m_socket->readAll());
    // Receivers of messageReceived, or the password callback, may delete this object; self shows
    // whether that has happened.
    QPointer<TetheringSession> self(this);
    wire::Frame frame;
    for (;;) {
        const auto status = m_reader.next(frame);
        if (status == wire::FrameReader::Status::NeedMore)
            return;
        if (status == wire::FrameReader::Status::Invalid) {
            fail(m_reader.error());
            return;
        }
        if (m_state == State::Authenticated) {
            switch (frame.type) {
            case wire::MessageType::Hello:
            case wire::MessageType::Share:
            case wire::MessageType::Confirm:
                fail(tr("a handshake message arrived after the handshake"));
                return;
            default:
                emit messageReceived(frame.type, frame.payload);
                // A receiver may end the session, or more, while it handles the message.
                if (!self || m_state != State::Authenticated || m_closing)
                    return;
                continue;
            }
        }
        // A false return means the handshake failed or TLS has started; either way the loop must
        // stop reading plain frames.
        if (!handleHandshake(frame))
            return;
    }
}

bool TetheringSession::takeHello(const wire::Frame &frame)
{
    // A first frame that is not a parseable Hello fails the pairing.
    const auto hello = frame.type == wire::MessageType::Hello ? wire::parseHello(frame.payload)
                                                              : std::nullopt;
    if (!hello) {
        fail(tr("the peer did not start the pairing"));
        return false;
    }
    if (hello->instanceId == m_local.instanceId) {
        fail(tr("a manager cannot pair with itself"));
        return false;
    }
    if (!m_expectedId.isEmpty() && hello->instanceId != m_expectedId) {
        fail(tr("another manager answered at that address"));
        return false;
    }
    if (!m_local.identity.isValid()) {
        fail(tr("this copy has no identity key"));
        return false;
    }
    m_remoteId = hello->instanceId;
    m_remoteNonce = hello->nonce;
    m_remoteText = hello->managerText;
    m_remoteKey = hello->publicKey;
    m_remoteName = hello->name;
    m_remoteHello = frame.payload;
    // Both hellos, as sent, go into the key: a name or key changed on the way breaks it.
    QByteArray helloes;
    // Ordered initiator first on both sides, so both compute the same bytes.
    appendLv(helloes, m_role == Role::Initiator ? localHello() : m_remoteHello);
    appendLv(helloes, m_role == Role::Initiator ? m_remoteHello : localHello());
    QPointer<TetheringSession> self(this);
    // The callback can run application code that ends the session, so the state is checked again
    // right after it.
    QByteArray password = (m_password ? m_password(remoteIdentifier()) : QString()).toUtf8();
    if (!self || m_state == State::Done)
        return false;
    // The instance identifiers and nonces are also given initiator first, so both sides feed CPace
    // the same inputs.
    if (m_role == Role::Initiator)
        m_pake = std::make_unique<CPace>(CPace::Role::Initiator, password, m_local.instanceId,
                                         m_remoteId, m_nonce, m_remoteNonce, helloes);
    else
        m_pake = std::make_unique<CPace>(CPace::Role::Responder, password, m_remoteId,
                                         m_local.instanceId, m_remoteNonce, m_nonce, helloes);
    // The UTF-8 copy of the password is wiped as soon as CPace holds it.
    sodium_memzero(password.data(), size_t(password.size()));
    m_localShare = m_pake->share();
    // An empty share means CPace could not produce one.
    if (m_localShare.isEmpty()) {
        fail(tr("the key exchange failed"));
        return false;
    }
    return true;
}

bool TetheringSession::handleHandshake(const wire::Frame &frame)
{
    using wire::MessageType;
    switch (m_state) {
    case State::AwaitHello:
        if (!takeHello(frame))
            return false;
        // The initiator's Hello arrived first, so only the responder answers here; the initiator
        // now waits for the responder's share.
        if (m_role == Role::Responder) {
            writeFrame(MessageType::Hello, localHello());
            writeFrame(MessageType::Share, m_localShare);
        }
        m_state = State::AwaitShare;
        return true;
    case State::AwaitShare: {
        const auto share = frame.type == MessageType::Share
            ? wire::parseFixed(frame.payload, wire::kShareSize) : std::nullopt;
        if (!share || !m_pake->receiveShare(*share)) {
            fail(tr("the key exchange failed"));
            return false;
        }
        m_remoteShare = *share;
        // The responder already sent its share; the initiator now sends its own and confirms
        // first.
        if (m_role == Role::Initiator) {
            writeFrame(MessageType::Share, m_localShare);
            writeFrame(MessageType::Confirm, confirmMessage());
        }
        m_state = State::AwaitConfirm;
        return true;
    }
    case State::AwaitConfirm: {
        const auto confirm = frame.type == MessageType::Confirm
            ? wire::parseFixed(frame.payload, wire::kConfirmMessageSize) : std::nullopt;
        // A wrong password shows up as a CPace confirmation mismatch before the signature is
        // checked.
        if (!confirm || !m_pake->checkPeerConfirmation(confirm->left(wire::kConfirmSize))) {
            fail(tr("the pairing password does not match"));
            return false;
        }
        const Role peer = m_role == Role::Initiator ? Role::Responder : Role::Initiator;
        // The signature must cover the transcript as the peer built it, labelled with the peer's
        // role.
        if (!PeerIdentity::verify(m_remoteKey, transcript(peer), confirm->mid(wire::kConfirmSize))) {
            fail(tr("the peer's identity key does not match its signature"));
            return false;
        }
        // TLS starts right after the confirmation; nothing may have been sent behind it.
        if (m_reader.buffered() != 0 || m_socket->bytesAvailable() != 0) {
            fail(tr("the peer sent data before the secure channel"));
            return false;
        }
        // The responder confirms only after checking the initiator, so a wrong password never gets
        // a confirmation from it.
        if (m_role == Role::Responder)
            writeFrame(MessageType::Confirm, confirmMessage());
        // The CPace key becomes the TLS pre-shared key, and the CPace state is dropped.
        m_psk = m_pake->tlsKey();
        m_pake.reset();
        startTls();
        return false; // nothing more to read until the channel is up
    }
    default:
        fail(tr("unexpected message during pairing"));
        return false;
    }
}

void TetheringSession::startTls()
{
    m_state = State::Tls;
    if (m_role == Role::Initiator)
        m_socket->startClientEncryption();
    else
        m_socket->startServerEncryption();
}

void TetheringSession::onEncrypted()
{
    if (m_state != State::Tls || m_closing)
        return;
    // Whatever was negotiated, only TLS 1.2 with kCipher is accepted.
    if (m_socket->sessionProtocol() != QSsl::TlsV1_2 || m_socket->sessionCipher().name() != kCipher) {
        fail(tr("the secure channel is not the expected one"));
        return;
    }
    // The pre-shared key is no longer needed once the channel is up, so it is wiped.
    sodium_memzero(m_psk.data(), size_t(m_psk.size()));
    m_psk.clear();
    m_handshakeTimer.stop();
    m_state = State::Authenticated;
    m_reader.setMaxPayload(m_local.maxFrame);
    QPointer<TetheringSession> self(this);
    emit authenticated();
    // Data that arrived during TLS was left unread by onReadyRead and is processed now, unless a
    // receiver of authenticated has ended the session.
    if (self && m_state == State::Authenticated && m_socket->bytesAvailable() > 0)
        onReadyRead();
}

} // namespace quillet::tethering
