#include "clientdataset.h"

#include "datetimetext.h"
#include "fieldvalue.h"
#include "hashindex.h"
#include "savefile.h"
#include "tablefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace quillet {

DataSetError::DataSetError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

using tablefile::Change;
using tablefile::ChangeKind;
using tablefile::Row;

[[noreturn]] void fail(const QString &message) { throw DataSetError(message); }
[[noreturn]] void fail(const char *message) { throw DataSetError(QString::fromUtf8(message)); }

QString shownPath(const QString &path) { return QDir::toNativeSeparators(path); }

using namespace fieldvalue;

// Four 64-bit keys per value that order as compareValues() orders: the first key decides
// when the keys differ; equal keys mean equal values unless PrefixPartial is set, then the
// next key decides the same way, and when the last too is equal and partial, the values
// decide. Null is 0; any value has the top bit. Text keeps its first twelve UTF-16 units,
// three to a key (each mapped as compareText() maps them, plus one, so an ended text sorts
// first); integers their value (clamped ones are partial), Booleans theirs; other types
// only their non-Null-ness.
constexpr quint64 PrefixPartial = 1;
constexpr quint64 PrefixValue = quint64(1) << 63;
using SortKey = std::array<quint64, 4>;

// Units from..from+2 of t, and whether t goes on after them.
quint64 textKey(const QString &t, qsizetype from)
{
    quint64 key = PrefixValue;
    for (qsizetype i = 0; i < 3 && from + i < t.size(); ++i) {
        const char16_t u = t.at(from + i).unicode();
        const quint64 mapped = u < 0xD800 ? u : (u < 0xE000 ? u + 0x2000 : u - 0x800);
        key |= (mapped + 1) << (46 - 17 * i);
    }
    return t.size() > from + 3 ? key | PrefixPartial : key;
}

SortKey sortKey(FieldType type, const QVariant &v)
{
    constexpr quint64 P = PrefixPartial;
    constexpr SortKey undecided{PrefixValue | P, P, P, P};
    if (!v.isValid())
        return {};
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
        const QString &t = asText(v);
        SortKey key{};
        for (qsizetype k = 0; k < qsizetype(key.size()) && (k == 0 || t.size() > 3 * k); ++k)
            key[size_t(k)] = textKey(t, 3 * k);
        return key;
    }
    case FieldType::Boolean: return {PrefixValue | (quint64(v.toBool()) << 1)};
    case FieldType::Blob:
    case FieldType::DateTime: return undecided;
    default: {
        // Values in [-2^31 + 1, 2^31 - 1] exactly; those beyond below or above it, partial.
        const qint64 x = asInt(v);
        constexpr qint64 lo = -(qint64(1) << 31) + 1, hi = (qint64(1) << 31) - 1;
        if (x < lo)
            return undecided;
        if (x > hi)
            return {PrefixValue | (quint64(1) << 33) | P, P, P, P};
        return {PrefixValue | (quint64(x + (qint64(1) << 31)) << 1)};
    }
    }
}

// Sorts (key, slot) pairs on keys of at most `bits` bits, stably: least significant digit
// first, 11 bits at a time, skipping digits every key has alike. Linear in the number of
// pairs. `spare` is working room, kept by the caller so that a large table
// does not ask the system for fresh memory on every sort.
struct KeyedSlot {
    quint64 key;
    int slot;
};

void radixSort(std::vector<KeyedSlot> &a, std::vector<KeyedSlot> &spare, int bits)
{
    constexpr int DigitBits = 11;
    constexpr size_t Buckets = size_t(1) << DigitBits;
    const int passes = (bits + DigitBits - 1) / DigitBits;
    std::vector<quint32> counts(size_t(passes) * Buckets, 0);
    for (const KeyedSlot &e : a)
        for (int p = 0; p < passes; ++p)
            ++counts[size_t(p) * Buckets + ((e.key >> (p * DigitBits)) & (Buckets - 1))];
    spare.resize(a.size());
    for (int p = 0; p < passes; ++p) {
        quint32 *count = counts.data() + size_t(p) * Buckets;
        if (std::any_of(count, count + Buckets, [&](quint32 c) { return c == a.size(); }))
            continue;
        quint32 sum = 0;
        for (size_t b = 0; b < Buckets; ++b)
            sum += std::exchange(count[b], sum);
        for (const KeyedSlot &e : a)
            spare[count[(e.key >> (p * DigitBits)) & (Buckets - 1)]++] = e;
        a.swap(spare);
    }
}

// The order of distinct values (positions into values), given their keys.
std::vector<int> sortValues(FieldType type, const std::vector<QVariant> &values, const std::vector<SortKey> &keys)
{
    std::vector<int> out(values.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int(i);
    std::sort(out.begin(), out.end(), [&](int a, int b) {
        const SortKey &x = keys[size_t(a)], &y = keys[size_t(b)];
        for (size_t k = 0; k < x.size(); ++k) {
            if (x[k] != y[k])
                return x[k] < y[k];
            if (!(x[k] & PrefixPartial))
                return false; // equal
        }
        return compareValues(type, values[size_t(a)], values[size_t(b)]) < 0;
    });
    return out;
}

struct Slot {
    Row row;
    quint64 seq = 0; // entry order
    bool live = false;
};

} // namespace

// =================================================================================================

struct ClientDataSet::Impl {
    explicit Impl(ClientDataSet *owner) : q(owner) {}

    ClientDataSet *q;
    QList<FieldDef> declared;
    QList<FieldDef> fields;
    QString fileName;
    QString indexNames;
    std::vector<int> indexCols;

    DataSetState state = DataSetState::Inactive;
    std::vector<Slot> store; // every record, by slot number (freed slots are reused)
    std::vector<int> freeStore;
    std::vector<int> order; // slot numbers of the records in the current order
    int cur = -1;           // position in order of the current record (kept during an insert)
    bool bof = true;
    bool eof = true;

