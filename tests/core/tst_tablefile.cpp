// The table file reader and writer on their own: what they reject and how a failing device
// is reported. (Round trips through ClientDataSet are in tst_clientdataset.)

#include "tablefile.h"
#include "tablefixtures.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

using namespace quillet;
using namespace quillet::tablefile;

namespace {

// Builds a small table with every column type; the counters are above the largest row id (3) and
// ID value (3), and the changes name rows 1 and 3, which are present, and row 2, which was deleted
// and is absent.
Table sampleTable()
{
    Table t;
    t.fields = {{"ID", FieldType::AutoInc, 0, false, true},
                {"Name", FieldType::String, 20, true},
                {"Note", FieldType::Memo},
                {"Port", FieldType::Int16},
                {"Colour", FieldType::Int64},
                {"Flag", FieldType::Boolean},
                {"When", FieldType::DateTime},
                {"Data", FieldType::Blob}};
    t.nextAutoInc = 4;
    t.nextRowId = 5;
    // The Int64 value needs more than 32 bits, the time has milliseconds, and the blob holds a
    // zero byte, kept by giving its length of 2.
    t.rows.push_back({1, {1, QString("Ann"), QString("first"), 110, qlonglong(4278190080LL), true,
                          QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 123)), QByteArray("\x00\x01", 2)}});
    // Row 3 is Null in the Memo, Int16, Int64 and DateTime columns; the blob is a valid but empty
    // QByteArray, so it is written as zero bytes, not as Null.
    t.rows.push_back({3, {3, QString("Bob"), QVariant(), QVariant(), QVariant(), false, QVariant(),
                          QByteArray()}});
    t.changes = {{1, ChangeKind::Modified}, {2, ChangeKind::Deleted}, {3, ChangeKind::Inserted}};
    return t;
}

// Accepts `limit` bytes, then refuses every write.
class FailingDevice : public QIODevice {
public:
    // The device opens itself for writing in the constructor, so the writer can use it straight
    // away.
    explicit FailingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    QByteArray data;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Takes as much as still fits and returns that count, then fails on the next call: with a
    // limit of 12 and a 20-byte write, 12 are taken and the next write returns -1.
    qint64 writeData(const char *p, qint64 n) override
    {
        const qint64 room = m_limit - data.size();
        if (room <= 0) {
            // The writer must pass this text on unchanged; failingDevice() compares it.
            setErrorString("No space left on device");
            return -1;
        }
        const qint64 take = std::min(room, n);
        data.append(p, take);
        return take;
    }

private:
    qint64 m_limit;
};

// Builds files by hand, for damage the writer never produces; finish() adds a valid checksum.
class Builder {
public:
    Builder &raw(QByteArrayView b)
    {
        bytes.append(b.data(), b.size());
        return *this;
    }
    // Writes a number little-endian, in as many bytes as its type, just as the format stores it.
    template <typename T> Builder &num(T v)
    {
        char buf[sizeof(T)];
        qToLittleEndian(v, buf);
        bytes.append(buf, sizeof(T));
        return *this;
    }
    // Magic is 8 bytes, followed by version and flags, so a header is 12 bytes long; the "header
    // only" limit uses that.
    Builder &header(quint16 version = FormatVersion, quint16 flags = 0)
    {
        return raw(QByteArrayView(Magic, 8)).num<quint16>(version).num<quint16>(flags);
    }
    // A column record is a 16-bit name length, the name, type and flag bytes, and a 32-bit size.
    Builder &column(QByteArray name, quint8 type, quint8 flags = 0, quint32 size = 0)
    {
        return num<quint16>(quint16(name.size())).raw(name).num<quint8>(type).num<quint8>(flags).num<quint32>(size);
    }
    // Because the checksum is valid, damaged test files pass the checksum test and reach the
    // content checks after it.
    QByteArray finish() const
    {
        QByteArray out = bytes;
        char crc[4];
        qToLittleEndian(checksum(out), crc);
        out.append(crc, 4);
        return out;
    }
    QByteArray bytes;
};

