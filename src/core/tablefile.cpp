#include "tablefile.h"

#include <QDateTime>
#include <QFileDevice>
#include <QBuffer>
#include <QIODevice>
#include <QStringEncoder>
#include <QtEndian>

#include <zlib.h>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

#if (defined(__x86_64__) && defined(__GNUC__)) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace quillet::tablefile {

namespace {

constexpr quint8 FlagRequired = 0x01;
constexpr quint8 FlagReadOnly = 0x02;
constexpr quint8 KnownFieldFlags = FlagRequired | FlagReadOnly;

constexpr qsizetype FixedHeaderSize = 8 + 2 + 2;
constexpr qsizetype MinColumnSize = 2 + 1 + 1 + 4;
constexpr qsizetype ChangeSize = 4 + 1;
constexpr qint64 MsPerDay = 86400000;

qint64 minJulianDay() { return QDate(1, 1, 1).toJulianDay(); }
qint64 maxJulianDay() { return QDate(9999, 12, 31).toJulianDay(); }

bool validType(quint8 t) { return t >= quint8(FieldType::AutoInc) && t <= quint8(FieldType::DateTime); }

// ---- writer ----------------------------------------------------------------------------

// !v.isValid() and v.typeId(), without a call into Qt per value.
inline bool isNull(const QVariant &v) { return v.data_ptr().typeInterface() == nullptr; }
inline int typeOf(const QVariant &v) { return v.data_ptr().type().id(); }

// Copies the leading ASCII characters of text to dst (one byte each); returns how many.
qsizetype copyAscii(QStringView text, uchar *dst)
{
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(qint16(0xff80));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, high), _mm_setzero_si128())) != 0xffff)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(dst + i), _mm_packus_epi16(v, v));
    }
#endif
    for (; i < n && src[i] < 0x80; ++i)
        dst[i] = uchar(src[i]);
    return i;
}

// Values at least this large (pictures) are checksummed while they are copied, by the
// writer into its buffer and by the reader out of its buffer: their bytes are read once.
constexpr qsizetype CopyWithChecksum = 4096;
quint32 checksumCopy(const char *src, char *dst, qsizetype n, quint32 crc);

// The writer's buffer, kept for the next table written on this thread: a fresh 1 MiB costs
// a page fault per 4 KiB on every save.
QByteArray &spareBuffer()
{
    thread_local QByteArray spare;
    return spare;
}

// Buffers output in large chunks, keeps the running checksum and remembers the first
// failure (everything after it is skipped).
class Sink {
public:
    explicit Sink(QIODevice &device) : m_device(device), m_buf(std::exchange(spareBuffer(), QByteArray()))
    {
        if (m_buf.size() != Capacity)
            m_buf = QByteArray(Capacity, Qt::Uninitialized);
#ifdef Q_OS_LINUX
        // A file on disk: its pages are handed to the disk every few MiB while the rest is
        // still being encoded, so the sync that ends a save has little left to wait for.
        if (auto *file = qobject_cast<QFileDevice *>(&device)) {
            m_fd = file->handle();
            m_start = file->pos();
        }
#endif
    }

    ~Sink() { spareBuffer() = std::move(m_buf); }
    Sink(const Sink &) = delete;
    Sink &operator=(const Sink &) = delete;

    bool failed() const { return m_failed; }
    QString error() const { return m_error; }

    char *reserve(qsizetype n)
    {
        if (m_pos + n > Capacity)
            flush();
        return m_buf.data() + m_pos;
    }
    void commit(char *end) { m_pos = end - m_buf.data(); }