    std::vector<QVariant> buffer; // the record being edited or inserted
    bool modified = false;
    bool inNewRecordHook = false;

    quint32 nextAutoInc = 1;
    quint32 nextRowId = 1;
    quint64 nextSeq = 0;
    bool dirty = false; // posted changes since loaded or last written

    // Pending changes: one per internal row, collapsed; oldest first by change number.
    QHash<quint32, std::pair<ChangeKind, quint64>> changeOf;
    std::map<quint64, quint32> changeOrder;
    quint64 nextChange = 0;

    std::vector<std::unique_ptr<HashIndex>> hashIndexes;
    QString locateNames;          // the columns of the last look-up, as given
    std::vector<int> locateCols;  // and resolved

    // Batches (see beginBatch()): inside one, posts leave records where they are; those
    // that may be out of their place are noted and put there when the last batch ends.
    int batchDepth = 0;
    bool outOfOrder = false;        // some records may be out of their place
    std::vector<int> outOfPlace;    // those records (slots; some may be freed since)
    std::vector<char> isOutOfPlace; // by slot
    mutable bool rowsMapped = false;    // inside a batch: rowOfSlot is up to date
    mutable std::vector<int> rowOfSlot; // each slot's row in order, -1 for none

    std::vector<std::pair<int, std::function<void()>>> committers;
    int nextCommitterId = 1;
    bool committing = false;

    // ---- helpers ----
    bool active() const { return state != DataSetState::Inactive; }
    bool editing() const { return state == DataSetState::Edit || state == DataSetState::Insert; }
    int count() const { return int(order.size()); }
    int currentSlot() const
    {
        if (state == DataSetState::Insert)
            return -2;
        return cur >= 0 && cur < count() ? order[size_t(cur)] : -1;
    }
    const std::vector<QVariant> &valuesOf(int slot) const { return store[size_t(slot)].row.values; }

    void requireActive() const
    {
        if (!active())
            fail(DataSetMessages::ClosedDataSet);
    }