// One Int32 column "N", counters as given, then whatever `rest` adds.
Builder oneIntColumn(quint32 nextAutoInc = 1, quint32 nextRowId = 10)
{
    Builder b;
    // One column and both counters; the callers append the row count, rows, changes and finish().
    b.header().num<quint32>(1).column("N", quint8(FieldType::Int32)).num<quint32>(nextAutoInc).num<quint32>(nextRowId);
    return b;
}

// A red image from the fixtures gives a real file of a foreign format.
QByteArray pngBytes() { return quillettest::pngBytes(Qt::red); }

// The reader's verdict on bytes, from memory and from a device read in small pieces (which
// must agree); "<disagree>" when they do not.
QString verdict(const QByteArray &bytes)
{
    // Reads once from memory; every chunked read must return the same message.
    Table fromMemory;
    const QString memory = read(bytes, fromMemory);
    // Reading one byte at a time makes every field cross a chunk boundary.
    for (qsizetype chunk : {1, 5, 64}) {
        QByteArray copy = bytes;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        Table streamed;
        if (readChunked(device, streamed, chunk) != memory)
            return "<disagree>";
        // On success, both tables must serialize to the same bytes, and not just both succeed.
        if (memory.isEmpty() && toBytes(streamed) != toBytes(fromMemory))
            return "<disagree>";
    }
    return memory;
}

// The same table file built the plainest way, straight from the format description: value
// by value into one array, whole texts through Qt's UTF-8 encoder (stateless, as the format
// has always been written: a lone surrogate becomes U+FFFD, where toUtf8() would give '?'),
// zlib's CRC-32 over it all. The writer has to
// produce exactly these bytes, however it buffers, encodes and checksums.
QByteArray referenceBytes(const Table &t)
{
    QByteArray b;
    // sizeof v takes the width from the argument's type, so each call casts its value to pick the
    // field width.
    auto num = [&b](auto v) {
        char buf[sizeof v];
        qToLittleEndian(v, buf);
        b.append(buf, sizeof v);
    };
    // A byte array is written as a 32-bit length and then its contents.
    auto bytes = [&](const QByteArray &a) {
        num(quint32(a.size()));
        b.append(a);
    };
    b.append(Magic, sizeof Magic);
    // Format version 1 and header flags 0, fixed here.
    num(quint16(1));
    num(quint16(0));
    num(quint32(t.fields.size()));
    for (const FieldDef &f : t.fields) {
        const QByteArray name = f.name.toUtf8();
        num(quint16(name.size()));
        b.append(name);
        num(quint8(f.type));
        // Bit 1 marks a required column and bit 2 a read-only one.
        num(quint8((f.required ? 1 : 0) | (f.readOnly ? 2 : 0)));
        num(quint32(f.size));
    }
    num(t.nextAutoInc);
    num(t.nextRowId);
    num(quint32(t.rows.size()));
    const int columns = int(t.fields.size());
    for (const Row &row : t.rows) {
        num(row.rowId);
        // One Null bit per column, lowest bit first, rounded up to whole bytes: row 3 of
        // sampleTable is Null in columns 2, 3, 4 and 6, giving one byte of 0x5C.
        QByteArray marks((columns + 7) / 8, '\0');
        for (int c = 0; c < columns; ++c)
            if (!row.values[c].isValid())
                marks[c / 8] = char(marks[c / 8] | (1 << (c % 8)));
        b.append(marks);
        for (int c = 0; c < columns; ++c) {
            const QVariant &v = row.values[c];
            // A Null value is only its bit in the marks and adds no bytes.
            if (!v.isValid())
                continue;
            switch (t.fields[c].type) {
            case FieldType::AutoInc:
            // AutoInc values are written like Int32.
            case FieldType::Int32: num(qint32(v.toInt())); break;
            case FieldType::Int16: num(qint16(v.toInt())); break;
            case FieldType::Int64: num(qint64(v.toLongLong())); break;
            case FieldType::Boolean: num(quint8(v.toBool() ? 1 : 0)); break;
            case FieldType::String:
            case FieldType::Memo: {
                // A new stateless encoder for each value means no encoder state carries over from
                // one text to the next.
                QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
                bytes(utf8(v.toString()));
                break;
            }
            case FieldType::Blob: bytes(v.toByteArray()); break;
            case FieldType::DateTime: {
                // A date-time is stored in local time as a 64-bit Julian day and a 32-bit count of
                // milliseconds since midnight.
                const QDateTime local = v.toDateTime().toLocalTime();
                num(qint64(local.date().toJulianDay()));
                num(quint32(local.time().msecsSinceStartOfDay()));
                break;
            }
            }
        }
    }
    num(quint32(t.changes.size()));
    for (const Change &c : t.changes) {
        num(c.rowId);
        num(quint8(c.kind));
    }
    // zlib's CRC-32 of every byte before it, written little-endian as the last 4 bytes.
    num(quint32(crc32(0, reinterpret_cast<const Bytef *>(b.constData()), uInt(b.size()))));
    return b;
}