    template <typename T> void put(T value)
    {
        char *p = reserve(sizeof(T));
        qToLittleEndian(value, p);
        m_pos += sizeof(T);
    }
    void putRaw(const char *data, qsizetype n)
    {
        if (n == 0)
            return; // an empty value may come with no data pointer at all
        if (n > Capacity / 2) {
            flush();
            m_crc = checksum(QByteArrayView(data, n), m_crc);
            send(data, n);
            return;
        }
        char *p = reserve(n);
        if (n >= CopyWithChecksum) {
            m_crc = checksum(QByteArrayView(m_buf.constData() + m_summed, m_pos - m_summed), m_crc);
            m_crc = checksumCopy(data, p, n, m_crc);
            m_summed = m_pos + n;
        } else {
            std::memcpy(p, data, size_t(n));
        }
        m_pos += n;
    }
    void putBytes(QByteArrayView bytes)
    {
        put<quint32>(quint32(bytes.size()));
        putRaw(bytes.data(), bytes.size());
    }
    // u32 byte length, then the text as UTF-8, encoded straight into the buffer.
    void putText(QStringView text)
    {
        const qsizetype room = m_encoder.requiredSpace(text.size());
        if (room > Capacity / 2) {
            const QByteArray utf8 = text.toUtf8();
            putBytes(utf8);
            return;
        }
        char *start = reserve(4 + room);
        // Most text is ASCII: copied here, the rest from the first other character on goes
        // through Qt's encoder. (UTF-8 encodes each character on its own, so the split gives
        // the same bytes as encoding the whole text there.)
        const qsizetype ascii = copyAscii(text, reinterpret_cast<uchar *>(start + 4));
        char *end = start + 4 + ascii;
        if (ascii < text.size())
            end = m_encoder.appendToBuffer(end, text.sliced(ascii));
        qToLittleEndian(quint32(end - start - 4), start);
        commit(end);
    }
    void putTrailer()
    {
        flush();
        char crc[4];
        qToLittleEndian(m_crc, crc);
        send(crc, 4);
    }
    void flush()
    {
        m_crc = checksum(QByteArrayView(m_buf.constData() + m_summed, m_pos - m_summed), m_crc);
        if (m_pos > 0)
            send(m_buf.constData(), m_pos);
        m_pos = m_summed = 0;
    }

private:
    static constexpr qsizetype Capacity = 1 << 20;

    void send(const char *data, qsizetype n)
    {
        if (m_failed)
            return;
        qsizetype done = 0;
        while (done < n) {
            const qint64 w = m_device.write(data + done, n - done);
            if (w <= 0) {
                m_failed = true;
                const QString reason = m_device.errorString();
                m_error = reason.isEmpty() || reason == QLatin1String("Unknown error")
                              ? QStringLiteral("the device refused the data")
                              : reason;
                return;
            }
            done += qsizetype(w);
        }
        m_written += n;
#ifdef Q_OS_LINUX
        // Only starts the write-out (it neither waits for it nor replaces the final sync);
        // a file system that cannot do it just leaves it to that sync.
        if (m_fd >= 0 && m_written - m_handedOver >= WritebackStep) {
            ::sync_file_range(m_fd, m_start + m_handedOver, m_written - m_handedOver, SYNC_FILE_RANGE_WRITE);
            m_handedOver = m_written;
        }
#endif
    }

    static constexpr qint64 WritebackStep = 4 << 20;

