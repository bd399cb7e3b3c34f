// The table file reader and writer on their own: what they reject and how a failing device
// is reported. (Round trips through ClientDataSet are in tst_clientdataset.)

#include "tablefile.h"
#include "tablefixtures.h"

#include <QBuffer>
#include <QImage>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

using namespace quillet;
using namespace quillet::tablefile;

namespace {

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
    t.rows.push_back({1, {1, QString("Ann"), QString("first"), 110, qlonglong(4278190080LL), true,
                          QDateTime(QDate(2024, 2, 29), QTime(13, 45, 10, 123)), QByteArray("\x00\x01", 2)}});
    t.rows.push_back({3, {3, QString("Bob"), QVariant(), QVariant(), QVariant(), false, QVariant(),
                          QByteArray()}});
    t.changes = {{1, ChangeKind::Modified}, {2, ChangeKind::Deleted}, {3, ChangeKind::Inserted}};
    return t;
}

// Accepts `limit` bytes, then refuses every write.
class FailingDevice : public QIODevice {
public:
    explicit FailingDevice(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    QByteArray data;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *p, qint64 n) override
    {
        const qint64 room = m_limit - data.size();
        if (room <= 0) {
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
    template <typename T> Builder &num(T v)
    {
        char buf[sizeof(T)];
        qToLittleEndian(v, buf);
        bytes.append(buf, sizeof(T));
        return *this;
    }
    Builder &header(quint16 version = FormatVersion, quint16 flags = 0)
    {
        return raw(QByteArrayView(Magic, 8)).num<quint16>(version).num<quint16>(flags);
    }
    Builder &column(QByteArray name, quint8 type, quint8 flags = 0, quint32 size = 0)
    {
        return num<quint16>(quint16(name.size())).raw(name).num<quint8>(type).num<quint8>(flags).num<quint32>(size);
    }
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
    b.header().num<quint32>(1).column("N", quint8(FieldType::Int32)).num<quint32>(nextAutoInc).num<quint32>(nextRowId);
    return b;
}

QByteArray pngBytes() { return quillettest::pngBytes(Qt::red); }

// The reader's verdict on bytes, from memory and from a device read in small pieces (which
// must agree); "<disagree>" when they do not.
QString verdict(const QByteArray &bytes)
{
    Table fromMemory;
    const QString memory = read(bytes, fromMemory);
    for (qsizetype chunk : {1, 5, 64}) {
        QByteArray copy = bytes;
        QBuffer device(&copy);
        device.open(QIODevice::ReadOnly);
        Table streamed;
        if (readChunked(device, streamed, chunk) != memory)
            return "<disagree>";
        if (memory.isEmpty() && toBytes(streamed) != toBytes(fromMemory))
            return "<disagree>";
    }
    return memory;
}

} // namespace

class TstTableFile : public QObject {
    Q_OBJECT
private slots:
    void writtenBytesReadBack();
    void failingDevice_data();
    void failingDevice();
    void everyPrefixIsRejected();
    void everyByteFlipIsRejected();
    void rejected_data();
    void rejected();
};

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

void TstTableFile::failingDevice_data()
{
    QTest::addColumn<qint64>("limit");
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
    QVERIFY(device.data.size() <= limit);

    FailingDevice roomy(1 << 20);
    QVERIFY(write(roomy, sampleTable(), &error));
    QCOMPARE(roomy.data, toBytes(sampleTable()));
}

void TstTableFile::everyPrefixIsRejected()
{
    const QByteArray bytes = toBytes(sampleTable());
    QCOMPARE(verdict(QByteArray()), QString("the file is empty"));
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
        for (uchar mask : {uchar(0x01), uchar(0x80), uchar(0xff)}) {
            QByteArray damaged = bytes;
            damaged[i] = char(uchar(damaged[i]) ^ mask);
            const QString v = verdict(damaged);
            QVERIFY2(!v.isEmpty() && v != "<disagree>", qPrintable(QString("byte %1 ^ %2: %3").arg(i).arg(mask).arg(v)));
        }
    }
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