// Every column type with Null, empty and filled values; texts that are ASCII, accented,
// ASCII for 7 to 17 characters and then not, with surrogate pairs and lone surrogates;
// values larger than the writer's buffer; and enough pictures of about 40 KB (sizes not all
// multiples of 16) for several MiB.
Table everyKindOfValue()
{
    Table t = sampleTable();
    const QString accents = QString::fromUtf8("Zo\u00eb M\u00fcller-\u0141ukasiewicz \u65e5\u672c");
    const QString emoji = QString::fromUtf8("ok \xf0\x9f\x98\x80 \xf0\x9f\x8c\x8d!");
    QStringList texts = {QString(""), QString("a"), QString("Smith"), accents, emoji,
                         QString(QChar(0xD800)), QString("end ") + QChar(0xDC00), QString("x") + QChar(0xD83D) + "y",
                         QString(200000, QChar('w')) + QChar(0xE9), QString(300000, QChar('v'))};
    // For n from 7 to 17, one text of n letters followed by accents and one of n letters alone.
    for (int n = 7; n <= 17; ++n)
        texts << QString(n, QChar('a' + n)) + accents << QString(n, QChar('A' + n));
    // Fixed seed, so the blob and picture bytes are the same on every run.
    QByteArray bigBlob(600 * 1024, Qt::Uninitialized), picture(40 * 1024, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (char &c : bigBlob)
        c = char(gen.bounded(256));
    for (char &c : picture)
        c = char(gen.bounded(256));
    quint32 id = 10;
    const qint64 int64s[] = {0, -1, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // Values in a braced list are evaluated left to right, so the row id takes id and the ID
        // column takes id + 1; the Memo column takes the texts in reverse order; the blob is empty
        // for odd i, the big blob when i is a multiple of 6, and Null otherwise.
        Row r{id++, {int(id), texts[i], texts[texts.size() - 1 - i], int(i % 2 ? -32768 : 32767),
                     qlonglong(int64s[i % 4]), i % 3 == 0, QDateTime(QDate(1970, 1, 1).addDays(i * 997), QTime(23, 59, 59, 999)),
                     i % 2 ? QByteArray("") : (i % 3 ? QVariant() : QVariant(bigBlob))}};
        // Every fifth row is also Null in the Int16, Boolean and DateTime columns.
        if (i % 5 == 0)
            r.values[3] = r.values[5] = r.values[6] = QVariant();
        t.rows.push_back(std::move(r));
    }
    for (int i = 0; i < 150; ++i) // about 6 MiB: several buffers, several hand-overs to the disk
        t.rows.push_back({id++, {int(id), QString("Picture %1").arg(i), QVariant(), i, qlonglong(i), false,
                                 QVariant(), picture.left(i < 3 ? 4095 + i : 40 * 1024 - i % 17)}});
    t.nextRowId = id;
    // The last row has row id id - 1 and ID id, so these counters are each one above the largest.
    t.nextAutoInc = id + 1;
    t.changes.push_back({id - 1, ChangeKind::Inserted});
    return t;
}

} // namespace