    std::vector<int> resolve(const QString &names, const QList<FieldDef> &defs) const
    {
        std::vector<int> cols;
        const QStringList parts = names.split(u';', Qt::SkipEmptyParts);
        for (const QString &part : parts) {
            const QString name = part.trimmed();
            if (name.isEmpty())
                continue;
            int found = -1;
            for (int i = 0; i < defs.size(); ++i)
                if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0) {
                    found = i;
                    break;
                }
            if (found < 0)
                fail(QString::fromUtf8(DataSetMessages::FieldNotFound).arg(name));
            cols.push_back(found);
        }
        return cols;
    }

    int compareSlots(int a, int b) const
    {
        const Slot &x = store[size_t(a)], &y = store[size_t(b)];
        for (int c : indexCols)
            if (int r = compareValues(fields[c].type, x.row.values[size_t(c)], y.row.values[size_t(c)]))
                return r;
        return x.seq < y.seq ? -1 : (x.seq > y.seq ? 1 : 0);
    }
    bool lessSlots(int a, int b) const { return compareSlots(a, b) < 0; }

    // Where slot belongs (or is) in the order.
    int placeOf(int slot) const
    {
        auto it = std::lower_bound(order.begin(), order.end(), slot,
                                   [this](int a, int b) { return lessSlots(a, b); });
        return int(it - order.begin());
    }

    // The row of a record in order: found by its values outside a batch, kept by slot
    // inside one (where the order need not be sorted).
    int rowOf(int slot) const
    {
        if (batchDepth == 0)
            return placeOf(slot);
        if (!rowsMapped) {
            rowOfSlot.assign(store.size(), -1);
            for (size_t i = 0; i < order.size(); ++i)
                rowOfSlot[size_t(order[i])] = int(i);
            rowsMapped = true;
        }
        return rowOfSlot[size_t(slot)];
    }
    void forgetRows()
    {
        rowsMapped = false;
        rowOfSlot.clear();
    }

    // The record at row lies between its neighbours.
    bool inPlace(int row) const
    {
        const int s = order[size_t(row)];
        return (row == 0 || lessSlots(order[size_t(row - 1)], s))
            && (row + 1 >= count() || lessSlots(s, order[size_t(row + 1)]));
    }

    bool sameOrderValues(const std::vector<QVariant> &a, const std::vector<QVariant> &b) const
    {
        for (int c : indexCols)
            if (!equalValues(fields[c].type, a[size_t(c)], b[size_t(c)]))
                return false;
        return true;
    }

    // Inside a batch: slot may be out of its place. The records not noted stay in order
    // among themselves: their values do not change and the batch moves no record.
    void noteOutOfPlace(int slot)
    {
        outOfOrder = true;
        if (isOutOfPlace.size() < store.size())
            isOutOfPlace.resize(store.size(), 0);
        if (!std::exchange(isOutOfPlace[size_t(slot)], 1))
            outOfPlace.push_back(slot);
    }

    // At the end of a batch: the noted records sorted and merged into the others.
    void restoreOrder()
    {
        const auto less = [this](int a, int b) { return lessSlots(a, b); };
        std::vector<int> moved;
        moved.reserve(outOfPlace.size());
        for (int s : outOfPlace)
            if (store[size_t(s)].live)
                moved.push_back(s);
        std::sort(moved.begin(), moved.end(), less);
        std::vector<int> kept;
        kept.reserve(order.size() - moved.size());
        for (int s : order)
            if (size_t(s) >= isOutOfPlace.size() || !isOutOfPlace[size_t(s)])
                kept.push_back(s);
        std::merge(kept.begin(), kept.end(), moved.begin(), moved.end(), order.begin(), less);
        inOrderAgain();
    }
    void inOrderAgain()
    {
        outOfOrder = false;
        outOfPlace.clear();
        isOutOfPlace.clear();
    }

    // ---- ranks ----
    // A column's ranks: every distinct value of the column in order, and for each record
    // (by slot) the place of its value among them, so comparing two records' ranks gives
    // what compareValues() gives. An order on ranked columns sorts integers and reads no
    // record. A column's ranks are made when an order first uses it and kept until the
    // table is loaded again or closed: posts note the records whose value changed, and the
    // next order on the column places just those.
    struct ColumnRanks {
        std::vector<QVariant> values; // ascending; may keep values no record holds any more
        std::vector<quint32> rank;    // by slot; every entry < values.size() or 0
        std::vector<int> pending;     // slots posted since the ranks were last brought up to date
    };
    std::vector<std::unique_ptr<ColumnRanks>> ranks; // by column; empty = none made
    std::array<std::vector<KeyedSlot>, 2> sortRoom; // kept between order changes
    bool slotsInEntryOrder = true; // no freed slot was reused since the table was loaded

    // After a post: the columns with ranks whose value changed (old = nullptr: all) look at
    // slot again on the next order change.
    void noteForRanks(int slot, const std::vector<QVariant> *old)
    {
        const std::vector<QVariant> &now = valuesOf(slot);
        for (size_t c = 0; c < ranks.size(); ++c) {
            std::unique_ptr<ColumnRanks> &r = ranks[c];
            if (!r || (old && equalValues(fields[int(c)].type, (*old)[c], now[c])))
                continue;
            r->pending.push_back(slot);
            if (r->pending.size() > store.size())
                r.reset(); // made anew when next needed: cheaper than placing this many
        }
    }

    // Ranks from scratch for the columns cols, in one pass over the records: each record's
    // values are looked at once, the distinct values gathered through a hash, and only they
    // are sorted.
    void makeRanks(const std::vector<int> &cols)
    {
        struct Column {
            int c;
            FieldType type;
            ColumnRanks *r;
            HashIndex seen;
            std::vector<QVariant> distinct;
            std::vector<SortKey> keys;
        };
        std::vector<Column> build;
        for (int c : cols) {
            ranks[size_t(c)] = std::make_unique<ColumnRanks>();
            build.push_back({c, fields[c].type, ranks[size_t(c)].get(), HashIndex(), {}, {}});
            build.back().r->rank.assign(store.size(), 0);
            build.back().distinct.reserve(order.size()); // address space only until used
            build.back().keys.reserve(order.size());
        }
        // The records lie all over the heap: ask for the next ones' values ahead of time.
        constexpr size_t Ahead = 8;
        const size_t n = store.size();
        const auto valuesAt = [this](size_t s) {
            return store[s].live ? store[s].row.values.data() : nullptr;
        };
        for (size_t s = 0; s < n; ++s) {
            if (s + Ahead < n)
                __builtin_prefetch(valuesAt(s + Ahead));
            if (s + Ahead / 2 < n)
                if (const QVariant *later = valuesAt(s + Ahead / 2))
                    for (const Column &b : build)
                        if (isText(b.type) && later[b.c].isValid())
                            __builtin_prefetch(asText(later[b.c]).constData());
            const QVariant *values = valuesAt(s);
            if (!values)
                continue;
            for (Column &b : build) {
                const QVariant &v = values[b.c];
                const size_t h = hashValue(b.type, v);
                int found = -1;
                b.seen.forEach(h, [&](int i) {
                    if (found < 0 && equalValues(b.type, b.distinct[size_t(i)], v))
                        found = i;
                });
                if (found < 0) {
                    found = int(b.distinct.size());
                    b.distinct.push_back(v);
                    b.keys.push_back(sortKey(b.type, v));
                    b.seen.insert(h, found);
                }
                b.r->rank[s] = quint32(found);
            }
        }
        for (Column &b : build) {
            std::vector<quint32> placed(b.distinct.size());
            b.r->values.reserve(b.distinct.size());
            for (int i : sortValues(b.type, b.distinct, b.keys)) {
                placed[size_t(i)] = quint32(b.r->values.size());
                b.r->values.push_back(std::move(b.distinct[size_t(i)]));
            }
            for (size_t s = 0; s < n; ++s)
                if (store[s].live)
                    b.r->rank[s] = placed[b.r->rank[s]];
        }
    }

    // Places the pending records: a value the column already has takes its rank; new values
    // are merged into the list and the ranks after them move up.
    void placePending(int c, ColumnRanks &r) const
    {
        const FieldType type = fields[c].type;
        const auto less = [type](const QVariant &a, const QVariant &b) { return compareValues(type, a, b) < 0; };
        r.rank.resize(store.size(), 0);
        std::vector<int> fresh; // slots whose value is not in the list yet
        for (int s : r.pending) {
            if (!store[size_t(s)].live)
                continue;
            const QVariant &v = valuesOf(s)[size_t(c)];
            const auto it = std::lower_bound(r.values.begin(), r.values.end(), v, less);
            if (it != r.values.end() && !less(v, *it))
                r.rank[size_t(s)] = quint32(it - r.values.begin());
            else
                fresh.push_back(s);
        }
        r.pending.clear();
        if (fresh.empty())
            return;
        std::sort(fresh.begin(), fresh.end(),
                  [&](int a, int b) { return less(valuesOf(a)[size_t(c)], valuesOf(b)[size_t(c)]); });
        std::vector<QVariant> merged;
        merged.reserve(r.values.size() + fresh.size());
        std::vector<quint32> moved(r.values.size()); // old rank -> new rank
        std::vector<quint32> freshRank(fresh.size());
        size_t old = 0;
        for (size_t f = 0; f < fresh.size(); ++f) {
            const QVariant &v = valuesOf(fresh[f])[size_t(c)];
            if (f > 0 && !less(merged.back(), v)) { // equal to the fresh value before it
                freshRank[f] = freshRank[f - 1];
                continue;
            }
            for (; old < r.values.size() && less(r.values[old], v); ++old) {
                moved[old] = quint32(merged.size());
                merged.push_back(std::move(r.values[old]));
            }
            freshRank[f] = quint32(merged.size());
            merged.push_back(v);
        }
        for (; old < r.values.size(); ++old) {
            moved[old] = quint32(merged.size());
            merged.push_back(std::move(r.values[old]));
        }
        r.values = std::move(merged);
        for (quint32 &x : r.rank)
            x = x < moved.size() ? moved[x] : 0;
        for (size_t f = 0; f < fresh.size(); ++f)
            r.rank[size_t(fresh[f])] = freshRank[f];
    }

    // Brings the ranks of cols up to date, making those not made yet.
    void updateRanks(const std::vector<int> &cols)
    {
        ranks.resize(size_t(fields.size()));
        std::vector<int> missing;
        for (int c : cols) {
            std::unique_ptr<ColumnRanks> &r = ranks[size_t(c)];
            if (r && r->values.size() > 2 * order.size() + 64)
                r.reset(); // mostly values no record holds any more
            if (!r) {
                if (std::find(missing.begin(), missing.end(), c) == missing.end())
                    missing.push_back(c);
                continue;
            }
            if (!r->pending.empty())
                placePending(c, *r);
            r->rank.resize(store.size(), 0); // slots added and freed again since
        }
        if (!missing.empty())
            makeRanks(missing);
    }

    // Puts the records in the order of indexCols (entry order when it is empty), on the
    // columns' ranks: the ranks (and the entry number, unless the slots are in entry order
    // and the stable sort keeps ties so) packed into one integer where they fit, otherwise
    // compared in turn.
    void sortOrder()
    {
        inOrderAgain();
        forgetRows();
        updateRanks(indexCols);
        std::vector<const ColumnRanks *> rs;
        std::vector<int> widths;
        const int seqWidth = slotsInEntryOrder ? 0 : std::bit_width(nextSeq);
        int bits = seqWidth;
        for (int c : indexCols) {
            rs.push_back(ranks[size_t(c)].get());
            widths.push_back(std::bit_width(rs.back()->values.size()));
            bits += widths.back();
        }
        if (bits <= 64) {
            const auto shiftIn = [](quint64 k, int width, quint64 x) { return width >= 64 ? x : (k << width) | x; };
            std::vector<KeyedSlot> &keyed = sortRoom[0];
            keyed.clear();
            keyed.reserve(order.size());
            for (size_t s = 0; s < store.size(); ++s) { // slot by slot: no jumps through memory
                if (!store[s].live)
                    continue;
                quint64 k = 0;
                for (size_t i = 0; i < rs.size(); ++i)
                    k = shiftIn(k, widths[i], rs[i]->rank[s]);
                keyed.push_back({seqWidth ? shiftIn(k, seqWidth, store[s].seq) : k, int(s)});
            }
            radixSort(keyed, sortRoom[1], bits);
            for (size_t i = 0; i < keyed.size(); ++i)
                order[i] = keyed[i].slot;
            return;
        }
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            for (const ColumnRanks *r : rs)
                if (r->rank[size_t(a)] != r->rank[size_t(b)])
                    return r->rank[size_t(a)] < r->rank[size_t(b)];
            return store[size_t(a)].seq < store[size_t(b)].seq;
        });
    }

    // ---- hash indexes ----
    size_t hashOf(const std::vector<int> &cols, const std::vector<QVariant> &values) const
    {
        size_t h = 0x9e3779b97f4a7c15ull;
        for (int c : cols)
            h = mixHash(h ^ hashValue(fields[c].type, values[size_t(c)]));
        return h;
    }
    size_t hashOfKey(const std::vector<int> &cols, const std::vector<QVariant> &key) const
    {
        size_t h = 0x9e3779b97f4a7c15ull;
        for (size_t i = 0; i < cols.size(); ++i)
            h = mixHash(h ^ hashValue(fields[cols[i]].type, key[i]));
        return h;
    }
    HashIndex &indexFor(const std::vector<int> &cols)
    {
        for (auto &ix : hashIndexes)
            if (ix->cols == cols)
                return *ix;
        auto ix = std::make_unique<HashIndex>(cols);
        ix->reserve(order.size());
        for (int s : order)
            ix->insert(hashOf(cols, valuesOf(s)), s);
        hashIndexes.push_back(std::move(ix));
        return *hashIndexes.back();
    }
    void indexAdd(int slot)
    {
        for (auto &ix : hashIndexes)
            ix->insert(hashOf(ix->cols, valuesOf(slot)), slot);
    }
    void indexRemove(int slot)
    {
        for (auto &ix : hashIndexes)
            ix->remove(hashOf(ix->cols, valuesOf(slot)), slot);
    }

    // ---- pending changes ----
    void logChange(quint32 rowId, ChangeKind kind)
    {
        auto it = changeOf.find(rowId);
        if (it == changeOf.end()) {
            const quint64 n = nextChange++;
            changeOf.insert(rowId, {kind, n});
            changeOrder.emplace(n, rowId);
            while (changeOf.size() > tablefile::MaxChanges) {
                auto oldest = changeOrder.begin();
                changeOf.remove(oldest->second);
                changeOrder.erase(oldest);
            }
            return;
        }
        if (kind != ChangeKind::Deleted)
            return; // inserted or modified before: stays so
        if (it->first == ChangeKind::Inserted) {
            changeOrder.erase(it->second);
            changeOf.erase(it);
        } else {
            it->first = ChangeKind::Deleted;
        }
    }

    std::vector<Change> changeList() const
    {
        std::vector<Change> list;
        list.reserve(changeOrder.size());
        for (const auto &[n, rowId] : changeOrder)
            list.push_back({rowId, changeOf.value(rowId).first});
        return list;
    }

    // ---- whole-table operations ----
    void clearContent()
    {
        store.clear();
        freeStore.clear();
        order.clear();
        hashIndexes.clear();
        locateNames.clear();
        locateCols.clear();
        inOrderAgain();
        forgetRows();
        ranks.clear();
        slotsInEntryOrder = true;
        sortRoom = {};
        buffer.clear();
        changeOf.clear();
        changeOrder.clear();
        nextChange = 0;
        modified = false;
        cur = -1;
        bof = eof = true;
    }

    // Makes t the table's content (browse state, first record current).
    void install(tablefile::Table &&t)
    {
        const std::vector<int> cols = resolve(indexNames, t.fields);
        const bool wasActive = active();
        clearContent();
        fields = std::move(t.fields);
        indexCols = cols;
        const size_t n = t.rows.size();
        store.resize(n);
        order.resize(n);
        for (size_t i = 0; i < n; ++i) {
            store[i].row = std::move(t.rows[i]);
            store[i].row.values.resize(size_t(fields.size()));
            store[i].seq = i;
            store[i].live = true;
            order[i] = int(i);
        }
        nextSeq = n;
        if (!indexCols.empty())
            sortOrder();
        nextAutoInc = t.nextAutoInc;
        nextRowId = t.nextRowId;
        for (const Change &c : t.changes)
            logChange(c.rowId, c.kind);
        dirty = false;
        cur = n ? 0 : -1;
        bof = true;
        eof = n == 0;
        state = DataSetState::Browse;
        if (!wasActive)
            emit q->stateChanged(state);
        emit q->dataReset();
        emit q->currentChanged();
    }

    tablefile::Table readFile(const QString &path) const
    {
        const QString shown = shownPath(path);
        QFile file(path);
        auto cannotOpen = [&](const QString &why) {
            throw FileAccessError(QStringLiteral("Cannot open %1: %2").arg(shown, why));
        };
        // Checked before opening: a pipe or a device would block the open or never end.
        const QFileInfo info(path);
        if (!info.exists())
            cannotOpen(QStringLiteral("the file does not exist"));
        if (info.isDir())
            cannotOpen(QStringLiteral("is a directory"));
        if (!info.isFile())
            cannotOpen(QStringLiteral("not a regular file"));
        if (!file.open(QIODevice::ReadOnly))
            cannotOpen(file.errorString());
        tablefile::Table t;
        const QString why = tablefile::read(file, t);
        if (file.error() != QFileDevice::NoError)
            fail(QStringLiteral("Cannot open %1: %2").arg(shown, file.errorString()));
        if (!why.isEmpty())
            fail(QStringLiteral("Cannot open %1: %2").arg(shown, why));
        return t;
    }

    void writeFile(const QString &path) const
    {
        const QString shown = shownPath(path);
        std::vector<const Row *> rows;
        rows.reserve(order.size());
        if (indexCols.empty()) {
            for (int s : order)
                rows.push_back(&store[size_t(s)].row);
        } else {
            std::vector<int> entry(order);
            std::sort(entry.begin(), entry.end(),
                      [this](int a, int b) { return store[size_t(a)].seq < store[size_t(b)].seq; });
            for (int s : entry)
                rows.push_back(&store[size_t(s)].row);
        }
        const std::vector<Change> changes = changeList();

        SaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            fail(QStringLiteral("Cannot write %1: %2").arg(shown, file.errorString()));
        QString error;
        if (!tablefile::write(file, tablefile::TableRef{fields, nextAutoInc, nextRowId, rows, changes},
                              &error)) {
            file.cancelWriting();
            fail(QStringLiteral("Cannot write %1: %2").arg(shown, error));
        }
        if (!commitSaveFile(file, &error))
            fail(QStringLiteral("Cannot write %1: %2").arg(shown, error));
    }

    bool isOwnFile(const QString &path) const
    {
        if (fileName.isEmpty())
            return false;
        const QFileInfo a(path), b(fileName);
        const QString ca = a.canonicalFilePath(), cb = b.canonicalFilePath();
        if (!ca.isEmpty() && !cb.isEmpty())
            return ca == cb;
        return a.absoluteFilePath() == b.absoluteFilePath();
    }

    // ---- record operations ----
    void dropEdit()
    {
        const DataSetState was = state;
        buffer.clear();
        modified = false;
        state = DataSetState::Browse;
        emit q->stateChanged(state);
        if (was == DataSetState::Insert)
            emit q->dataReset(); // the pending row is gone; the cursor is where it was
        emit q->currentChanged();
    }

    void checkRequired() const
    {
        for (int c = 0; c < fields.size(); ++c) {
            const FieldDef &f = fields[c];
            if (!f.required || f.type == FieldType::AutoInc)
                continue;
            const QVariant &v = buffer[size_t(c)];
            if (!v.isValid() || (isText(f.type) && asText(v).isEmpty()))
                fail(QString::fromUtf8(DataSetMessages::FieldRequired).arg(f.name));
        }
    }

    void postRecord()
    {
        if (!editing())
            return;
        if (q->beforePost)
            q->beforePost(*q);
        if (!editing())
            return;
        checkRequired();

        bool reordered = true;
        if (state == DataSetState::Insert) {
            std::vector<int> autoCols;
            for (int c = 0; c < fields.size(); ++c)
                if (fields[c].type == FieldType::AutoInc)
                    autoCols.push_back(c);
            if (quint64(nextAutoInc) + autoCols.size() > quint64(std::numeric_limits<qint32>::max()) + 1)
                fail("The table has used up its record numbers");
            if (nextRowId == std::numeric_limits<quint32>::max())
                fail("The table has used up its internal row numbers");
            for (int c : autoCols)
                buffer[size_t(c)] = QVariant(int(nextAutoInc++));
            int s;
            if (!freeStore.empty()) {
                s = freeStore.back();
                freeStore.pop_back();
                slotsInEntryOrder = false;
            } else {
                s = int(store.size());
                store.emplace_back();
            }
            Slot &slot = store[size_t(s)];
            slot.row.rowId = nextRowId++;
            slot.row.values = std::move(buffer);
            slot.seq = nextSeq++;
            slot.live = true;
            indexAdd(s);
            noteForRanks(s, nullptr);
            // After the last record when it sorts last, and always inside a batch.
            const bool last = order.empty() || lessSlots(order.back(), s);
            int pos = count();
            if (!last && batchDepth == 0)
                pos = placeOf(s);
            order.insert(order.begin() + pos, s);
            if (batchDepth > 0 && (!last || outOfOrder))
                noteOutOfPlace(s);
            if (rowsMapped) {
                rowOfSlot.resize(store.size(), -1);
                rowOfSlot[size_t(s)] = pos;
            }
            cur = pos;
            logChange(slot.row.rowId, ChangeKind::Inserted);
        } else {
            const int s = order[size_t(cur)];
            indexRemove(s);
            std::vector<QVariant> old = std::move(store[size_t(s)].row.values);
            store[size_t(s)].row.values = std::move(buffer);
            indexAdd(s);
            noteForRanks(s, &old);
            // A record whose order values are the same, or that is still between its
            // neighbours, stays; inside a batch every one does.
            int pos = cur;
            const bool stays = sameOrderValues(old, valuesOf(s));
            if (batchDepth > 0) {
                if (!stays && (outOfOrder || !inPlace(cur)))
                    noteOutOfPlace(s);
            } else if (!stays && !inPlace(cur)) {
                order.erase(order.begin() + cur);
                pos = placeOf(s);
                order.insert(order.begin() + pos, s);
            }
            buffer = std::move(old); // cleared below; its room serves the next edit
            reordered = pos != cur;
            cur = pos;
            logChange(store[size_t(s)].row.rowId, ChangeKind::Modified);
        }
        buffer.clear();
        modified = false;
        dirty = true;
        bof = eof = false;
        state = DataSetState::Browse;
        emit q->stateChanged(state);
        if (reordered)
            emit q->dataReset();
        emit q->currentChanged();
        if (q->afterPost)
            q->afterPost(*q);
    }

    // Rule shared by append, edit, moves, look-ups and order changes.
    void settle()
    {
        q->commitEditors();
        if (!editing())
            return;
        if (modified)
            postRecord();
        else
            dropEdit();
    }

    void removeCurrent()
    {
        const int s = order[size_t(cur)];
        indexRemove(s);
        Slot &slot = store[size_t(s)];
        logChange(slot.row.rowId, ChangeKind::Deleted);
        slot.row.values.clear();
        slot.live = false;
        freeStore.push_back(s);
        order.erase(order.begin() + cur);
        if (rowsMapped) {
            rowOfSlot[size_t(s)] = -1;
            for (int row = cur; row < count(); ++row)
                rowOfSlot[size_t(order[size_t(row)])] = row;
        }
        dirty = true;
        if (order.empty()) {
            cur = -1;
            bof = eof = true;
        } else if (cur >= count()) {
            cur = count() - 1;
            bof = false;
            eof = true;
        } else {
            bof = eof = false;
        }
        emit q->dataReset();
        emit q->currentChanged();
    }

    void notifyMove(int slotBefore)
    {
        if (currentSlot() != slotBefore)
            emit q->currentChanged();
    }

    const QVariant *cell(int pos) const
    {
        if (pos < 0 || pos >= fields.size())
            return nullptr;
        if (editing())
            return &buffer[size_t(pos)];
        if (active() && cur >= 0 && cur < count())
            return &valuesOf(order[size_t(cur)])[size_t(pos)];
        return nullptr;
    }

    int checkedPos(int pos) const
    {
        if (pos < 0 || pos >= q->fields().size())
            fail(QStringLiteral("Field index %1 out of range").arg(pos));
        return pos;
    }
    int checkedName(const QString &name) const
    {
        const int pos = q->fieldIndex(name);
        if (pos < 0)
            fail(QString::fromUtf8(DataSetMessages::FieldNotFound).arg(name));
        return pos;
    }
};

