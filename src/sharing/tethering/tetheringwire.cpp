/*
 * Turns discovery datagrams, session frames and the messages inside them into big-endian bytes and
 * back. The private Writer and Reader do the field layout. Each parser reads the fields in its
 * encoder's order through one Reader, whose first failure sticks, then checks once with finished()
 * that nothing failed and nothing is left over. FrameReader sits in front of the message parsers:
 * it buffers stream bytes, checks each 10-byte header against its cap and hands out whole frames,
 * whose payloads then go to the parser for their type.
 */
#include "tetheringwire.h"

#include <QtEndian>

namespace quillet::tethering::wire {

namespace {

// Appends big-endian numbers and length-prefixed texts.
class Writer {
public:
    void bytes(QByteArrayView b) { m_out.append(b.data(), b.size()); }
    void u8(quint8 v) { m_out.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToBigEndian(v, b);
        m_out.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        m_out.append(b, 4);
    }
    void u64(quint64 v)
    {
        char b[8];
        qToBigEndian(v, b);
        m_out.append(b, 8);
    }
    // u16 length, then the UTF-8 bytes (cut to `limit`).
    void text(const QString &s, qsizetype limit)
    {
        const QByteArray utf8 = utf8Limited(s, limit);
        // A u16 length holds every field limit used here; the largest is 1024 bytes.
        u16(quint16(utf8.size()));
        bytes(utf8);
    }
    // The bytes are moved out, so each encoder makes its own Writer and takes from it once.
    QByteArray take() { return std::move(m_out); }

private:
    QByteArray m_out;
};

// Reads the same; any read past the end, or a text over its limit or not valid UTF-8,
// clears ok() for good.
class Reader {
public:
    explicit Reader(QByteArrayView in) : m_in(in) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_pos == m_in.size(); }
    qsizetype remaining() const { return m_in.size() - m_pos; }

    QByteArrayView take(qsizetype n)
    {
        // Once one read fails, every later take fails too and returns an empty view. A parser can
        // therefore read all its fields and test ok() or finished() once, at the end.
        if (!m_ok || n < 0 || n > remaining()) {
            m_ok = false;
            return {};
        }
        const QByteArrayView v = m_in.sliced(m_pos, n);
        m_pos += n;
        return v;
    }
    quint8 u8()
    {
        const QByteArrayView v = take(1);
        // After a failed take the number reads return 0 and never touch bytes outside the input.
        return m_ok ? quint8(v[0]) : 0;
    }
    quint16 u16()
    {
        const QByteArrayView v = take(2);
        return m_ok ? qFromBigEndian<quint16>(v.data()) : 0;
    }
    quint32 u32()
    {
        const QByteArrayView v = take(4);
        return m_ok ? qFromBigEndian<quint32>(v.data()) : 0;
    }
    quint64 u64()
    {
        const QByteArrayView v = take(8);
        return m_ok ? qFromBigEndian<quint64>(v.data()) : 0;
    }
    QString text(qsizetype limit)
    {
        const quint16 n = u16();
        // The length is checked against the limit before the bytes are taken, so a text longer
        // than its field is refused even when all its bytes are present.
        if (!m_ok || n > limit) {
            m_ok = false;
            return {};
        }
        const QByteArrayView raw = take(n);
        if (!m_ok)
            return {};
        // A lone 0xFF byte decodes to U+FFFD, which re-encodes as EF BF BD, so the comparison
        // below fails.
        QString s = QString::fromUtf8(raw);
        // Invalid sequences come back as replacement characters and so do not round-trip.
        if (s.toUtf8() != raw) {
            m_ok = false;
            return {};
        }
        return s;
    }
    // Whole and nothing left over.
    bool finished() const { return m_ok && atEnd(); }

private:
    QByteArrayView m_in;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace

QByteArray utf8Limited(const QString &text, qsizetype limit)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= limit)
        return utf8;
    // "aé" is 61 C3 A9. With limit 2, the byte at index 2 (A9) is a continuation byte, so cut
    // moves back to 1 and the result is "a". utf8[cut] is in range because the text is longer than
    // limit.
    qsizetype cut = limit;
    while (cut > 0 && (quint8(utf8[cut]) & 0xC0) == 0x80)
        --cut; // never end inside a character
    utf8.truncate(cut);
    return utf8;
}

// ---- datagrams ----

QByteArray encodeDatagram(const Datagram &d)
{
    Writer w;
    w.bytes(kDatagramMagic);
    w.u8(kVersion);
    w.u8(quint8(d.type));
    // The instance id is cut or zero-padded to exactly 16 bytes, so the parser reads it as a fixed
    // field.
    w.bytes(d.instanceId.left(kInstanceIdSize).leftJustified(kInstanceIdSize, '\0'));
    w.u32(d.round);
    if (d.type == DatagramType::Answer) {
        w.u16(d.sessionPort);
        w.text(d.managerText, kMaxManagerText);
    }
    return w.take();
}

