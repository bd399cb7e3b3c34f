#pragma once
// One TCP session between two managers: the pairing handshake (CPace over the pairing
// password, key confirmation both ways, each side's identity key signing the transcript),
// then TLS 1.2 with the derived pre-shared key, then framed messages inside TLS. Nothing but the handshake passes before the session is
// authenticated, and a wrong password ends it on both sides before any data.
//
// A session ends once: closed() says why, after which it deletes itself. close() ends it
// from this side without that signal.

#include "peeridentity.h"
#include "tetheringwire.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QSslSocket;

namespace quillet::tethering {

class CPace;

// The printable identifier of a manager's instance id (a GUID-like text).
QString instanceIdentifier(QByteArrayView instanceId);

class TetheringSession : public QObject {
    Q_OBJECT
public:
    enum class Role { Initiator, Responder };
    struct Local {
        QByteArray instanceId;
        QString managerText;
        quint32 maxFrame = 0; // the cap on frames once authenticated
        PeerIdentity identity; // signs this side's part of the pairing
        QString name;          // the name announced with it
    };
    // The pairing password to use with the remote manager of the given identifier.
    using PasswordSource = std::function<QString(const QString &remoteIdentifier)>;

    static constexpr int kHandshakeTimeoutMs = 10000;

    TetheringSession(Role role, Local local, PasswordSource password, QObject *parent = nullptr);
    ~TetheringSession() override;

    // Initiator: connect and pair. With an expected instance id, a peer that answers with
    // another one is refused.
    void connectToPeer(const QHostAddress &address, quint16 port,
                       const QByteArray &expectedInstanceId = {});
    // Responder: take an accepted connection and wait for the initiator's hello.
    bool acceptDescriptor(qintptr socketDescriptor);

    Role role() const { return m_role; }
    bool isAuthenticated() const { return m_state == State::Authenticated; }
    QByteArray remoteInstanceId() const { return m_remoteId; }
    QString remoteIdentifier() const { return instanceIdentifier(m_remoteId); }
    QString remoteManagerText() const { return m_remoteText; }
    // The peer's identity key and announced name, proven by its signature once authenticated.
    QByteArray remotePublicKey() const { return m_remoteKey; }
    QString remoteName() const { return m_remoteName; }
    QHostAddress peerAddress() const { return m_peerAddress; }
    QSslSocket *socket() const { return m_socket.get(); }

    // Sends one message; only on an authenticated session.
    bool send(wire::MessageType type, QByteArrayView payload);
    // Hands what was written to the system at once (before the session is destroyed).
    void flushNow();
    // Ends the session from this side after what was written has gone out; no closed().
    void close();
    // Ends it at once as failed: closed(reason) follows.
    void fail(const QString &reason);

signals:
    void authenticated();
    void messageReceived(quillet::tethering::wire::MessageType type, const QByteArray &payload);
    void closed(const QString &reason, bool wasAuthenticated);

private:
    enum class State { Idle, Connecting, AwaitHello, AwaitShare, AwaitConfirm, Tls, Authenticated, Done };

    void setUpSocket();
    void onReadyRead();
    // One handshake frame; false when the session failed.
    bool handleHandshake(const wire::Frame &frame);
    bool takeHello(const wire::Frame &frame);
    void writeFrame(wire::MessageType type, QByteArrayView payload);
    QByteArray localHello();
    QString closedReason() const;
    // What each side signs: its role, both hellos and both shares.
    QByteArray transcript(Role signer) const;
    QByteArray confirmMessage() const;
    void startTls();
    void onEncrypted();

    Role m_role;
    Local m_local;
    PasswordSource m_password;
    State m_state = State::Idle;
    std::unique_ptr<QSslSocket> m_socket;
    wire::FrameReader m_reader;
    QByteArray m_nonce;
    QByteArray m_remoteId;
    QByteArray m_expectedId;
    QByteArray m_remoteNonce;
    QString m_remoteText;
    QByteArray m_remoteKey;
    QString m_remoteName;
    QByteArray m_localHello;  // the hello payloads as they went over the wire
    QByteArray m_remoteHello;
    QByteArray m_localShare;
    QByteArray m_remoteShare;
    QHostAddress m_peerAddress;
    std::unique_ptr<CPace> m_pake;
    QByteArray m_psk;
    QTimer m_handshakeTimer;
    bool m_closing = false;
};

} // namespace quillet::tethering
