#pragma once
// The hash index a table keeps for each set of key columns it is searched on: record slots
// by the hash of their key values. Open addressing with linear probing over (hash, slot)
// pairs; records whose hashes are equal are told apart by comparing the records themselves,
// which the caller does in forEach().

#include "fieldvalue.h"

#include <QHash>

#include <vector>

namespace quillet {

// The hash of one stored value of a column of the given type; equal values (as
// fieldvalue::equalValues() sees them) hash alike.
inline size_t hashValue(FieldType type, const QVariant &v)
{
    using namespace fieldvalue;
    if (!v.isValid())
        return 0x6a09e667f3bcc908ull;
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: return qHash(QStringView(asText(v)), 0);
    case FieldType::Blob: return qHash(QByteArrayView(asBytes(v)), 0);
    case FieldType::Boolean: return v.toBool() ? 0x3c6ef372fe94f82bull : 0xa54ff53a5f1d36f1ull;
    case FieldType::DateTime: return qHash(asDateTime(v).toMSecsSinceEpoch(), 0);
    default: return qHash(asInt(v), 0);
    }
}

// Spreads a hash over all its bits; keys of several columns chain hashValue() through it.
inline size_t mixHash(size_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

class HashIndex {
public:
    explicit HashIndex(std::vector<int> columns = {}) : cols(std::move(columns)) {}

    const std::vector<int> cols; // the key columns, for the owner

    void insert(size_t hash, int slot)
    {
        if ((m_count + 1) * 2 > m_entries.size())
            grow();
        size_t i = hash & m_mask;
        while (m_entries[i].slot >= 0)
            i = (i + 1) & m_mask;
        m_entries[i] = {hash, slot};
        ++m_count;
    }

    // Room for n entries without growing.
    void reserve(size_t n)
    {
        while (n * 2 > m_entries.size())
            grow();
    }

    // Removes the entry (hash, slot); nothing when there is none.
    void remove(size_t hash, int slot);

    // Calls f(slot) for every entry of that hash.
    template <typename F> void forEach(size_t hash, F f) const
    {
        if (m_entries.empty())
            return;
        for (size_t i = hash & m_mask; m_entries[i].slot >= 0; i = (i + 1) & m_mask)
            if (m_entries[i].hash == hash)
                f(m_entries[i].slot);
    }

    size_t size() const { return m_count; }

private:
    struct Entry {
        size_t hash = 0;
        int slot = -1;
    };

    void grow();

    std::vector<Entry> m_entries;
    size_t m_mask = 0;
    size_t m_count = 0;
};

} // namespace quillet
