#include "merger.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <QBuffer>
#include <QFuture>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace quillet {

namespace {

bool sameColumn(const FieldDef &a, const FieldDef &b)
{
    return a.name.compare(b.name, Qt::CaseInsensitive) == 0 && a.type == b.type;
}

// Every record holds the columns `defs` requires (by position).
void requireValues(const ClientDataSet &table, const QList<FieldDef> &defs)
{
    const int columns = std::min<int>(defs.size(), table.fieldCount());
    for (int row = 0; row < table.recordCount(); ++row) {
        for (int pos = 0; pos < columns; ++pos) {
            if (defs[pos].required && defs[pos].type != FieldType::AutoInc
                && table.valueAt(row, pos).toString().isEmpty())
                throw receivedDataRefused(QStringLiteral("a record has no %1").arg(defs[pos].name));
        }
    }
}

// A JPEG ends with its end-of-image marker; one cut short does not (the decoder fills
// the missing part in grey and calls it a picture). Trailing zero padding is allowed.
bool jpegIsWhole(const QByteArray &data)
{
    qsizetype end = data.size();
    while (end > 0 && data.at(end - 1) == '\0')
        --end;
    return end >= 4 && quint8(data.at(end - 2)) == 0xFF && quint8(data.at(end - 1)) == 0xD9;
}

bool pngIsWhole(const QByteArray &data)
{
    return data.endsWith(QByteArrayLiteral("IEND\xAE\x42\x60\x82"));
}

// The received pictures of a merge, checked (decoded whole, receivedPictureAsPng) by helper
// threads on the machine's other cores while the merge writes the records. The merge takes
// each picture when it reaches its record: it waits for a helper that is checking it, and
// checks one no helper has started on itself. The helpers are stopped and waited for
// before this is destroyed.
class PictureChecks {
public:
    struct Picture {
        int row;
        int pos;
        bool same = false; // as the found record's: neither checked nor written
        QByteArray data;   // as received
        QByteArray png;    // when checked: the picture to write, empty when it is refused
    };

    explicit PictureChecks(std::vector<Picture> pictures)
        : m_pictures(std::move(pictures)), m_state(new std::atomic<int>[m_pictures.size()]())
    {
        for (size_t i = 0; i < m_pictures.size(); ++i)
            if (m_pictures[i].same)
                m_state[i].store(Done, std::memory_order_relaxed);
        const size_t helpers = std::min<size_t>(m_pictures.size(), std::max(1, QThread::idealThreadCount() - 1));
        for (size_t k = 0; k < helpers; ++k)
            m_helpers.push_back(QtConcurrent::run([this] {
                for (size_t i; !m_stop.load(std::memory_order_relaxed) && (i = m_next++) < m_pictures.size();)
                    check(i);
            }));
    }
    ~PictureChecks()
    {
        m_stop = true;
        for (QFuture<void> &f : m_helpers)
            f.waitForFinished();
    }
    PictureChecks(const PictureChecks &) = delete;
    PictureChecks &operator=(const PictureChecks &) = delete;

    const std::vector<Picture> &pictures() const { return m_pictures; }

    // Picture i, checked.
    const Picture &take(size_t i)
    {
        check(i);
        for (int s; (s = m_state[i].load(std::memory_order_acquire)) != Done;)
            m_state[i].wait(s, std::memory_order_acquire);
        return m_pictures[i];
    }

private:
    enum { Waiting = 0, Checking = 1, Done = 2 };

    void check(size_t i)
    {
        int expected = Waiting;
        if (!m_state[i].compare_exchange_strong(expected, Checking, std::memory_order_acq_rel))
            return;
        m_pictures[i].png = receivedPictureAsPng(m_pictures[i].data);
        m_state[i].store(Done, std::memory_order_release);
        m_state[i].notify_all();
    }

    std::vector<Picture> m_pictures;
    std::unique_ptr<std::atomic<int>[]> m_state;
    std::atomic<size_t> m_next{0};
    std::atomic<bool> m_stop{false};
    std::vector<QFuture<void>> m_helpers;
};

} // namespace