    QIODevice &m_device;
    int m_fd = -1;           // the file's descriptor, when it is one (Linux)
    qint64 m_start = 0;      // its position when the table started
    qint64 m_handedOver = 0; // bytes whose write-out has been started
    QByteArray m_buf;
    qsizetype m_pos = 0;
    qsizetype m_summed = 0; // the buffer's bytes before this are in m_crc
    quint32 m_crc = 0;
    qint64 m_written = 0;
    bool m_failed = false;
    QString m_error;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

template <typename T> T intOf(const QVariant &v)
{
    switch (typeOf(v)) {
    case QMetaType::Int: return T(*static_cast<const int *>(v.constData()));
    case QMetaType::LongLong: return T(*static_cast<const qlonglong *>(v.constData()));
    default: return T(v.toLongLong());
    }
}

void putValue(Sink &out, FieldType type, const QVariant &v)
{
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Int32: out.put<qint32>(intOf<qint32>(v)); break;
    case FieldType::Int16: out.put<qint16>(intOf<qint16>(v)); break;
    case FieldType::Int64: out.put<qint64>(intOf<qint64>(v)); break;
    case FieldType::Boolean: out.put<quint8>(v.toBool() ? 1 : 0); break;
    case FieldType::String:
    case FieldType::Memo:
        if (typeOf(v) == QMetaType::QString)
            out.putText(*static_cast<const QString *>(v.constData()));
        else
            out.putText(v.toString());
        break;
    case FieldType::Blob:
        if (typeOf(v) == QMetaType::QByteArray)
            out.putBytes(*static_cast<const QByteArray *>(v.constData()));
        else
            out.putBytes(v.toByteArray());
        break;
    case FieldType::DateTime: {
        const QDateTime local = v.toDateTime().toLocalTime();
        out.put<qint64>(local.date().toJulianDay());
        out.put<quint32>(quint32(local.time().msecsSinceStartOfDay()));
        break;
    }
    }
}

// ---- reader ----------------------------------------------------------------------------

enum class Outcome { Ok, Truncated, Damaged };

// Reads from memory or, through a reused buffer, from a device. Every byte consumed goes into
// the running checksum. A failure is kept in `outcome`; later reads then do nothing.
class Parser {
public:
    explicit Parser(QByteArrayView bytes)
        : m_p(reinterpret_cast<const uchar *>(bytes.data())), m_end(m_p + bytes.size()), m_crcFrom(m_p)
    {
    }
    explicit Parser(QIODevice &device, qsizetype chunk = Chunk)
        : m_device(&device), m_buffer(std::max<qsizetype>(1, chunk), Qt::Uninitialized)
    {
        m_deviceLeft = std::max<qint64>(0, device.size() - device.pos());
        m_p = m_end = m_crcFrom = reinterpret_cast<const uchar *>(m_buffer.constData());
    }

    Outcome outcome = Outcome::Ok;
    QString damage; // reason when Damaged

    // Bytes left to read, in the buffer and behind it.
    qint64 remaining() const { return (m_end - m_p) + m_deviceLeft; }

    bool need(qint64 n)
    {
        if (outcome != Outcome::Ok)
            return false;
        if (!ensure(n)) {
            outcome = Outcome::Truncated;
            return false;
        }
        return true;
    }
    bool fail(const QString &why)
    {
        if (outcome == Outcome::Ok) {
            outcome = Outcome::Damaged;
            damage = why;
        }
        return false;
    }
    template <typename T> bool get(T &value)
    {
        if (!need(sizeof(T)))
            return false;
        value = qFromLittleEndian<T>(m_p);
        m_p += sizeof(T);
        return true;
    }
    // n bytes in place; valid until the next read.
    bool span(qsizetype n, const char *&data)
    {
        if (!need(n))
            return false;
        data = reinterpret_cast<const char *>(m_p);
        m_p += n;
        return true;
    }
    // n bytes of any size, copied to dst; the caller has checked n against remaining().
    bool copyOut(qint64 n, char *dst)
    {
        while (n > 0) {
            if (!need(1))
                return false;
            const qint64 take = std::min<qint64>(n, m_end - m_p);
            if (take >= CopyWithChecksum) {
                flushChecksum();
                m_crc = checksumCopy(reinterpret_cast<const char *>(m_p), dst, qsizetype(take), m_crc);
                m_p += take;
                m_crcFrom = m_p;
            } else {
                std::memcpy(dst, m_p, size_t(take));
                m_p += take;
            }
            dst += take;
            n -= take;
        }
        return true;
    }
    // The first n bytes ahead, without consuming them (nullptr when there are fewer).
    const uchar *peek(qsizetype n) { return ensure(n) ? m_p : nullptr; }

