/*
 * Lays out slot lists for a run of cells in two flat arrays, where m_start[k] and m_start[k + 1]
 * bound the entries of cell k in m_slots. Build counts, sums and then fills, and ForEach reads
 * through the same bounds. A slot spanning several cells is stored in each of them, flagged in the
 * first so that a scan reports it once.
 */
#include "platform/physics/PackedZGrid.h"

#include <algorithm>

void PackedZGrid::Build(std::span<const Item> items) {
    m_start.clear();
    m_slots.clear();
    if (items.empty()) {
        // The range 0 to -1 keeps ForEach from entering its loop, so the emptied m_start is not
        // read.
        m_firstCell = 0;
        m_lastCell = -1;
        return;
    }
    m_firstCell = items[0].firstCell;
    m_lastCell = items[0].lastCell;
    for (const Item& it : items) {
        m_firstCell = std::min(m_firstCell, it.firstCell);
        m_lastCell = std::max(m_lastCell, it.lastCell);
    }
    // Counting sort: count per cell, turn counts into starts, then fill.
    std::size_t cells = static_cast<std::size_t>(m_lastCell - m_firstCell) + 1;
    m_start.assign(cells + 1, 0);
    std::size_t total = 0;
    for (const Item& it : items) {
        // Counts go one place up so that the running sum leaves each cell's start at its own
        // index: counts 2 and 1 are stored as 0, 2, 1 and become 0, 2, 3.
        for (int c = it.firstCell; c <= it.lastCell; ++c) ++m_start[static_cast<std::size_t>(c - m_firstCell) + 1];
        total += static_cast<std::size_t>(it.lastCell - it.firstCell) + 1;
    }
    for (std::size_t k = 1; k <= cells; ++k) m_start[k] += m_start[k - 1];
    m_slots.resize(total);
    std::vector<std::uint32_t> next(m_start.begin(), m_start.end() - 1);
    for (const Item& it : items) {
        for (int c = it.firstCell; c <= it.lastCell; ++c) {
            m_slots[next[static_cast<std::size_t>(c - m_firstCell)]++] =
                c == it.firstCell ? it.slot | kFirstCell : it.slot;
        }
    }
    m_start.shrink_to_fit();
    m_slots.shrink_to_fit();
}

std::size_t PackedZGrid::MemoryBytes() const {
    return m_start.capacity() * sizeof(std::uint32_t) + m_slots.capacity() * sizeof(std::uint32_t);
}
