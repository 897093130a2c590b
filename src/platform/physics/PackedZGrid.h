// Cells along world z holding proxy slots, packed into two flat arrays. Built
// in one pass and read many times: the home of the level's static colliders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class PackedZGrid {
public:
    struct Item {
        std::uint32_t slot;
        int firstCell, lastCell;  // inclusive, firstCell <= lastCell
    };

    // Replaces the contents. Within a cell, slots keep the order of `items`.
    void Build(std::span<const Item> items);

    // Calls f(slot, cell) for each slot in each cell of [firstCell, lastCell];
    // a slot spanning several of them comes once per cell.
    template <class F>
    void ForEach(int firstCell, int lastCell, F&& f) const {
        int lo = firstCell > m_firstCell ? firstCell : m_firstCell;
        int hi = lastCell < m_lastCell ? lastCell : m_lastCell;
        for (int c = lo; c <= hi; ++c) {
            std::size_t k = static_cast<std::size_t>(c - m_firstCell);
            for (std::uint32_t e = m_start[k]; e < m_start[k + 1]; ++e) f(m_slots[e], c);
        }
    }

    std::size_t MemoryBytes() const;

private:
    int m_firstCell = 0, m_lastCell = -1;
    std::vector<std::uint32_t> m_start;  // per cell, then one past the last
    std::vector<std::uint32_t> m_slots;
};