    // After the body, whatever its outcome: every byte but the last four goes into the
    // checksum, the last four are the stored checksum. False when fewer than four remain.
    bool finish(quint32 &computed, quint32 &stored, qint64 &extra)
    {
        const qint64 rest = remaining();
        if (rest < 4)
            return false;
        extra = rest - 4;
        for (qint64 left = extra; left > 0;) {
            if (!ensure(1))
                return false;
            const qint64 take = std::min<qint64>(left, m_end - m_p);
            m_p += take;
            left -= take;
        }
        flushChecksum();
        computed = m_crc;
        if (!ensure(4))
            return false;
        stored = qFromLittleEndian<quint32>(m_p);
        m_p += 4;
        m_crcFrom = m_p;
        return true;
    }

    bool parse(Table &t);

private:
    static constexpr qsizetype Chunk = 1 << 20;

    void flushChecksum()
    {
        if (m_p > m_crcFrom)
            m_crc = checksum(QByteArrayView(m_crcFrom, m_p - m_crcFrom), m_crc);
        m_crcFrom = m_p;
    }
    // At least n bytes in the buffer, refilling it from the device if needed. (Only small
    // items come through here; large texts and blobs are copied out in pieces.)
    bool ensure(qint64 n)
    {
        if (m_end - m_p >= n)
            return true;
        if (n < 0 || n > remaining() || !m_device || n > Chunk)
            return false;
        flushChecksum();
        const qsizetype offset = m_p - reinterpret_cast<const uchar *>(m_buffer.constData());
        const qsizetype keep = m_end - m_p;
        if (n > m_buffer.size())
            m_buffer.resize(qsizetype(n));
        char *base = m_buffer.data();
        std::memmove(base, base + offset, size_t(keep));
        qsizetype filled = keep;
        const qsizetype want = qsizetype(std::min<qint64>(m_buffer.size(), keep + m_deviceLeft));
        while (filled < want) {
            const qint64 r = m_device->read(base + filled, want - filled);
            if (r <= 0) {
                m_deviceLeft = 0; // read error or the file shrank: what is missing is missing
                break;
            }
            filled += qsizetype(r);
            m_deviceLeft -= r;
        }
        m_p = m_crcFrom = reinterpret_cast<const uchar *>(base);
        m_end = m_p + filled;
        return m_end - m_p >= n;
    }

    bool parseColumns(Table &t);
    bool parseRows(Table &t);
    bool parseChanges(Table &t);
    bool parseValue(FieldType type, QVariant &v);

    QIODevice *m_device = nullptr;
    QByteArray m_buffer;
    qint64 m_deviceLeft = 0;
    const uchar *m_p = nullptr;
    const uchar *m_end = nullptr;
    const uchar *m_crcFrom = nullptr;
    quint32 m_crc = 0;
};

bool Parser::parse(Table &t)
{
    const char *magic = nullptr;
    quint16 version = 0, flags = 0;
    if (!span(8, magic) || !get(version) || !get(flags))
        return false;
    if (flags != 0)
        return fail(QStringLiteral("unknown header flags"));
    if (!parseColumns(t))
        return false;
    if (!get(t.nextAutoInc) || !get(t.nextRowId))
        return false;
    if (t.nextAutoInc < 1 || t.nextAutoInc > quint32(std::numeric_limits<qint32>::max()) + 1u)
        return fail(QStringLiteral("bad auto-increment counter"));
    if (t.nextRowId < 1)
        return fail(QStringLiteral("bad row counter"));
    return parseRows(t) && parseChanges(t);
}

