#pragma once
// The bytes of the tethering protocol (docs/sharing-protocol.md, "The network link"):
// discovery datagrams, session frames and the messages they carry. Encoders and strict
// parsers only; no sockets and no cryptography, so the parsers can be fuzzed on their own.
//
// Every parser checks every length against the bytes it was given and refuses anything
// left over, any unknown type or version, and text that is not valid UTF-8. Encoders cut
// a text that is longer than its field allows at a character boundary.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>

namespace quillet::tethering::wire {

// Discovery datagrams are version 1; session frames version 2 (pairing with identity keys,
// see Hello and Confirm). A version 1 frame is an older copy without identity keys.
inline constexpr quint8 kVersion = 1;
inline constexpr quint8 kFrameVersion = 2;
inline constexpr QByteArrayView kDatagramMagic("QLTD");
inline constexpr QByteArrayView kFrameMagic("QLTS");

inline constexpr qsizetype kInstanceIdSize = 16;
inline constexpr qsizetype kNonceSize = 32;
inline constexpr qsizetype kShareSize = 32;   // a ristretto255 element
inline constexpr qsizetype kConfirmSize = 32; // an HMAC-SHA-512-256 tag
inline constexpr qsizetype kPublicKeySize = 32; // an Ed25519 public key
inline constexpr qsizetype kSignatureSize = 64; // an Ed25519 signature
// A Confirm message: the tag, then the signature over the pairing transcript.
inline constexpr qsizetype kConfirmMessageSize = kConfirmSize + kSignatureSize;

inline constexpr qsizetype kMaxDatagramSize = 512;
inline constexpr qsizetype kFrameHeaderSize = 10; // magic, version, type, u32 length
// Frames before the session is authenticated are small; this is their cap.
inline constexpr quint32 kHandshakeFrameCap = 1024;

// Field limits in UTF-8 bytes.
inline constexpr qsizetype kMaxManagerText = 255;
inline constexpr qsizetype kMaxPeerName = 255;
inline constexpr qsizetype kMaxIdentifier = 64;
inline constexpr qsizetype kMaxGroup = 255;
inline constexpr qsizetype kMaxProfileText = 1024;
inline constexpr qsizetype kMaxDescription = 255;
inline constexpr quint16 kMaxProfiles = 64;

// ---- discovery (UDP) ----

enum class DatagramType : quint8 { Query = 1, Answer = 2 };

struct Datagram {
    DatagramType type = DatagramType::Query;
    QByteArray instanceId; // kInstanceIdSize bytes: the sending manager's copy
    quint32 round = 0;     // a query's round; an answer repeats the round it answers
    // Answers only:
    quint16 sessionPort = 0;
    QString managerText;
};

QByteArray encodeDatagram(const Datagram &d);
std::optional<Datagram> parseDatagram(QByteArrayView bytes);

// ---- session frames (TCP, then inside TLS) ----

enum class MessageType : quint8 {
    Hello = 0x01,
    Share = 0x02,
    Confirm = 0x03,
    Profiles = 0x10,
    Stream = 0x11,
    Ack = 0x12,
    Unpair = 0x13,
    Shutdown = 0x14,
};
bool isKnownMessageType(quint8 type);

struct Frame {
    MessageType type = MessageType::Hello;
    QByteArray payload;
};

QByteArray encodeFrame(MessageType type, QByteArrayView payload);

// Cuts a byte stream into frames. A frame whose header is wrong (magic, version, type) or
// whose length passes the cap makes the reader invalid for good: the stream cannot be
// resynchronised and the session must end.
class FrameReader {
public:
    enum class Status { NeedMore, Ready, Invalid };

    void setMaxPayload(quint32 cap) { m_cap = cap; }
    quint32 maxPayload() const { return m_cap; }
    void append(QByteArrayView bytes);
    // The next whole frame into `out`; Invalid once the stream is broken.
    Status next(Frame &out);
    qsizetype buffered() const { return m_buffer.size() - m_pos; }
    QString error() const { return m_error; }

private:
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    quint32 m_cap = kHandshakeFrameCap;
    QString m_error;
};

// ---- messages ----

struct Hello {
    QByteArray instanceId; // kInstanceIdSize
    QByteArray nonce;      // kNonceSize
    QString managerText;
    QByteArray publicKey;  // kPublicKeySize: the copy's identity key
    QString name;          // the name the copy's user goes by
};

struct ProfileEntry {
    QString identifier;
    QString group;
    QString text;
    bool operator==(const ProfileEntry &) const = default;
};

struct Profiles {
    quint32 maxFrame = 0; // the largest frame payload the sender accepts
    QList<ProfileEntry> profiles;
};

struct Stream {
    quint64 id = 0;
    QString senderProfile;
    QString targetProfile;
    QString description;
    QByteArray data;
};

// NotAccepted: the receiver's user has not accepted the sending copy (yet).
enum class AckStatus : quint8 { Delivered = 0, Refused = 1, NotAccepted = 2 };

struct Ack {
    quint64 id = 0;
    AckStatus status = AckStatus::Delivered;
};

// Bytes a Stream message adds to its data (for the frame cap).
qsizetype streamOverhead(const Stream &s);

QByteArray encodeHello(const Hello &m);
QByteArray encodeProfiles(const Profiles &m);
QByteArray encodeStream(const Stream &m);
QByteArray encodeAck(const Ack &m);

std::optional<Hello> parseHello(QByteArrayView payload);
// Share and Confirm carry exactly 32 bytes.
std::optional<QByteArray> parseFixed(QByteArrayView payload, qsizetype size);
std::optional<Profiles> parseProfiles(QByteArrayView payload);
std::optional<Stream> parseStream(QByteArrayView payload);
std::optional<Ack> parseAck(QByteArrayView payload);
// Unpair and Shutdown carry nothing.
bool parseEmpty(QByteArrayView payload);

// `text` as UTF-8, cut at a character boundary to at most `limit` bytes.
QByteArray utf8Limited(const QString &text, qsizetype limit);

} // namespace quillet::tethering::wire