// =================================================================================================

ClientDataSet::ClientDataSet(const QString &objectName, QObject *parent)
    : QObject(parent), d(std::make_unique<Impl>(this))
{
    setObjectName(objectName);
}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::setFieldDefs(const QList<FieldDef> &defs) { d->declared = defs; }
const QList<FieldDef> &ClientDataSet::fieldDefs() const { return d->declared; }
const QList<FieldDef> &ClientDataSet::fields() const { return d->active() ? d->fields : d->declared; }
int ClientDataSet::fieldCount() const { return int(fields().size()); }

int ClientDataSet::fieldIndex(const QString &name) const
{
    const QList<FieldDef> &defs = fields();
    for (int i = 0; i < defs.size(); ++i)
        if (defs[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ClientDataSet::fileName() const { return d->fileName; }
void ClientDataSet::setFileName(const QString &fileName) { d->fileName = fileName; }

QString ClientDataSet::indexFieldNames() const { return d->indexNames; }

void ClientDataSet::setIndexFieldNames(const QString &names)
{
    if (!d->active()) {
        d->indexNames = names;
        return;
    }
    const std::vector<int> cols = d->resolve(names, d->fields);
    d->settle();
    const int slot = d->currentSlot();
    d->indexNames = names;
    if (cols != d->indexCols || d->outOfOrder) { // kept in the order of indexCols
        d->indexCols = cols;
        d->sortOrder();
    }
    d->cur = slot >= 0 ? d->rowOf(slot) : (d->order.empty() ? -1 : 0);
    emit dataReset();
    emit currentChanged();
}

// ---- life cycle ---------------------------------------------------------------------------------

void ClientDataSet::createDataSet()
{
    if (d->active())
        fail(DataSetMessages::OpenDataSet);
    tablefile::Table t;
    t.fields = d->declared;
    d->install(std::move(t));
}

void ClientDataSet::open()
{
    if (d->active())
        return;
    if (d->fileName.isEmpty())
        fail("Cannot open the table: it has no file name");
    d->install(d->readFile(d->fileName));
}

void ClientDataSet::close()
{
    if (!d->active())
        return;
    if (d->editing()) {
        d->buffer.clear();
        d->modified = false;
        d->state = DataSetState::Browse;
    }
    if (!d->fileName.isEmpty() && (d->dirty || !QFileInfo::exists(d->fileName))) {
        try {
            d->writeFile(d->fileName);
        } catch (...) {
            emit stateChanged(d->state);
            emit dataReset();
            emit currentChanged();
            throw; // still open: nothing posted is lost
        }
    }
    d->clearContent();
    d->fields.clear();
    d->dirty = false;
    d->state = DataSetState::Inactive;
    emit stateChanged(d->state);
    emit dataReset();
    emit currentChanged();
}

bool ClientDataSet::active() const { return d->active(); }
DataSetState ClientDataSet::state() const { return d->state; }

// ---- cursor -------------------------------------------------------------------------------------

void ClientDataSet::first()
{
    d->requireActive();
    d->settle();
    const int before = d->currentSlot();
    d->cur = d->order.empty() ? -1 : 0;
    d->bof = true;
    d->eof = d->order.empty();
    d->notifyMove(before);
}

void ClientDataSet::last()
{
    d->requireActive();
    d->settle();
    const int before = d->currentSlot();
    d->cur = d->count() - 1;
    d->bof = d->order.empty();
    d->eof = true;
    d->notifyMove(before);
}

void ClientDataSet::next()
{
    d->requireActive();
    d->settle();
    const int before = d->currentSlot();
    if (d->order.empty()) {
        d->bof = d->eof = true;
    } else if (d->cur + 1 < d->count()) {
        ++d->cur;
        d->bof = d->eof = false;
    } else {
        d->eof = true;
    }
    d->notifyMove(before);
}

void ClientDataSet::prior()
{
    d->requireActive();
    d->settle();
    const int before = d->currentSlot();
    if (d->order.empty()) {
        d->bof = d->eof = true;
    } else if (d->cur > 0) {
        --d->cur;
        d->bof = d->eof = false;
    } else {
        d->bof = true;
    }
    d->notifyMove(before);
}

bool ClientDataSet::eof() const { return d->eof; }
bool ClientDataSet::bof() const { return d->bof; }
int ClientDataSet::recordCount() const { return d->count(); }
bool ClientDataSet::isEmpty() const { return d->order.empty() && d->state != DataSetState::Insert; }

int ClientDataSet::recNo() const
{
    if (d->state == DataSetState::Insert)
        return d->count();
    return d->cur;
}

void ClientDataSet::moveTo(int row)
{
    d->requireActive();
    if (d->editing() && row == recNo())
        return; // already there: nothing to settle
    // The target is a record, not a position: posting the current record may re-sort.
    const int target = row >= 0 && row < d->count() ? d->order[size_t(row)] : -1;
    d->settle();
    if (target < 0 || !d->store[size_t(target)].live)
        return;
    const int before = d->currentSlot();
    d->cur = d->rowOf(target);
    d->bof = d->eof = false;
    d->notifyMove(before);
}

bool ClientDataSet::locate(const QString &fieldNames, const QVariantList &values)
{
    d->requireActive();
    if (d->locateCols.empty() || fieldNames != d->locateNames) {
        d->locateCols = d->resolve(fieldNames, d->fields);
        d->locateNames = fieldNames;
    }
    const std::vector<int> cols = d->locateCols; // a hook run by settle() may look up others
    if (cols.empty() || size_t(values.size()) != cols.size())
        fail(QStringLiteral("Locate needs one value for each of the fields '%1'").arg(fieldNames));
    d->settle();

    std::vector<QVariant> key(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        QString why;
        if (!convertValue(d->fields[cols[i]], values[qsizetype(i)], Purpose::Match, key[i], why))
            return false; // a value the column cannot hold matches nothing
    }
    const HashIndex &ix = d->indexFor(cols);
    int best = -1; // the first match in the table's order (which a batch may not show yet)
    ix.forEach(d->hashOfKey(cols, key), [&](int slot) {
        const std::vector<QVariant> &v = d->valuesOf(slot);
        for (size_t i = 0; i < cols.size(); ++i)
            if (!equalValues(d->fields[cols[i]].type, v[size_t(cols[i])], key[i]))
                return;
        if (best < 0 || d->lessSlots(slot, best))
            best = slot;
    });
    if (best < 0)
        return false;
    const int before = d->currentSlot();
    d->cur = d->rowOf(best);
    d->bof = d->eof = false;
    d->notifyMove(before);
    return true;
}

// ---- editing ------------------------------------------------------------------------------------

void ClientDataSet::append()
{
    d->requireActive();
    d->settle();
    d->buffer.assign(size_t(d->fields.size()), QVariant());
    d->modified = false;
    d->state = DataSetState::Insert;
    d->bof = d->eof = false;
    emit stateChanged(d->state);
    emit dataReset();
    emit currentChanged();
    if (onNewRecord) {
        d->inNewRecordHook = true;
        struct Reset {
            Impl *d;
            ~Reset() { d->inNewRecordHook = false; }
        } reset{d.get()};
        onNewRecord(*this);
    }
    d->modified = false;
}

void ClientDataSet::edit()
{
    d->requireActive();
    if (d->editing())
        return;
    if (d->order.empty()) {
        append();
        return;
    }
    d->settle();
    if (d->editing())
        return;
    if (d->cur < 0)
        d->cur = 0;
    d->buffer = d->valuesOf(d->order[size_t(d->cur)]);
    d->modified = false;
    d->state = DataSetState::Edit;
    emit stateChanged(d->state);
}

void ClientDataSet::post()
{
    if (!d->active())
        return;
    commitEditors();
    d->postRecord();
}

void ClientDataSet::cancel()
{
    if (d->editing())
        d->dropEdit();
}

void ClientDataSet::deleteRecord()
{
    d->requireActive();
    if (d->state == DataSetState::Insert) {
        d->dropEdit();
        return;
    }
    if (d->state == DataSetState::Edit)
        d->dropEdit();
    if (d->order.empty())
        fail(DataSetMessages::EmptyDataSet);
    d->removeCurrent();
}

bool ClientDataSet::modified() const { return d->editing() && d->modified; }

// ---- batches ------------------------------------------------------------------------------------

void ClientDataSet::beginBatch() { ++d->batchDepth; }

void ClientDataSet::endBatch()
{
    if (d->batchDepth == 0 || --d->batchDepth > 0)
        return;
    d->forgetRows();
    if (!d->outOfOrder)
        return;
    // The row cur names is a record also while inserting (the one current before).
    const int slot = d->cur >= 0 && d->cur < d->count() ? d->order[size_t(d->cur)] : -1;
    d->restoreOrder();
    if (slot >= 0)
        d->cur = d->placeOf(slot);
    emit dataReset();
    emit currentChanged();
}

// ---- values -------------------------------------------------------------------------------------

QVariant ClientDataSet::value(int pos) const
{
    d->checkedPos(pos);
    const QVariant *v = d->cell(pos);
    return v ? *v : QVariant();
}

QVariant ClientDataSet::value(const QString &name) const { return value(d->checkedName(name)); }

bool ClientDataSet::isNull(int pos) const
{
    d->checkedPos(pos);
    const QVariant *v = d->cell(pos);
    return !v || !v->isValid();
}

QString ClientDataSet::text(int pos) const
{
    d->checkedPos(pos);
    const QVariant *v = d->cell(pos);
    if (!v || !v->isValid())
        return {};
    switch (fields()[pos].type) {
    case FieldType::String:
    case FieldType::Memo: return asText(*v);
    case FieldType::Boolean: return QString::fromLatin1(v->toBool() ? "True" : "False");
    case FieldType::DateTime: return DateTimeText::dateTimeText(asDateTime(*v));
    case FieldType::Blob: return QStringLiteral("(BLOB)");
    default: return QString::number(asInt(*v));
    }
}

void ClientDataSet::setValue(int pos, const QVariant &v)
{
    if (!d->editing())
        fail(DataSetMessages::NotEditing);
    d->checkedPos(pos);
    const FieldDef &f = d->fields[pos];
    if (f.type == FieldType::AutoInc)
        fail(QString::fromUtf8(DataSetMessages::FieldReadOnly).arg(f.name));
    QVariant converted;
    QString why;
    if (!convertValue(f, v, Purpose::Write, converted, why))
        fail(why);
    d->buffer[size_t(pos)] = std::move(converted);
    if (!d->inNewRecordHook)
        d->modified = true;
    emit fieldChanged(pos);
}

void ClientDataSet::setValue(const QString &name, const QVariant &v)
{
    if (!d->editing())
        fail(DataSetMessages::NotEditing);
    setValue(d->checkedName(name), v);
}

QVariant ClientDataSet::valueAt(int row, int pos) const
{
    if (!d->active() || pos < 0 || pos >= d->fields.size())
        return {};
    if ((d->state == DataSetState::Edit && row == d->cur) ||
        (d->state == DataSetState::Insert && row == d->count()))
        return d->buffer[size_t(pos)];
    if (row < 0 || row >= d->count())
        return {};
    return d->valuesOf(d->order[size_t(row)])[size_t(pos)];
}

QVariant ClientDataSet::postedValueAt(int row, int pos) const
{
    if (!d->active() || pos < 0 || pos >= d->fields.size() || row < 0 || row >= d->count())
        return {};
    return d->valuesOf(d->order[size_t(row)])[size_t(pos)];
}

QVariant ClientDataSet::postedValue(int pos) const
{
    if (!d->active() || pos < 0 || pos >= d->fields.size())
        return {};
    if (d->state == DataSetState::Insert)
        return {};
    if (d->state == DataSetState::Edit)
        return d->valuesOf(d->order[size_t(d->cur)])[size_t(pos)];
    return value(pos);
}

// ---- files --------------------------------------------------------------------------------------

void ClientDataSet::saveToFile(const QString &path)
{
    d->requireActive();
    commitEditors();
    const QString target = path.isEmpty() ? d->fileName : path;
    if (target.isEmpty())
        fail("Cannot write the table: it has no file name");
    d->writeFile(target);
    if (path.isEmpty() || d->isOwnFile(target))
        d->dirty = false;
}

void ClientDataSet::loadFromFile(const QString &path)
{
    const QString source = path.isEmpty() ? d->fileName : path;
    if (source.isEmpty())
        fail("Cannot open the table: it has no file name");
    tablefile::Table t = d->readFile(source);
    d->resolve(d->indexNames, t.fields); // fails before anything changes
    if (d->editing()) {
        d->buffer.clear();
        d->modified = false;
        d->state = DataSetState::Browse;
        emit stateChanged(d->state);
    }
    d->install(std::move(t));
}

bool ClientDataSet::hasUnwrittenChanges() const { return d->dirty; }
int ClientDataSet::changeCount() const { return int(d->changeOf.size()); }

// ---- bound controls -----------------------------------------------------------------------------

int ClientDataSet::addEditorCommitter(std::function<void()> commit)
{
    const int id = d->nextCommitterId++;
    d->committers.emplace_back(id, std::move(commit));
    return id;
}

void ClientDataSet::removeEditorCommitter(int id)
{
    auto &list = d->committers;
    list.erase(std::remove_if(list.begin(), list.end(), [id](const auto &c) { return c.first == id; }),
               list.end());
}

void ClientDataSet::commitEditors()
{
    if (d->committing)
        return; // a committer that edits or posts must not commit the others again
    d->committing = true;
    struct Reset {
        Impl *d;
        ~Reset() { d->committing = false; }
    } reset{d.get()};
    const auto list = d->committers; // a committer may unregister itself
    for (const auto &[id, commit] : list)
        if (commit)
            commit();
}

} // namespace quillet