bool Parser::parseColumns(Table &t)
{
    quint32 count = 0;
    if (!get(count))
        return false;
    if (count > quint32(MaxColumns))
        return fail(QStringLiteral("too many columns"));
    if (qint64(count) * MinColumnSize > remaining())
        return need(qint64(count) * MinColumnSize);
    for (quint32 i = 0; i < count; ++i) {
        quint16 nameLen = 0;
        const char *name = nullptr;
        quint8 type = 0, flags = 0;
        quint32 size = 0;
        FieldDef def;
        if (!get(nameLen) || !span(nameLen, name))
            return false;
        def.name = QString::fromUtf8(name, nameLen); // before the next read moves the buffer
        if (!get(type) || !get(flags) || !get(size))
            return false;
        if (def.name.isEmpty())
            return fail(QStringLiteral("a column without a name"));
        if (!validType(type))
            return fail(QStringLiteral("unknown column type %1").arg(type));
        if (flags & ~KnownFieldFlags)
            return fail(QStringLiteral("unknown column flags"));
        if (size > quint32(std::numeric_limits<int>::max()))
            return fail(QStringLiteral("bad column size"));
        for (const FieldDef &other : std::as_const(t.fields))
            if (other.name.compare(def.name, Qt::CaseInsensitive) == 0)
                return fail(QStringLiteral("two columns named %1").arg(def.name));
        def.type = FieldType(type);
        def.size = int(size);
        def.required = flags & FlagRequired;
        def.readOnly = flags & FlagReadOnly;
        t.fields.append(def);
    }
    return true;
}

bool Parser::parseValue(FieldType type, QVariant &v)
{
    switch (type) {
    case FieldType::AutoInc:
    case FieldType::Int32: {
        qint32 n;
        if (!get(n))
            return false;
        v = QVariant(int(n));
        return true;
    }
    case FieldType::Int16: {
        qint16 n;
        if (!get(n))
            return false;
        v = QVariant(int(n));
        return true;
    }
    case FieldType::Int64: {
        qint64 n;
        if (!get(n))
            return false;
        v = QVariant(qlonglong(n));
        return true;
    }
    case FieldType::Boolean: {
        quint8 b;
        if (!get(b))
            return false;
        if (b > 1)
            return fail(QStringLiteral("bad Boolean value"));
        v = QVariant(b == 1);
        return true;
    }
    case FieldType::String:
    case FieldType::Memo: {
        quint32 len;
        if (!get(len))
            return false;
        if (len <= Chunk) {
            const char *data;
            if (!span(qsizetype(len), data))
                return false;
            v = QVariant(QString::fromUtf8(data, qsizetype(len)));
            return true;
        }
        if (qint64(len) > remaining())
            return need(len);
        QByteArray utf8(qsizetype(len), Qt::Uninitialized);
        if (!copyOut(len, utf8.data()))
            return false;
        v = QVariant(QString::fromUtf8(utf8));
        return true;
    }
    case FieldType::Blob: {
        quint32 len;
        if (!get(len))
            return false;
        if (qint64(len) > remaining())
            return need(len);
        QByteArray bytes(qsizetype(len), Qt::Uninitialized);
        if (!copyOut(len, bytes.data()))
            return false;
        v = QVariant(std::move(bytes));
        return true;
    }
    case FieldType::DateTime: {
        qint64 jd;
        quint32 ms;
        if (!get(jd) || !get(ms))
            return false;
        if (jd < minJulianDay() || jd > maxJulianDay() || ms >= MsPerDay)
            return fail(QStringLiteral("bad date-time value"));
        const QDate date = QDate::fromJulianDay(jd);
        const QTime time = QTime::fromMSecsSinceStartOfDay(int(ms));
        QDateTime dt(date, time);
        if (!dt.isValid()) // a wall-clock time the local zone skips (daylight saving)
            dt = QDateTime(date, time, Qt::UTC).toLocalTime();
        v = QVariant(dt);
        return true;
    }
    }
    return fail(QStringLiteral("unknown column type"));
}