    QTest::newRow("newer version") << Builder().header(2).finish()
                                   << "it was written by a newer version of Quillet (format 2)";
    QTest::newRow("version 0") << Builder().header(0).finish() << "the file is damaged (bad format version)";

    QByteArray badCrc = toBytes(sampleTable());
    badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 1);
    QTest::newRow("checksum") << badCrc << "the file is damaged (checksum mismatch)";

    // Counts far beyond the bytes present: refused before anything is allocated.
    QTest::newRow("huge column count") << Builder().header().num<quint32>(4000).finish() << truncated;
    QTest::newRow("too many columns") << Builder().header().num<quint32>(0xFFFFFFFF).finish()
                                      << "the file is damaged (too many columns)";
    QTest::newRow("huge row count") << oneIntColumn().num<quint32>(0xFFFFFFFF).finish() << truncated;
    QTest::newRow("huge text length")
        << Builder().header().num<quint32>(1).column("T", quint8(FieldType::String)).num<quint32>(1)
               .num<quint32>(10).num<quint32>(1).num<quint32>(1).num<quint8>(0).num<quint32>(0xFFFFFFF0)
               .finish()
        << truncated;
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
    QTest::newRow("same name twice")
        << Builder().header().num<quint32>(2).column("Name", 2).column("NAME", 3).finish()
        << "the file is damaged (two columns named NAME)";
    QTest::newRow("counter zero") << oneIntColumn(0).finish() << "the file is damaged (bad auto-increment counter)";
    QTest::newRow("row number not below counter")
        << oneIntColumn(1, 2).num<quint32>(1).num<quint32>(2).num<quint8>(1).finish()
        << "the file is damaged (bad row number)";
    QTest::newRow("row numbers repeated")
        << oneIntColumn().num<quint32>(2).num<quint32>(3).num<quint8>(1).num<quint32>(3).num<quint8>(1).finish()
        << "the file is damaged (bad row number)";
    QTest::newRow("stray Null bits")
        << oneIntColumn().num<quint32>(1).num<quint32>(1).num<quint8>(0x03).finish()
        << "the file is damaged (bad Null marks)";
    QTest::newRow("Boolean 2")
        << Builder().header().num<quint32>(1).column("B", quint8(FieldType::Boolean)).num<quint32>(1)
               .num<quint32>(10).num<quint32>(1).num<quint32>(1).num<quint8>(0).num<quint8>(2).num<quint32>(0)
               .finish()
        << "the file is damaged (bad Boolean value)";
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
    QTest::newRow("ID twice")
        << Builder().header().num<quint32>(1).column("ID", quint8(FieldType::AutoInc)).num<quint32>(9)
               .num<quint32>(10).num<quint32>(2).num<quint32>(1).num<quint8>(0).num<qint32>(5)
               .num<quint32>(2).num<quint8>(0).num<qint32>(5).num<quint32>(0).finish()
        << "the file is damaged (two records with the same auto-increment value)";
    QTest::newRow("change kind")
        << oneIntColumn().num<quint32>(0).num<quint32>(1).num<quint32>(1).num<quint8>(9).finish()
        << "the file is damaged (unknown kind of change)";
    QTest::newRow("modified row missing")
        << oneIntColumn().num<quint32>(0).num<quint32>(1).num<quint32>(1).num<quint8>(2).finish()
        << "the file is damaged (a change that does not match the records)";
    QTest::newRow("deleted row present")
        << oneIntColumn().num<quint32>(1).num<quint32>(1).num<quint8>(1).num<quint32>(1)
               .num<quint32>(1).num<quint8>(3).finish()
        << "the file is damaged (a change that does not match the records)";
    QTest::newRow("two changes of a row")
        << oneIntColumn().num<quint32>(0).num<quint32>(2).num<quint32>(4).num<quint8>(3)
               .num<quint32>(4).num<quint8>(3).finish()
        << "the file is damaged (two changes of one row)";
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

QTEST_MAIN(TstTableFile)
#include "tst_tablefile.moc"