class TstTableFile : public QObject {
    Q_OBJECT
private slots:
    void writtenBytesReadBack();
    void bytesMatchReference();
    void checksumMatchesZlib();
    void failingDevice_data();
    void failingDevice();
    void everyPrefixIsRejected();
    void everyByteFlipIsRejected();
    void rejected_data();
    void rejected();
};

// Every value, Null included, must come back with its validity and its value.
void TstTableFile::writtenBytesReadBack()
{
    const Table t = sampleTable();
    const QByteArray bytes = toBytes(t);
    Table back;
    QCOMPARE(read(bytes, back), QString());
    QCOMPARE(back.fields, t.fields);
    QCOMPARE(back.nextAutoInc, 4u);
    QCOMPARE(back.nextRowId, 5u);
    QCOMPARE(back.changes, t.changes);
    QCOMPARE(back.rows.size(), t.rows.size());
    for (size_t r = 0; r < t.rows.size(); ++r) {
        QCOMPARE(back.rows[r].rowId, t.rows[r].rowId);
        for (size_t c = 0; c < t.rows[r].values.size(); ++c) {
            const QVariant &want = t.rows[r].values[c], &got = back.rows[r].values[c];
            QCOMPARE(got.isValid(), want.isValid());
            QCOMPARE(got, want);
        }
    }
    // Written once more, the same bytes: nothing depends on the order of a hash or the clock.
    QCOMPARE(toBytes(back), bytes);
}

void TstTableFile::bytesMatchReference()
{
    // Pinned: the small table's bytes as every earlier version of the writer produced them.
    const QByteArray small = toBytes(sampleTable());
    // The writer must match the format built by hand, byte for byte.
    QCOMPARE(small, referenceBytes(sampleTable()));
    QCOMPARE(small.size(), qsizetype(222));
    QCOMPARE(checksum(small), 0x2144df1cu);

    const Table t = everyKindOfValue();
    const QByteArray want = referenceBytes(t);
    // The big table is over 6 MiB (6 << 20).
    QVERIFY(want.size() > 6 << 20);
    QCOMPARE(toBytes(t), want);

    // Through a file (the writer then also hands pages to the disk as it goes).
    QTemporaryDir dir;
    QSaveFile file(dir.filePath("t.cds"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    QVERIFY2(write(file, t, &error), qPrintable(error));
    // QSaveFile writes its content under the final name only on commit().
    QVERIFY(file.commit());
    QFile back(dir.filePath("t.cds"));
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), want);

    // Read back from memory, from the file and in pieces that split the pictures.
    Table fromMemory;
    QCOMPARE(read(want, fromMemory), QString());
    QCOMPARE(fromMemory.rows.size(), t.rows.size());
    QCOMPARE(toBytes(fromMemory), want);
    // readAll() left the file at its end, so it has to be moved back to the start before it is
    // read again.
    back.seek(0);
    Table fromFile;
    QCOMPARE(read(back, fromFile), QString());
    QCOMPARE(toBytes(fromFile), want);
    // Neither chunk size is a picture's length, so the pieces cut through values.
    for (qsizetype chunk : {4099, 50000}) {
        QByteArray copy = want;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        Table streamed;
        QCOMPARE(readChunked(device, streamed, chunk), QString());
        QCOMPARE(toBytes(streamed), want);
    }
    QByteArray damaged = want;
    // A single bit flipped in the middle of the file must be reported as a checksum mismatch, by
    // every reader.
    damaged[want.size() / 2] = char(damaged[want.size() / 2] ^ 0x10);
    QCOMPARE(verdict(damaged), QString("the file is damaged (checksum mismatch)"));
}