bool Parser::parseRows(Table &t)
{
    quint32 count = 0;
    if (!get(count))
        return false;
    const int columns = int(t.fields.size());
    const qsizetype bitmapBytes = (columns + 7) / 8;
    const qint64 minRow = 4 + bitmapBytes;
    if (qint64(count) * minRow > remaining())
        return need(qint64(count) * minRow);
    t.rows.reserve(count); // checked against the bytes above

    std::vector<int> autoIncColumns;
    for (int c = 0; c < columns; ++c)
        if (t.fields[c].type == FieldType::AutoInc)
            autoIncColumns.push_back(c);
    std::vector<std::vector<qint32>> autoIncValues(autoIncColumns.size());

    quint32 lastRowId = 0;
    uchar bitmap[MaxColumns / 8];
    for (quint32 r = 0; r < count; ++r) {
        Row row;
        const char *marks = nullptr;
        if (!get(row.rowId) || !span(bitmapBytes, marks))
            return false;
        std::memcpy(bitmap, marks, size_t(bitmapBytes)); // the buffer may move while values are read
        if (row.rowId <= lastRowId || row.rowId >= t.nextRowId)
            return fail(QStringLiteral("bad row number"));
        lastRowId = row.rowId;
        if (columns % 8 != 0 && (bitmap[bitmapBytes - 1] >> (columns % 8)) != 0)
            return fail(QStringLiteral("bad Null marks"));
        row.values.resize(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            if (bitmap[c / 8] & (1u << (c % 8)))
                continue; // Null
            if (!parseValue(t.fields[c].type, row.values[size_t(c)]))
                return false;
        }
        for (size_t a = 0; a < autoIncColumns.size(); ++a) {
            const QVariant &v = row.values[size_t(autoIncColumns[a])];
            if (!v.isValid())
                continue;
            const int id = v.toInt();
            if (id < 1 || quint32(id) >= t.nextAutoInc)
                return fail(QStringLiteral("bad auto-increment value"));
            autoIncValues[a].push_back(id);
        }
        t.rows.push_back(std::move(row));
    }
    for (auto &ids : autoIncValues) {
        if (!std::is_sorted(ids.begin(), ids.end()))
            std::sort(ids.begin(), ids.end());
        if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
            return fail(QStringLiteral("two records with the same auto-increment value"));
    }
    return true;
}

bool Parser::parseChanges(Table &t)
{
    quint32 count = 0;
    if (!get(count))
        return false;
    if (count > quint32(MaxChanges))
        return fail(QStringLiteral("too many pending changes"));
    if (qint64(count) * ChangeSize > remaining())
        return need(qint64(count) * ChangeSize);
    t.changes.reserve(count);
    std::vector<quint32> ids;
    ids.reserve(count);
    const auto rowExists = [&](quint32 id) {
        auto it = std::lower_bound(t.rows.begin(), t.rows.end(), id,
                                   [](const Row &row, quint32 v) { return row.rowId < v; });
        return it != t.rows.end() && it->rowId == id;
    };
    for (quint32 i = 0; i < count; ++i) {
        Change c;
        quint8 kind = 0;
        if (!get(c.rowId) || !get(kind))
            return false;
        if (kind < quint8(ChangeKind::Inserted) || kind > quint8(ChangeKind::Deleted))
            return fail(QStringLiteral("unknown kind of change"));
        c.kind = ChangeKind(kind);
        if (c.rowId < 1 || c.rowId >= t.nextRowId)
            return fail(QStringLiteral("a change of an unknown row"));
        if (rowExists(c.rowId) == (c.kind == ChangeKind::Deleted))
            return fail(QStringLiteral("a change that does not match the records"));
        t.changes.push_back(c);
        ids.push_back(c.rowId);
    }
    std::sort(ids.begin(), ids.end());
    if (std::adjacent_find(ids.begin(), ids.end()) != ids.end())
        return fail(QStringLiteral("two changes of one row"));
    return true;
}

} // namespace

namespace {

quint32 zlibCrc(quint32 crc, const uchar *data, size_t n)
{
    return quint32(crc32_z(crc, data, n));
}

#if defined(__x86_64__) && defined(__GNUC__)
// x times k (the two 64-bit halves each by their constant), plus the next 16 bytes.
__attribute__((target("sse2,pclmul"))) inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i lo = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i hi = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(lo, hi), next);
}

