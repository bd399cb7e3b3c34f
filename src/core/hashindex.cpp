/*
 * Removal and growth for the probing table: slot -1 marks an empty entry, and the size is always a
 * power of two, so hash & m_mask is an entry's home.
 */
#include "hashindex.h"

#include <algorithm>

namespace quillet {

void HashIndex::remove(size_t hash, int slot)
{
    if (m_entries.empty())
        return;
    size_t i = hash & m_mask;
    while (m_entries[i].slot >= 0 && !(m_entries[i].slot == slot && m_entries[i].hash == hash))
        i = (i + 1) & m_mask;
    if (m_entries[i].slot < 0)
        return;
    // Backward-shift deletion keeps every probe run unbroken.
    size_t j = i;
    for (;;) {
        j = (j + 1) & m_mask;
        if (m_entries[j].slot < 0)
            break;
        const size_t home = m_entries[j].hash & m_mask;
        // The entry at j may fill the hole at i only if its home is not cyclically inside (i, j].
        // Otherwise it would sit before its home, and forEach would stop short of it.
        const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
        if (movable) {
            m_entries[i] = m_entries[j];
            i = j;
        }
    }
    m_entries[i].slot = -1;
    --m_count;
}

void HashIndex::grow()
{
    std::vector<Entry> old = std::move(m_entries);
    const size_t size = std::max<size_t>(64, old.size() * 2);
    m_entries.assign(size, Entry{});
    m_mask = size - 1;
    m_count = 0;
    for (const Entry &e : old)
        if (e.slot >= 0)
            insert(e.hash, e.slot);
}

} // namespace quillet
