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

    // Calls f(slot) once for each slot with a cell in [firstCell, lastCell].
    template <class F>
    void ForEach(int firstCell, int lastCell, F&& f) const {
        int lo = firstCell > m_firstCell ? firstCell : m_firstCell;
        int hi = lastCell < m_lastCell ? lastCell : m_lastCell;
        // In the first cell scanned every slot counts; past it, a slot only in
        // the first cell of its own range.
        std::uint32_t all = kFirstCell;
        for (int c = lo; c <= hi; ++c, all = 0) {
            std::size_t k = static_cast<std::size_t>(c - m_firstCell);
            for (std::uint32_t e = m_start[k]; e < m_start[k + 1]; ++e) {
                if ((m_slots[e] | all) & kFirstCell) f(m_slots[e] & ~kFirstCell);
            }
        }
    }

    std::size_t MemoryBytes() const;

    // Entries carry this bit in the first cell of their slot's range.
    static constexpr std::uint32_t kFirstCell = 0x80000000u;

private:
    int m_firstCell = 0, m_lastCell = -1;
    std::vector<std::uint32_t> m_start;  // per cell, then one past the last
    std::vector<std::uint32_t> m_slots;
};