// CRC-32 by carry-less multiplication (PCLMULQDQ): the data is folded 64 bytes at a time into
// four 128-bit lanes, the lanes into one, and that last 16-byte remainder, whose CRC with a
// zero start equals the CRC of everything folded so far, goes through zlib. Gives exactly
// zlib's crc32 (the tests compare the two), several times faster on large inputs.
// `n` is a multiple of 16 and at least 64.
template <bool Copy>
__attribute__((target("sse2,pclmul"))) quint32 foldedCrc(quint32 crc, const uchar *p, size_t n, uchar *dst = nullptr)
{
    // x^(4*128+32) and x^(4*128-32) mod P, then x^(128+32) and x^(128-32) mod P, bit-reflected
    // (P = 0x104C11DB7, the polynomial of zlib's crc32).
    const __m128i fold4 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i fold1 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    // With Copy, every 16 bytes read are also stored at dst: one pass over the source.
    auto next = [&](size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + at));
        if constexpr (Copy)
            _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + at), v);
        return v;
    };
    __m128i x1 = _mm_xor_si128(next(0), _mm_cvtsi32_si128(int(~crc)));
    __m128i x2 = next(16), x3 = next(32), x4 = next(48);
    size_t at = 64;
    for (; n - at >= 64; at += 64) {
        x1 = fold(x1, fold4, next(at));
        x2 = fold(x2, fold4, next(at + 16));
        x3 = fold(x3, fold4, next(at + 32));
        x4 = fold(x4, fold4, next(at + 48));
    }
    x1 = fold(x1, fold1, x2);
    x1 = fold(x1, fold1, x3);
    x1 = fold(x1, fold1, x4);
    for (; n - at >= 16; at += 16)
        x1 = fold(x1, fold1, next(at));
    alignas(16) uchar rest[16];
    _mm_store_si128(reinterpret_cast<__m128i *>(rest), x1);
    return zlibCrc(0xffffffffu, rest, 16); // the remainder's CRC from a zero start
}

bool haveFoldedCrc()
{
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse2");
    return have;
}
#endif

// The CRC of n bytes at p continued from crc; with dst, the bytes are copied there as well.
quint32 crcOf(const uchar *p, size_t n, quint32 crc, uchar *dst)
{
#if defined(__x86_64__) && defined(__GNUC__)
    if (n >= 256 && haveFoldedCrc()) {
        const size_t folded = n & ~size_t(15);
        crc = dst ? foldedCrc<true>(crc, p, folded, dst) : foldedCrc<false>(crc, p, folded);
        p += folded;
        n -= folded;
        if (dst)
            dst += folded;
    }
#endif
    if (dst && n)
        std::memcpy(dst, p, n);
    return n ? zlibCrc(crc, p, n) : crc;
}

quint32 checksumCopy(const char *src, char *dst, qsizetype n, quint32 crc)
{
    return crcOf(reinterpret_cast<const uchar *>(src), size_t(n), crc, reinterpret_cast<uchar *>(dst));
}

} // namespace

quint32 checksum(QByteArrayView bytes, quint32 crc)
{
    return crcOf(reinterpret_cast<const uchar *>(bytes.data()), size_t(bytes.size()), crc, nullptr);
}

bool dateTimeInRange(const QDateTime &dt)
{
    if (!dt.isValid())
        return false;
    const qint64 jd = dt.toLocalTime().date().toJulianDay();
    return jd >= minJulianDay() && jd <= maxJulianDay();
}