void TstTableFile::checksumMatchesZlib()
{
    // 3 MiB of random bytes from a fixed seed.
    QByteArray data(3 << 20, Qt::Uninitialized);
    QRandomGenerator gen(11);
    for (char &c : data)
        c = char(gen.bounded(256));
    const auto zlib = [&](qsizetype from, qsizetype n, quint32 crc) {
        return quint32(crc32_z(crc, reinterpret_cast<const Bytef *>(data.constData() + from), size_t(n)));
    };
    // Every length below 1100, at starts that are not aligned and from three starting CRCs, must
    // give zlib's result.
    for (qsizetype n = 0; n < 1100; ++n)
        for (qsizetype from : {0, 1, 3, 15})
            for (quint32 start : {0u, 0xffffffffu, 0x1234abcdu})
                QCOMPARE(checksum(QByteArrayView(data).sliced(from, n), start), zlib(from, n, start));
    for (qsizetype n : {qsizetype(1) << 20, (qsizetype(3) << 20) - 5})
        QCOMPARE(checksum(QByteArrayView(data).first(n)), zlib(0, n, 0));
    // In pieces, as the reader and the writer feed it.
    quint32 crc = 0;
    // The pieces grow 1, 4, 13, 40 and so on (step * 3 + 1), and the last one is cut to what is
    // left; carrying the CRC from piece to piece must equal one pass over all the data.
    for (qsizetype at = 0, step = 1; at < data.size(); at += step, step = step * 3 + 1)
        crc = checksum(QByteArrayView(data).sliced(at, std::min(step, data.size() - at)), crc);
    QCOMPARE(crc, zlib(0, data.size(), 0));
}

void TstTableFile::failingDevice_data()
{
    QTest::addColumn<qint64>("limit");
    // The limits stop the writer at the start, after the 12-byte header, before the checksum and
    // one byte before the end.
    const qint64 size = toBytes(sampleTable()).size();
    QTest::newRow("nothing accepted") << qint64(0);
    QTest::newRow("header only") << qint64(12);
    QTest::newRow("all but the checksum") << size - 4;
    QTest::newRow("all but one byte") << size - 1;
}

void TstTableFile::failingDevice()
{
    QFETCH(qint64, limit);
    FailingDevice device(limit);
    QString error;
    QVERIFY(!write(device, sampleTable(), &error));
    QCOMPARE(error, QString("No space left on device"));
    // The writer must not try to push more than the device accepted.
    QVERIFY(device.data.size() <= limit);

    FailingDevice roomy(1 << 20);
    // With room to spare, the same writer must produce exactly the bytes of toBytes().
    QVERIFY(write(roomy, sampleTable(), &error));
    QCOMPARE(roomy.data, toBytes(sampleTable()));
}

void TstTableFile::everyPrefixIsRejected()
{
    const QByteArray bytes = toBytes(sampleTable());
    QCOMPARE(verdict(QByteArray()), QString("the file is empty"));
    // Every cut of 1 to size - 1 bytes must be reported as truncated; the empty file has its own
    // message.
    for (qsizetype n = 1; n < bytes.size(); ++n) {
        const QString v = verdict(bytes.first(n));
        QVERIFY2(v == "the file is incomplete (truncated)", qPrintable(QString("prefix of %1 bytes: %2").arg(n).arg(v)));
    }
    QCOMPARE(verdict(bytes), QString());
}

void TstTableFile::everyByteFlipIsRejected()
{
    const QByteArray bytes = toBytes(sampleTable());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // Each byte is flipped in its lowest bit, its highest bit and all eight, and the file must
        // be refused each time, with both readers agreeing.
        for (uchar mask : {uchar(0x01), uchar(0x80), uchar(0xff)}) {
            QByteArray damaged = bytes;
            damaged[i] = char(uchar(damaged[i]) ^ mask);
            const QString v = verdict(damaged);
            QVERIFY2(!v.isEmpty() && v != "<disagree>", qPrintable(QString("byte %1 ^ %2: %3").arg(i).arg(mask).arg(v)));
        }
    }
    // A single byte after the end moves where the checksum is read, so the mismatch is reported.
    QByteArray longer = bytes;
    longer.append('\0');
    QCOMPARE(verdict(longer), QString("the file is damaged (checksum mismatch)"));
}

