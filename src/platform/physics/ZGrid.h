// Cells along world z holding proxy slots, each cell its own list: cheap to
// change, for colliders that move during play.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class ZGrid {
public:
    // Cells are inclusive ranges, firstCell <= lastCell.
    void Insert(std::uint32_t slot, int firstCell, int lastCell);
    // The range must be the one the slot was inserted with.
    void Erase(std::uint32_t slot, int firstCell, int lastCell);

    // Calls f(slot) once for each slot with a cell in [firstCell, lastCell].
    template <class F>
    void ForEach(int firstCell, int lastCell, F&& f) const {
        int lo = firstCell > m_firstCell ? firstCell : m_firstCell;
        int last = m_firstCell + static_cast<int>(m_cells.size()) - 1;
        int hi = lastCell < last ? lastCell : last;
        // In the first cell scanned every slot counts; past it, a slot only in
        // the first cell of its own range.
        std::uint32_t all = kFirstCell;
        for (int c = lo; c <= hi; ++c, all = 0) {
            for (std::uint32_t e : m_cells[static_cast<std::size_t>(c - m_firstCell)]) {
                if ((e | all) & kFirstCell) f(e & ~kFirstCell);
            }
        }
    }

    std::size_t MemoryBytes() const;

    // Entries carry this bit in the first cell of their slot's range.
    static constexpr std::uint32_t kFirstCell = 0x80000000u;

private:
    void Cover(int firstCell, int lastCell);

    int m_firstCell = 0;
    std::vector<std::vector<std::uint32_t>> m_cells;
};