namespace {

QString readFrom(Parser &parser, Table &out)
{
    out = Table{};
    const QString truncated = QStringLiteral("the file is incomplete (truncated)");
    if (parser.remaining() == 0)
        return QStringLiteral("the file is empty");
    const qsizetype magicLen = qsizetype(std::min<qint64>(parser.remaining(), sizeof Magic));
    const uchar *head = parser.peek(magicLen);
    if (!head || std::memcmp(head, Magic, size_t(magicLen)) != 0)
        return QStringLiteral("it is not a Quillet table file");
    head = parser.peek(FixedHeaderSize);
    if (!head)
        return truncated;
    const quint16 version = qFromLittleEndian<quint16>(head + 8);
    if (version > FormatVersion)
        return QStringLiteral("it was written by a newer version of Quillet (format %1)").arg(version);
    if (version < 1)
        return QStringLiteral("the file is damaged (bad format version)");

    parser.parse(out);
    quint32 computed = 0, stored = 0;
    qint64 extra = 0;
    if (parser.outcome == Outcome::Truncated || !parser.finish(computed, stored, extra))
        return truncated;
    if (computed != stored)
        return QStringLiteral("the file is damaged (checksum mismatch)");
    if (parser.outcome == Outcome::Damaged)
        return QStringLiteral("the file is damaged (%1)").arg(parser.damage);
    if (extra != 0)
        return QStringLiteral("the file is damaged (unexpected data after the records)");
    return {};
}

} // namespace

QString read(QByteArrayView bytes, Table &out)
{
    Parser parser(bytes);
    return readFrom(parser, out);
}

QString read(QIODevice &device, Table &out)
{
    Parser parser(device);
    return readFrom(parser, out);
}

QString readChunked(QIODevice &device, Table &out, qsizetype chunk)
{
    Parser parser(device, chunk);
    return readFrom(parser, out);
}

bool write(QIODevice &device, const TableRef &t, QString *error)
{
    Sink out(device);
    out.putRaw(Magic, sizeof Magic);
    out.put<quint16>(FormatVersion);
    out.put<quint16>(0);

    const int columns = int(t.fields.size());
    out.put<quint32>(quint32(columns));
    for (const FieldDef &f : t.fields) {
        const QByteArray name = f.name.toUtf8().left(std::numeric_limits<quint16>::max());
        out.put<quint16>(quint16(name.size()));
        out.putRaw(name.constData(), name.size());
        out.put<quint8>(quint8(f.type));
        out.put<quint8>((f.required ? FlagRequired : 0) | (f.readOnly ? FlagReadOnly : 0));
        out.put<quint32>(quint32(std::max(0, f.size)));
    }
    out.put<quint32>(t.nextAutoInc);
    out.put<quint32>(t.nextRowId);

    out.put<quint32>(quint32(t.rows.size()));
    const qsizetype bitmapBytes = (columns + 7) / 8;
    std::vector<FieldType> types;
    types.reserve(size_t(columns));
    for (const FieldDef &f : t.fields)
        types.push_back(f.type);
    for (const Row *row : t.rows) {
        out.put<quint32>(row->rowId);
        char *bitmap = out.reserve(bitmapBytes);
        std::memset(bitmap, 0, size_t(bitmapBytes));
        const size_t have = row->values.size();
        for (int c = 0; c < columns; ++c)
            if (size_t(c) >= have || isNull(row->values[size_t(c)]))
                bitmap[c / 8] = char(uchar(bitmap[c / 8]) | (1u << (c % 8)));
        out.commit(bitmap + bitmapBytes);
        for (int c = 0; c < columns && size_t(c) < have; ++c) {
            const QVariant &v = row->values[size_t(c)];
            if (!isNull(v))
                putValue(out, types[size_t(c)], v);
        }
        if (out.failed())
            break;
    }

    out.put<quint32>(quint32(t.changes.size()));
    for (const Change &c : t.changes) {
        out.put<quint32>(c.rowId);
        out.put<quint8>(quint8(c.kind));
    }
    out.putTrailer();
    if (out.failed()) {
        if (error)
            *error = out.error();
        return false;
    }
    return true;
}

bool write(QIODevice &device, const Table &t, QString *error)
{
    std::vector<const Row *> rows;
    rows.reserve(t.rows.size());
    for (const Row &r : t.rows)
        rows.push_back(&r);
    return write(device, TableRef{t.fields, t.nextAutoInc, t.nextRowId, rows, t.changes}, error);
}

QByteArray toBytes(const Table &table)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(buffer, table);
    return bytes;
}

} // namespace quillet::tablefile