void TstTableFile::rejected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");

    const QString foreign = "it is not a Quillet table file";
    const QString truncated = "the file is incomplete (truncated)";
    QByteArray random(4096, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (char &c : random)
        c = char(gen.bounded(256));
    random[0] = 'x';
    QTest::newRow("random bytes") << random << foreign;
    QTest::newRow("PNG") << pngBytes() << foreign;
    QTest::newRow("text") << QByteArray("LastName,FirstName\nSmith,Ann\n") << foreign;
    QTest::newRow("empty") << QByteArray() << "the file is empty";

    // The reader quotes the version it does not know in its message.
    QTest::newRow("newer version") << Builder().header(2).finish()
                                   << "it was written by a newer version of Quillet (format 2)";
    QTest::newRow("version 0") << Builder().header(0).finish() << "the file is damaged (bad format version)";

    QByteArray badCrc = toBytes(sampleTable());
    // Only the last checksum byte is changed, so the contents are intact and only the checksum is
    // wrong.
    badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 1);
    QTest::newRow("checksum") << badCrc << "the file is damaged (checksum mismatch)";

    // Counts far beyond the bytes present: refused before anything is allocated.
    QTest::newRow("huge column count") << Builder().header().num<quint32>(4000).finish() << truncated;
    QTest::newRow("too many columns") << Builder().header().num<quint32>(0xFFFFFFFF).finish()
                                      << "the file is damaged (too many columns)";
    QTest::newRow("huge row count") << oneIntColumn().num<quint32>(0xFFFFFFFF).finish() << truncated;
    // One String column, counters 1 and 10, one row with id 1 and no Null marks, then a text
    // length of 0xFFFFFFF0 with no bytes behind it.
    QTest::newRow("huge text length")
        << Builder().header().num<quint32>(1).column("T", quint8(FieldType::String)).num<quint32>(1)
               .num<quint32>(10).num<quint32>(1).num<quint32>(1).num<quint8>(0).num<quint32>(0xFFFFFFF0)
               .finish()
        << truncated;
    // MaxChanges is still accepted as a count and fails only for lack of bytes, while 0xFFFFFFFF
    // below is refused as too many.
    QTest::newRow("huge change count")
        << oneIntColumn().num<quint32>(0).num<quint32>(MaxChanges).finish() << truncated;
    QTest::newRow("too many changes")
        << oneIntColumn().num<quint32>(0).num<quint32>(0xFFFFFFFF).finish()
        << "the file is damaged (too many pending changes)";

    // Sound checksum, unsound content.
    QTest::newRow("header flags") << Builder().header(1, 4).finish() << "the file is damaged (unknown header flags)";
    QTest::newRow("column type") << Builder().header().num<quint32>(1).column("X", 42).finish()
                                 << "the file is damaged (unknown column type 42)";
    QTest::newRow("column flags") << Builder().header().num<quint32>(1).column("X", 2, 0x80).finish()
                                  << "the file is damaged (unknown column flags)";
    QTest::newRow("nameless column") << Builder().header().num<quint32>(1).column("", 2).finish()
                                     << "the file is damaged (a column without a name)";
    // Column names clash without regard to case, and the message quotes the second spelling.
    QTest::newRow("same name twice")
        << Builder().header().num<quint32>(2).column("Name", 2).column("NAME", 3).finish()
        << "the file is damaged (two columns named NAME)";
    QTest::newRow("counter zero") << oneIntColumn(0).finish() << "the file is damaged (bad auto-increment counter)";
    // The counter is 2 and the single row has id 2 (its marks byte of 1 makes N Null), so a row id
    // must be below the counter.
    QTest::newRow("row number not below counter")
        << oneIntColumn(1, 2).num<quint32>(1).num<quint32>(2).num<quint8>(1).finish()
        << "the file is damaged (bad row number)";
    QTest::newRow("row numbers repeated")
        << oneIntColumn().num<quint32>(2).num<quint32>(3).num<quint8>(1).num<quint32>(3).num<quint8>(1).finish()
        << "the file is damaged (bad row number)";
    // With one column only bit 0 counts, so bit 1 of 0x03 is a stray mark.
    QTest::newRow("stray Null bits")
        << oneIntColumn().num<quint32>(1).num<quint32>(1).num<quint8>(0x03).finish()
        << "the file is damaged (bad Null marks)";
    QTest::newRow("Boolean 2")
        << Builder().header().num<quint32>(1).column("B", quint8(FieldType::Boolean)).num<quint32>(1)
               .num<quint32>(10).num<quint32>(1).num<quint32>(1).num<quint8>(0).num<quint8>(2).num<quint32>(0)
               .finish()
        << "the file is damaged (bad Boolean value)";
    // Julian day 1 << 60 is far outside the dates the reader accepts.
    QTest::newRow("date-time out of range")
        << Builder().header().num<quint32>(1).column("D", quint8(FieldType::DateTime)).num<quint32>(1)
               .num<quint32>(10).num<quint32>(1).num<quint32>(1).num<quint8>(0).num<qint64>(1LL << 60)
               .num<quint32>(0).num<quint32>(0).finish()
        << "the file is damaged (bad date-time value)";
    QTest::newRow("ID not below counter")
        << Builder().header().num<quint32>(1).column("ID", quint8(FieldType::AutoInc)).num<quint32>(2)
               .num<quint32>(10).num<quint32>(1).num<quint32>(1).num<quint8>(0).num<qint32>(2).num<quint32>(0)
               .finish()
        << "the file is damaged (bad auto-increment value)";
    // Counter 9, and two rows with ids 1 and 2 that both hold ID 5.
    QTest::newRow("ID twice")
        << Builder().header().num<quint32>(1).column("ID", quint8(FieldType::AutoInc)).num<quint32>(9)
               .num<quint32>(10).num<quint32>(2).num<quint32>(1).num<quint8>(0).num<qint32>(5)
               .num<quint32>(2).num<quint8>(0).num<qint32>(5).num<quint32>(0).finish()
        << "the file is damaged (two records with the same auto-increment value)";
    QTest::newRow("change kind")
        << oneIntColumn().num<quint32>(0).num<quint32>(1).num<quint32>(1).num<quint8>(9).finish()
        << "the file is damaged (unknown kind of change)";
    // A change of kind 2 names row 1, but there are no records at all.
    QTest::newRow("modified row missing")
        << oneIntColumn().num<quint32>(0).num<quint32>(1).num<quint32>(1).num<quint8>(2).finish()
        << "the file is damaged (a change that does not match the records)";
    // Row 1 is present, and a change of kind 3 for the same row does not match it.
    QTest::newRow("deleted row present")
        << oneIntColumn().num<quint32>(1).num<quint32>(1).num<quint8>(1).num<quint32>(1)
               .num<quint32>(1).num<quint8>(3).finish()
        << "the file is damaged (a change that does not match the records)";
    // Two changes of kind 3 name the same row, 4.
    QTest::newRow("two changes of a row")
        << oneIntColumn().num<quint32>(0).num<quint32>(2).num<quint32>(4).num<quint8>(3)
               .num<quint32>(4).num<quint8>(3).finish()
        << "the file is damaged (two changes of one row)";
    // No rows and no changes, then one more byte, 7, before the checksum.
    QTest::newRow("data after the changes")
        << oneIntColumn().num<quint32>(0).num<quint32>(0).num<quint8>(7).finish()
        << "the file is damaged (unexpected data after the records)";
}

void TstTableFile::rejected()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QCOMPARE(verdict(bytes), reason);
}

// Unlike the other tests, this one starts a full application object through QTEST_MAIN.
QTEST_MAIN(TstTableFile)
#include "tst_tablefile.moc"
