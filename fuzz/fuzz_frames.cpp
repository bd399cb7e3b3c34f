// libFuzzer entry for the tethering link's parsers: discovery datagrams, the frame reader
// and every message payload. Whatever a parser accepts must encode back to the same bytes,
// and the frame reader must cut the same frames however the bytes arrive.
#include "tetheringwire.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quillet::tethering;

namespace {

[[noreturn]] void crash(const char *what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void checkPayload(wire::MessageType type, QByteArrayView payload)
{
    switch (type) {
    case wire::MessageType::Hello:
        if (const auto m = wire::parseHello(payload); m && wire::encodeHello(*m) != payload)
            crash("hello does not encode back");
        break;
    case wire::MessageType::Share:
    case wire::MessageType::Confirm:
        if (const auto m = wire::parseFixed(payload, wire::kShareSize); m && *m != payload)
            crash("fixed payload changed");
        break;
    case wire::MessageType::Profiles:
        if (const auto m = wire::parseProfiles(payload); m && wire::encodeProfiles(*m) != payload)
            crash("profiles do not encode back");
        break;
    case wire::MessageType::Stream:
        if (const auto m = wire::parseStream(payload)) {
            if (wire::encodeStream(*m) != payload)
                crash("stream does not encode back");
            if (wire::streamOverhead(*m) + m->data.size() != payload.size())
                crash("stream overhead wrong");
        }
        break;
    case wire::MessageType::Ack:
        if (const auto m = wire::parseAck(payload); m && wire::encodeAck(*m) != payload)
            crash("ack does not encode back");
        break;
    case wire::MessageType::Unpair:
    case wire::MessageType::Shutdown:
        if (wire::parseEmpty(payload) != payload.isEmpty())
            crash("empty message");
        break;
    }
}

// All frames the reader cuts from `bytes` fed in pieces of `chunk`, and how it ended.
QList<wire::Frame> cut(QByteArrayView bytes, qsizetype chunk, quint32 cap, wire::FrameReader::Status &end)
{
    wire::FrameReader reader;
    reader.setMaxPayload(cap);
    QList<wire::Frame> frames;
    end = wire::FrameReader::Status::NeedMore;
    for (qsizetype pos = 0; pos < bytes.size() && end != wire::FrameReader::Status::Invalid; pos += chunk) {
        reader.append(bytes.sliced(pos, qMin(chunk, bytes.size() - pos)));
        wire::Frame f;
        while ((end = reader.next(f)) == wire::FrameReader::Status::Ready)
            frames.append(f);
    }
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    if (const auto d = wire::parseDatagram(input); d && wire::encodeDatagram(*d) != input)
        crash("datagram does not encode back");

    // The whole input as the payload of every message type.
    for (quint8 t = 0; t < 0x20; ++t)
        if (wire::isKnownMessageType(t))
            checkPayload(wire::MessageType(t), input);

    // The input as a byte stream: whole, and in pieces of a size taken from it.
    // Caps from 64 bytes to 2 MiB: large inputs reach frames of a megabyte and more.
    const quint32 cap = size > 0 ? 64u << (data[0] % 16) : 64u;
    wire::FrameReader::Status wholeEnd, piecesEnd;
    const QList<wire::Frame> whole = cut(input, qMax<qsizetype>(1, input.size()), cap, wholeEnd);
    const qsizetype piece = size > (64 << 10) ? 1 + qsizetype(size % 65521) : 1 + qsizetype(size % 13);
    const QList<wire::Frame> pieces = cut(input, piece, cap, piecesEnd);
    if (whole.size() != pieces.size() || wholeEnd != piecesEnd)
        crash("frames depend on how the bytes arrive");
    QByteArray again;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (whole[i].type != pieces[i].type || whole[i].payload != pieces[i].payload)
            crash("frames differ");
        if (whole[i].payload.size() > qsizetype(cap))
            crash("frame over the cap");
        checkPayload(whole[i].type, whole[i].payload);
        again += wire::encodeFrame(whole[i].type, whole[i].payload);
    }
    if (!input.startsWith(again))
        crash("frames do not encode back");
    return 0;
}
