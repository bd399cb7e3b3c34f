// Writes a few sound datagrams and frame sequences into the folder given as argument: the
// frame fuzzer's seeds.
#include "seedfolder.h"
#include "tetheringwire.h"

using namespace quillet::tethering;
using seeds::save;

int main(int argc, char **argv)
{
    // seeds::folder has already printed the usage line when it returns empty, so exit code 2 means
    // wrong arguments and exit code 1 means a file could not be written.
    const QString dir = seeds::folder(argc, argv);
    if (dir.isEmpty())
        return 2;
    // One id of kInstanceIdSize bytes is shared by both datagrams and the Hello, so the seeds
    // agree on who is speaking.
    const QByteArray id(wire::kInstanceIdSize, '\x11');
    // Three frames are joined into one byte stream, so a single seed makes the frame reader cut
    // several frames in a row.
    const QByteArray handshake = wire::encodeFrame(wire::MessageType::Hello,
                                                   wire::encodeHello({id, QByteArray(32, 'n'), "Quillet1"}))
        + wire::encodeFrame(wire::MessageType::Share, QByteArray(32, 's'))
        + wire::encodeFrame(wire::MessageType::Confirm, QByteArray(32, 'c'));
    // Covers the other message types, ending with Unpair and Shutdown, whose payloads are empty.
    const QByteArray session =
        wire::encodeFrame(wire::MessageType::Profiles,
                          wire::encodeProfiles({1u << 20, {{"p1", "a", "Quillet2:Office 37"}, {"p2", "a", "Quillet2:5"}}}))
        + wire::encodeFrame(wire::MessageType::Stream,
                            wire::encodeStream({1, "p1", "p9", "Addr", QByteArray("QCDS table bytes")}))
        + wire::encodeFrame(wire::MessageType::Ack, wire::encodeAck({1, wire::AckStatus::Delivered}))
        + wire::encodeFrame(wire::MessageType::Unpair, {})
        + wire::encodeFrame(wire::MessageType::Shutdown, {});
    // The && chain stops at the first failed save, so later seeds are not written and main returns
    // 1. The "stream" seed is a bare Stream payload, not a frame, because the fuzzer also parses
    // the whole input as the payload of every type.
    const bool ok = save(dir, "query", wire::encodeDatagram({wire::DatagramType::Query, id, 7, 0, {}}))
        && save(dir, "answer", wire::encodeDatagram({wire::DatagramType::Answer, id, 7, 52121, "Quillet1"}))
        && save(dir, "handshake", handshake) && save(dir, "session", session)
        && save(dir, "stream", wire::encodeStream({2, "p1", "p9", "EMail", QByteArray("\xEF\xBB\xBF|##|\n")}))
        // A transfer file of more than a megabyte, as one frame.
        && save(dir, "large-stream",
                wire::encodeFrame(wire::MessageType::Stream,
                                  wire::encodeStream({3, "p1", "p9", "Addr", QByteArray(1100 * 1024, '\x5a')})));
    return ok ? 0 : 1;
}