std::optional<Datagram> parseDatagram(QByteArrayView bytes)
{
    // Oversized datagrams are refused before any field is read.
    if (bytes.size() > kMaxDatagramSize)
        return std::nullopt;
    Reader r(bytes);
    // A datagram shorter than the magic fails this comparison, since the failed take returns an
    // empty view.
    if (r.take(kDatagramMagic.size()) != kDatagramMagic || r.u8() != kVersion)
        return std::nullopt;
    Datagram d;
    const quint8 type = r.u8();
    if (type != quint8(DatagramType::Query) && type != quint8(DatagramType::Answer))
        return std::nullopt;
    d.type = DatagramType(type);
    d.instanceId = r.take(kInstanceIdSize).toByteArray();
    d.round = r.u32();
    if (d.type == DatagramType::Answer) {
        d.sessionPort = r.u16();
        d.managerText = r.text(kMaxManagerText);
        // An answer must name a usable session port, so 0 is refused.
        if (d.sessionPort == 0)
            return std::nullopt;
    }
    // A query that carries answer fields, or any datagram with a trailing byte, fails here.
    if (!r.finished())
        return std::nullopt;
    return d;
}

// ---- frames ----

bool isKnownMessageType(quint8 type)
{
    // Values that are not listed fall out of the switch and give false. The cast is defined
    // because the enum's underlying type is quint8.
    switch (MessageType(type)) {
    case MessageType::Hello:
    case MessageType::Share:
    case MessageType::Confirm:
    case MessageType::Profiles:
    case MessageType::Stream:
    case MessageType::Ack:
    case MessageType::Unpair:
    case MessageType::Shutdown:
        return true;
    }
    return false;
}

QByteArray encodeFrame(MessageType type, QByteArrayView payload)
{
    Writer w;
    w.bytes(kFrameMagic);
    w.u8(kFrameVersion);
    w.u8(quint8(type));
    // The header is 4 magic + 1 version + 1 type + 4 length = 10 bytes, which is kFrameHeaderSize.
    // No cap is applied when encoding.
    w.u32(quint32(payload.size()));
    w.bytes(payload);
    return w.take();
}