QByteArray receivedPictureAsPng(const QByteArray &data)
{
    if (data.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format().toLower();
    if ((format == "jpeg" || format == "jpg") && !jpegIsWhole(data))
        return {};
    if (format == "png" && !pngIsWhole(data))
        return {};
    QImage image;
    if (!reader.read(&image) || image.isNull() || image.width() == 0 || image.height() == 0)
        return {};
    if (format == "png")
        return data; // already as the program keeps it
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        return {};
    return png;
}

DataSetError receivedDataRefused(const QString &why)
{
    return DataSetError(QStringLiteral("The received data was refused: %1").arg(why));
}

Merger::Merger(const QString &keyNames) : m_keyNames(keyNames) {}

Merger &Merger::dropRefusedRecords(bool on)
{
    m_dropRefused = on;
    return *this;
}

Merger &Merger::progress(std::function<void(int done, int total)> report)
{
    m_progress = std::move(report);
    return *this;
}

Merger &Merger::stampColumn(int pos, std::function<QVariant()> stamp)
{
    m_stampColumn = pos;
    m_stamp = std::move(stamp);
    return *this;
}

std::unique_ptr<ClientDataSet> Merger::loadReceived(const QByteArray &data,
                                                    const QList<FieldDef> &layout)
{
    QTemporaryFile tmp;
    if (!tmp.open() || tmp.write(data) != data.size() || !tmp.flush())
        throw receivedDataRefused(QStringLiteral("it could not be stored for checking"));
    tmp.close();
    auto received = std::make_unique<ClientDataSet>();
    try {
        received->loadFromFile(tmp.fileName());
    } catch (const DataSetError &) {
        throw receivedDataRefused(QStringLiteral("it is not a readable table file"));
    }
    const QList<FieldDef> &cols = received->fields();
    if (cols.size() != layout.size() || !std::equal(cols.begin(), cols.end(), layout.begin(), sameColumn))
        throw receivedDataRefused(QStringLiteral("its columns do not match"));
    requireValues(*received, layout);
    return received;
}

Merger::Result Merger::merge(const ClientDataSet &received, ClientDataSet &target) const
{
    // Checks first: nothing changes when the received table does not fit the target.
    const QList<FieldDef> &cols = received.fields();
    const QList<FieldDef> &targetCols = target.fields();
    if (cols.size() > targetCols.size()
        || !std::equal(cols.begin(), cols.end(), targetCols.begin(), sameColumn))
        throw receivedDataRefused(QStringLiteral("its columns do not match"));
    QList<int> keyColumns;
    for (const QString &name : m_keyNames.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int pos = received.fieldIndex(name.trimmed());
        if (pos < 0)
            throw receivedDataRefused(QStringLiteral("it has no %1").arg(name.trimmed()));
        keyColumns << pos;
    }
    requireValues(received, targetCols);

    // The posts leave the records where they are; the target is put in order once at the
    // end (also when an error ends the merge).
    ClientDataSet::Batch batch(target);

    // Checking the received pictures (decoding each whole) is what a merge spends most of
    // its time on: helpers on the machine's other cores check them while the records are
    // written. A picture the found record holds already (a record sent again) is left as
    // it is.
    const auto keysOf = [&](int row) {
        QVariantList keys;
        for (int pos : keyColumns) {
            const QVariant v = received.valueAt(row, pos);
            keys << (v.isNull() ? QString() : v.toString());
        }
        return keys;
    };
    std::vector<PictureChecks::Picture> toCheck;
    for (int row = 0; row < received.recordCount(); ++row) {
        bool located = false, found = false;
        for (int pos = 1; pos < cols.size(); ++pos) {
            if (cols[pos].type != FieldType::Blob)
                continue;
            const QVariant v = received.valueAt(row, pos);
            if (v.isNull())
                continue;
            if (!std::exchange(located, true))
                found = target.locate(m_keyNames, keysOf(row));
            toCheck.push_back({row, pos, found && target.value(pos) == v, v.toByteArray(), {}});
        }
    }
    PictureChecks checks(std::move(toCheck));
    size_t picture = 0; // in row order, then column order

    Result result;
    const int total = received.recordCount();
    for (int row = 0; row < total; ++row) {
        if (m_progress && row > 0 && row % 1000 == 0)
            m_progress(row, total);
        const QVariantList keys = keysOf(row);
        if (row == total - 1)
            for (const QVariant &k : keys)
                result.lastKeys << k.toString();
        const bool found = target.locate(m_keyNames, keys);
        try {
            if (found)
                target.edit();
            else
                target.append();
            for (int pos = 1; pos < cols.size(); ++pos) {
                const QVariant v = received.valueAt(row, pos);
                if (v.isNull())
                    continue;
                if (cols[pos].type != FieldType::Blob) {
                    target.setValue(pos, v);
                    continue;
                }
                const auto &all = checks.pictures();
                while (picture < all.size() && std::pair(all[picture].row, all[picture].pos) < std::pair(row, pos))
                    ++picture;
                if (picture == all.size() || all[picture].row != row || all[picture].pos != pos)
                    continue;
                const PictureChecks::Picture &p = checks.take(picture);
                if (!p.same && !p.png.isEmpty())
                    target.setValue(pos, p.png);
            }
            if (m_stamp)
                target.setValue(m_stampColumn, m_stamp());
            target.post();
        } catch (const DataSetError &) {
            target.cancel();
            if (!m_dropRefused)
                throw;
            ++result.dropped;
            continue;
        } catch (...) {
            target.cancel();
            throw;
        }
        ++(found ? result.updated : result.appended);
    }
    return result;
}

} // namespace quillet
