// libFuzzer entry for the table-file reader.
#include "tablefile.h"

#include <QBuffer>
#include <QtEndian>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace quillet::tablefile;

namespace {

[[noreturn]] void crash(const char *what, const QString &detail = {})
{
    std::fprintf(stderr, "%s %s\n", what, qPrintable(detail));
    std::abort();
}

// Reading from memory and reading from a device in small pieces must agree, and a file the
// reader accepts must survive being written and read again unchanged.
void readAndRewrite(QByteArrayView bytes)
{
    Table table;
    const QString verdict = read(bytes, table);

    QByteArray copy = bytes.toByteArray();
    QBuffer device(&copy);
    device.open(QIODevice::ReadOnly);
    Table streamed;
    // Small inputs in tiny pieces; large ones through the reader's own 1 MiB buffer, so
    // that values lie across its refills.
    const QString streamedVerdict = bytes.size() > (64 << 10)
        ? read(device, streamed)
        : readChunked(device, streamed, 1 + qsizetype(bytes.size() % 61));
    if (streamedVerdict != verdict)
        crash("memory and device readers disagree:", verdict + " / " + streamedVerdict);
    if (!verdict.isEmpty())
        return;
    if (toBytes(streamed) != toBytes(table))
        crash("memory and device readers read different tables");

    const QByteArray once = toBytes(table);
    Table again;
    const QString error = read(once, again);
    if (!error.isEmpty())
        crash("rewritten file rejected:", error);
    if (toBytes(again) != once)
        crash("rewritten file differs when written again");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    readAndRewrite(input);
    if (size >= 16) {
        // The same bytes with a matching checksum: past the checksum, into the parser.
        QByteArray fixed = input.toByteArray();
        qToLittleEndian(checksum(input.first(input.size() - 4)), fixed.data() + fixed.size() - 4);
        readAndRewrite(fixed);
    }
    return 0;
}