void FrameReader::append(QByteArrayView bytes)
{
    // Consumed bytes are dropped only once they make up at least half the buffer. This keeps the
    // buffer from growing without end without shifting it on every append. With 1000 bytes held
    // and m_pos at 600, the first 600 bytes go and m_pos returns to 0.
    if (m_pos > 0 && m_pos >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
}

FrameReader::Status FrameReader::next(Frame &out)
{
    // Once an error is set it stays, so every later call reports Invalid.
    if (!m_error.isEmpty())
        return Status::Invalid;
    if (buffered() < kFrameHeaderSize)
        return Status::NeedMore;
    // The header is checked before its payload arrives, so a length above the cap ends the stream
    // after ten bytes instead of waiting for the payload.
    Reader r(QByteArrayView(m_buffer).sliced(m_pos, kFrameHeaderSize));
    const QByteArrayView magic = r.take(kFrameMagic.size());
    const quint8 version = r.u8();
    const quint8 type = r.u8();
    const quint32 length = r.u32();
    if (magic != kFrameMagic)
        m_error = QStringLiteral("not a tethering frame");
    else if (version == 1)
        m_error = QStringLiteral("the peer is an older version of the program, without identity keys: "
                                 "update it to pair");
    else if (version != kFrameVersion)
        m_error = QStringLiteral("unsupported protocol version %1").arg(version);
    else if (!isKnownMessageType(type))
        m_error = QStringLiteral("unknown message type %1").arg(type);
    else if (length > m_cap)
        m_error = QStringLiteral("frame of %1 bytes exceeds the limit of %2").arg(length).arg(m_cap);
    if (!m_error.isEmpty())
        return Status::Invalid;
    // A frame with length 5 needs 15 bytes buffered from m_pos before it is Ready.
    if (buffered() - kFrameHeaderSize < qsizetype(length))
        return Status::NeedMore;
    out.type = MessageType(type);
    out.payload = m_buffer.sliced(m_pos + kFrameHeaderSize, length);
    m_pos += kFrameHeaderSize + length;
    // When everything has been consumed the buffer is emptied outright, so append seldom has to
    // shift bytes.
    if (m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    }
    return Status::Ready;
}

// ---- messages ----

QByteArray encodeHello(const Hello &m)
{
    Writer w;
    // Fixed fields are cut or zero-padded to their sizes, so the parser can take them without
    // length prefixes.
    w.bytes(m.instanceId.left(kInstanceIdSize).leftJustified(kInstanceIdSize, '\0'));
    w.bytes(m.nonce.left(kNonceSize).leftJustified(kNonceSize, '\0'));
    w.text(m.managerText, kMaxManagerText);
    w.bytes(m.publicKey.left(kPublicKeySize).leftJustified(kPublicKeySize, '\0'));
    w.text(m.name, kMaxPeerName);
    return w.take();
}

std::optional<Hello> parseHello(QByteArrayView payload)
{
    Reader r(payload);
    Hello m;
    m.instanceId = r.take(kInstanceIdSize).toByteArray();
    m.nonce = r.take(kNonceSize).toByteArray();
    m.managerText = r.text(kMaxManagerText);
    m.publicKey = r.take(kPublicKeySize).toByteArray();
    m.name = r.text(kMaxPeerName);
    // A payload is accepted only at exactly 16 + 32 + 2 + manager text + 32 + 2 + name bytes.
    if (!r.finished())
        return std::nullopt;
    return m;
}

std::optional<QByteArray> parseFixed(QByteArrayView payload, qsizetype size)
{
    // The size comes from the caller, and the check is exact: any shorter or longer payload is
    // refused.
    if (payload.size() != size)
        return std::nullopt;
    return payload.toByteArray();
}

bool parseEmpty(QByteArrayView payload)
{
    return payload.isEmpty();
}

QByteArray encodeProfiles(const Profiles &m)
{
    Writer w;
    w.u32(m.maxFrame);
    // Only the first 64 entries are written, and the count field says so, so the receiver's count
    // check accepts what this side sends.
    const qsizetype count = qMin<qsizetype>(m.profiles.size(), kMaxProfiles);
    w.u16(quint16(count));
    for (qsizetype i = 0; i < count; ++i) {
        const ProfileEntry &p = m.profiles[i];
        w.text(p.identifier, kMaxIdentifier);
        w.text(p.group, kMaxGroup);
        w.text(p.text, kMaxProfileText);
    }
    return w.take();
}

std::optional<Profiles> parseProfiles(QByteArrayView payload)
{
    Reader r(payload);
    Profiles m;
    m.maxFrame = r.u32();
    const quint16 count = r.u16();
    // The count is checked before the loop, so no more than 64 entries are ever read.
    if (!r.ok() || count > kMaxProfiles)
        return std::nullopt;
    for (quint16 i = 0; i < count && r.ok(); ++i) {
        ProfileEntry p;
        p.identifier = r.text(kMaxIdentifier);
        p.group = r.text(kMaxGroup);
        p.text = r.text(kMaxProfileText);
        // One entry with an empty identifier refuses the whole message.
        if (p.identifier.isEmpty())
            return std::nullopt;
        m.profiles.append(p);
    }
    if (!r.finished())
        return std::nullopt;
    return m;
}

qsizetype streamOverhead(const Stream &s)
{
    // Follows encodeStream's layout without the data: a u64 id, three u16-prefixed texts cut as
    // the encoder cuts them, and the u32 data length. With sender "a", target "b" and description
    // "x", that is 8+2+1+2+1+2+1+4 = 21 bytes.
    return 8 + 2 + utf8Limited(s.senderProfile, kMaxIdentifier).size() + 2
        + utf8Limited(s.targetProfile, kMaxIdentifier).size() + 2
        + utf8Limited(s.description, kMaxDescription).size() + 4;
}

QByteArray encodeStream(const Stream &m)
{
    Writer w;
    w.u64(m.id);
    w.text(m.senderProfile, kMaxIdentifier);
    w.text(m.targetProfile, kMaxIdentifier);
    w.text(m.description, kMaxDescription);
    w.u32(quint32(m.data.size()));
    w.bytes(m.data);
    return w.take();
}

std::optional<Stream> parseStream(QByteArrayView payload)
{
    Reader r(payload);
    Stream m;
    m.id = r.u64();
    m.senderProfile = r.text(kMaxIdentifier);
    m.targetProfile = r.text(kMaxIdentifier);
    m.description = r.text(kMaxDescription);
    const quint32 size = r.u32();
    // The data length must equal exactly what remains, so the data is the last field and nothing
    // follows it.
    if (!r.ok() || qsizetype(size) != r.remaining())
        return std::nullopt;
    m.data = r.take(size).toByteArray();
    // An id of 0 or any empty text refuses the message.
    if (!r.finished() || m.id == 0 || m.senderProfile.isEmpty() || m.targetProfile.isEmpty()
        || m.description.isEmpty())
        return std::nullopt;
    return m;
}

QByteArray encodeAck(const Ack &m)
{
    Writer w;
    w.u64(m.id);
    w.u8(quint8(m.status));
    return w.take();
}

std::optional<Ack> parseAck(QByteArrayView payload)
{
    Reader r(payload);
    Ack m;
    m.id = r.u64();
    const quint8 status = r.u8();
    // An Ack is exactly 9 bytes. A status above NotAccepted (2) or an id of 0 is refused.
    if (!r.finished() || m.id == 0
        || status > quint8(AckStatus::NotAccepted))
        return std::nullopt;
    m.status = AckStatus(status);
    return m;
}

} // namespace quillet::tethering::wire
